#include "contacts/ContactsExchange.h"

#include "contacts/ContactFiles.h"
#include "excel/ExcelImportFlow.h"
#include "excel/ExchangeProgress.h"
#include "excel/ExportPage.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/DialogFolders.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace yw
{

ContactsExchange::ContactsExchange(Workspace &window, TreeModel &treeModel, TreeEditor &editor, ExportPage &exportPage,
                                   QObject *parent)
    : QObject(parent), m_window(window), m_model(treeModel), m_exportPage(exportPage)
{
    connect(&editor, &TreeEditor::contactsImportRequested, this, &ContactsExchange::importFile);
    connect(&editor, &TreeEditor::cardExportRequested, this, &ContactsExchange::exportCards);
    exportPage.addTableFormat({QStringLiteral("CSV(*.csv)"), QStringLiteral("csv"), &contacts::writeCsv});
}

QString ContactsExchange::openFilter()
{
    // Excel saves its tab-separated "Unicode 文本" as .txt.
    return QStringLiteral("联系人文件 (*.vcf *.csv *.txt);;vCard文件 (*.vcf);;CSV文件 (*.csv *.txt)");
}

QString ContactsExchange::saveFilter()
{
    return QStringLiteral("vCard(*.vcf)");
}

void ContactsExchange::importFile(bool asChildren)
{
    ImportSource source;
    source.dialogTitle = QStringLiteral("导入vCard/CSV名单");
    source.kind = FileKind::Contacts;
    source.filter = openFilter();
    source.progressLabel = QStringLiteral("正在导入联系人……");
    // What the reading has to say besides its rows; the reader runs aside, the messages come after it. The
    // progress window's cancel reaches the reader through the flag.
    auto report = std::make_shared<contacts::ReadReport>();
    source.read = [report](const QString &path, const QDate &today, const std::atomic<bool> &cancel) {
        *report = {};
        return contacts::readContactPath(path, today, report.get(), &cancel);
    };
    source.refuse = [report](Dialogs &dialogs, const excelimport::ImportSheet &) {
        dialogs.message(contacts::MessageTitle,
                        report->refusal.isEmpty() ? contacts::NothingFoundText : report->refusal,
                        MessageIcon::Information, MessageButtons::Ok);
    };
    source.done = [report](Dialogs &dialogs, const excelimport::ImportSheet &sheet,
                           const excelimport::ImportCounts &counts) {
        dialogs.message(contacts::MessageTitle, contacts::importedText(sheet, counts, *report),
                        MessageIcon::Information, MessageButtons::Ok);
    };
    if (ExcelImportFlow *flow = m_exportPage.importFlow())
        flow->runWith(asChildren, source);
}

void ContactsExchange::exportCards(int choice)
{
    QTreeWidgetItem *current = m_model.mainTree()->currentItem();
    if (!m_window.state().databaseOpen || !current || TreeModel::isPlaceholder(current))
        return;
    const std::vector<excelexport::Entry> entries =
        excelexport::chooseEntries(m_window.store(), TreeModel::numberOf(current), excelexport::Choice(choice));
    if (entries.empty()) {
        m_window.dialogs().message(excelexport::MessageTitle, excelexport::NoChildrenText, MessageIcon::Information,
                                   MessageButtons::Ok);
        return;
    }
    DialogFolders folders(m_window);
    QString path = m_window.dialogs().saveFile(
        QStringLiteral("导出vCard名单"), folders.proposal(FileKind::Contacts, current->text(0), QStringLiteral(".vcf")),
        saveFilter(), OverwriteCheck::ByCaller);
    if (path.isEmpty())
        return;
    folders.remember(FileKind::Contacts, path);
    // A name without the extension gets it; the question about an existing file is asked for the name written.
    if (QFileInfo(path).suffix().compare(QStringLiteral("vcf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".vcf");
    if (QFileInfo::exists(path) &&
        !m_window.dialogs().ask(QStringLiteral("文件“%1”已存在，是否替换它？").arg(QDir::toNativeSeparators(path))))
        return;
    if (!m_window.state().databaseOpen)
        return;
    std::vector<int> numbers;
    numbers.reserve(entries.size());
    for (const excelexport::Entry &e : entries)
        numbers.push_back(e.number);

    excelexport::Outcome outcome;
    {
        ExchangeProgress progress(m_window.widget(), QStringLiteral("正在导出vCard名单……"));
        const QByteArray cards =
            contacts::cardsOf(m_window.store(), numbers, [&](int done, int total) { progress.step(done, total); });
        progress.runAside([&] { outcome = contacts::saveBytes(cards, path); });
    }
    m_window.dialogs().message(excelexport::MessageTitle, outcome.message,
                               outcome.ok ? MessageIcon::Information : MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace yw
