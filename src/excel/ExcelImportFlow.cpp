#include "excel/ExcelImportFlow.h"

#include "excel/ExcelImport.h"
#include "excel/ExchangeProgress.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tree/FrozenTree.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/DialogFolders.h"
#include "workspace/Workspace.h"

#include <QPointer>

#include <optional>

namespace yw
{

ExcelImportFlow::ExcelImportFlow(Workspace &window, TreeModel &treeModel, QObject *parent)
    : QObject(parent), m_window(window), m_model(treeModel)
{
}

QString ExcelImportFlow::openFilter()
{
    return QStringLiteral("Excel文件 (*.xls *.xlsx)");
}

QString ExcelImportFlow::cancelledText()
{
    return QStringLiteral("导入已取消，没有添加任何人员。");
}

void ExcelImportFlow::run(bool asChildren)
{
    ImportSource source;
    source.dialogTitle = QStringLiteral("导入Excel名单");
    source.filter = openFilter();
    source.progressLabel = QStringLiteral("正在导入Excel名单……");
    // The name's extension decides whether the file is read as a workbook at all.
    source.read = [](const QString &path, const QDate &today, const std::atomic<bool> &cancel) {
        excelimport::ImportSheet sheet;
        sheet.status = excelimport::ImportSheet::Status::Unreadable;
        if (!bookFormatOfPath(path)) {
            sheet.reason = QStringLiteral("只能导入扩展名为 .xls 或 .xlsx 的Excel工作簿。");
            return sheet;
        }
        const std::unique_ptr<InputBook> book = WorkbookBridge::standard().open(path, &sheet.reason, {&cancel});
        return book ? excelimport::readSheet(book.get(), today, &cancel) : sheet;
    };
    source.refuse = [](Dialogs &dialogs, const excelimport::ImportSheet &sheet) {
        switch (sheet.status) {
        case excelimport::ImportSheet::Status::HeaderOnly:
            dialogs.message(excelimport::HeaderOnlyTitle, excelimport::HeaderOnlyText, MessageIcon::None,
                            MessageButtons::Ok);
            break;
        case excelimport::ImportSheet::Status::Unreadable:
            dialogs.message(excelimport::NoHeaderTitle, QStringLiteral("无法导入：") + sheet.reason,
                            MessageIcon::Warning, MessageButtons::Ok);
            break;
        default:
            dialogs.message(excelimport::NoHeaderTitle, excelimport::NoHeaderText, MessageIcon::Information,
                            MessageButtons::Ok);
            break;
        }
    };
    source.done = [](Dialogs &dialogs, const excelimport::ImportSheet &sheet) {
        dialogs.message(excelimport::SummaryTitle, excelimport::summaryText(sheet), MessageIcon::Information,
                        MessageButtons::Ok);
    };
    runWith(asChildren, source);
}

void ExcelImportFlow::runWith(bool asChildren, const ImportSource &source)
{
    RelationTreeWidget *view = m_model.mainTree();
    QTreeWidgetItem *current = view->currentItem();
    if (!m_window.state().databaseOpen || !current || TreeModel::isPlaceholder(current))
        return;
    // Where the people go: under the current item, under its parent, or at the top level.
    QTreeWidgetItem *parentItem = asChildren ? current : current->parent();
    const std::optional<int> parent =
        parentItem ? std::optional<int>(TreeModel::numberOf(parentItem)) : std::optional<int>();
    const int stateBefore = TreeModel::stateOf(current);

    DialogFolders folders(m_window);
    const QString path = m_window.dialogs().openFile(source.dialogTitle, folders.folderFor(source.kind), source.filter);
    if (path.isEmpty())
        return;
    folders.remember(source.kind, path);

    ExchangeProgress progress(m_window.widget(), source.progressLabel, ExchangeProgress::Cancellable);
    const QDate today = m_window.clock().today();
    excelimport::ImportSheet sheet;
    progress.runAside([&] { sheet = source.read(path, today, progress.cancelFlag()); });
    auto tellCancelled = [&] {
        progress.release();
        m_window.dialogs().message(excelimport::SummaryTitle, cancelledText(), MessageIcon::Information,
                                   MessageButtons::Ok);
    };
    if (progress.cancelled())
        return tellCancelled();
    if (sheet.status != excelimport::ImportSheet::Status::Ready) {
        progress.release();
        source.refuse(m_window.dialogs(), sheet);
        return;
    }
    // The window keeps drawing while the rows are written; the current item is held loosely in case the tree
    // changes meanwhile.
    QPointer<RelationTreeWidget> guard(view);
    const QPersistentModelIndex currentIndex = view->currentIndex();
    const excelimport::ImportResult result = excelimport::writeRows(
        m_window.store(), sheet.rows, parent, [&](int done, int total) { progress.step(done, total); },
        &progress.cancelFlag());
    if (result.cancelled)
        return tellCancelled();
    // Past the commit there is nothing left to cancel.
    progress.release();
    if (!result.ok) {
        m_window.dialogs().fail(QStringLiteral("导入失败：") + result.error);
        return;
    }
    if (!guard || !currentIndex.isValid())
        return;
    current = view->currentItem();

    auto newItems = [&] {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(result.people.size()));
        for (const excelimport::ImportedPerson &p : result.people) {
            const auto [image, selected] = TreeModel::imagesForGender(p.gender);
            items << TreeModel::makeItem(p.number, p.name, image, selected, false);
        }
        return items;
    };
    {
        FrozenTree frozen(view);
        if (!parent)
            view->addTopLevelItems(newItems());
        else
            m_model.recordGainedChildren(*parent, newItems,
                                         asChildren && stateBefore == TreeModel::NoChildren ? current : nullptr);
    }
    view->setCurrentItem(current);
    // An unloaded item loads its children, the new people among them, as it expands.
    if (asChildren)
        current->setExpanded(true);
    if (source.done)
        source.done(m_window.dialogs(), sheet);
}

} // namespace yw
