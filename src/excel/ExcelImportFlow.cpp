#include "excel/ExcelImportFlow.h"

#include "excel/ExcelImport.h"
#include "excel/ExchangeProgress.h"
#include "excel/ImportPlan.h"
#include "excel/ImportPreviewWindow.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tree/FrozenTree.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/DialogFolders.h"
#include "workspace/MainPage.h"
#include "workspace/Workspace.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace yw
{

namespace
{
const QString UnchangedText = QStringLiteral("数据库保持导入前的样子，没有添加或更新任何人员。");
} // namespace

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
    source.done = [](Dialogs &dialogs, const excelimport::ImportSheet &sheet, const excelimport::ImportCounts &counts) {
        dialogs.message(excelimport::SummaryTitle, excelimport::summaryText(sheet, counts), MessageIcon::Information,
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

    DialogFolders folders(m_window);
    const QString path = m_window.dialogs().openFile(source.dialogTitle, folders.folderFor(source.kind), source.filter);
    if (path.isEmpty())
        return;
    folders.remember(source.kind, path);

    auto pending = std::make_shared<PendingImport>();
    pending->source = source;
    pending->asChildren = asChildren;
    pending->current = TreeModel::numberOf(current);
    pending->parent = parentItem ? std::optional<int>(TreeModel::numberOf(parentItem)) : std::optional<int>();
    pending->databasePath = m_window.state().databasePath;

    ExchangeProgress progress(m_window.widget(), source.progressLabel, ExchangeProgress::Cancellable);
    const QDate today = m_window.clock().today();
    progress.runAside([&] { pending->sheet = source.read(path, today, progress.cancelFlag()); });
    auto tellCancelled = [&] {
        progress.release();
        m_window.dialogs().message(excelimport::SummaryTitle, cancelledText(), MessageIcon::Information,
                                   MessageButtons::Ok);
    };
    if (progress.cancelled())
        return tellCancelled();
    if (pending->sheet.status != excelimport::ImportSheet::Status::Ready) {
        progress.release();
        source.refuse(m_window.dialogs(), pending->sheet);
        return;
    }

    // Each person is compared with those already in the database before anything is written.
    progress.setLabel(QStringLiteral("正在与数据库中已有的人员比对……"));
    auto plan = std::make_shared<importplan::Plan>();
    const importplan::Plan::BuildStatus built = plan->build(
        m_window.store(), std::move(pending->sheet.rows), [&](int done, int total) { progress.step(done, total); },
        &progress.cancelFlag());
    pending->sheet.rows.clear();
    if (built == importplan::Plan::BuildStatus::Cancelled || progress.cancelled())
        return tellCancelled();
    progress.release();
    if (built == importplan::Plan::BuildStatus::Failed) {
        m_window.dialogs().fail(QStringLiteral("导入失败：") + plan->error() + u'\n' + UnchangedText);
        return;
    }
    pending->plan = plan;

    const QString place = parentItem ? QStringLiteral("新增的人员将加在“%1”之下。").arg(parentItem->text(0).trimmed())
                                     : QStringLiteral("新增的人员将成为最顶层的项目。");
    auto *preview = new ImportPreviewWindow(plan, place, m_window.dialogs(), m_window.widget());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal: nothing else can change the tree or the database while the choices are made.
    preview->setWindowModality(Qt::ApplicationModal);
    // The writing starts once the window has closed: it lets the window draw, which may delete the closed preview.
    connect(
        preview, &QDialog::accepted, this, [this, pending] { write(*pending); }, Qt::QueuedConnection);
    preview->open();
}

void ExcelImportFlow::write(const PendingImport &pending)
{
    // The window was modal, so this cannot have changed; should it have, nothing is written.
    RelationTreeWidget *view = m_model.mainTree();
    QTreeWidgetItem *current = view->currentItem();
    if (!m_window.state().databaseOpen || m_window.state().databasePath != pending.databasePath || !current ||
        TreeModel::isPlaceholder(current) || TreeModel::numberOf(current) != pending.current) {
        m_window.dialogs().message(excelimport::SummaryTitle, cancelledText(), MessageIcon::Information,
                                   MessageButtons::Ok);
        return;
    }
    const int stateBefore = TreeModel::stateOf(current);

    ExchangeProgress progress(m_window.widget(), pending.source.progressLabel, ExchangeProgress::Cancellable);
    // The window keeps drawing while the rows are written; the current item is held loosely in case the tree
    // changes meanwhile.
    QPointer<RelationTreeWidget> guard(view);
    const QPersistentModelIndex currentIndex = view->currentIndex();
    const importplan::Outcome result = importplan::apply(
        m_window.store(), *pending.plan, pending.parent, [&](int done, int total) { progress.step(done, total); },
        &progress.cancelFlag());
    if (result.cancelled) {
        progress.release();
        m_window.dialogs().message(excelimport::SummaryTitle, cancelledText(), MessageIcon::Information,
                                   MessageButtons::Ok);
        return;
    }
    // Past the commit there is nothing left to cancel.
    progress.release();
    if (!result.ok) {
        m_window.dialogs().fail(QStringLiteral("导入失败：") + result.error + u'\n' + UnchangedText);
        return;
    }
    if (!guard || !currentIndex.isValid())
        return;
    current = view->currentItem();

    auto newItems = [&] {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(result.added.size()));
        for (const excelimport::ImportedPerson &p : result.added) {
            const auto [image, selected] = TreeModel::imagesForGender(p.gender);
            items << TreeModel::makeItem(p.number, p.name, image, selected, false);
        }
        return items;
    };
    {
        FrozenTree frozen(view);
        if (!result.added.empty()) {
            if (!pending.parent)
                view->addTopLevelItems(newItems());
            else
                m_model.recordGainedChildren(*pending.parent, newItems,
                                             pending.asChildren && stateBefore == TreeModel::NoChildren ? current
                                                                                                        : nullptr);
        }
        // Updated persons stay where they are; only a gender the file supplied changes their images.
        for (const auto &[number, gender] : result.genders)
            m_model.setGenderOfInstances(number, gender);
    }
    view->setCurrentItem(current);
    // An unloaded item loads its children, the new people among them, as it expands.
    if (pending.asChildren && !result.added.empty())
        current->setExpanded(true);
    // The pages show the stored values again when the person they show was updated, on the page the user is on.
    CurrentPerson &shown = m_window.currentPerson();
    if (shown.isShown() &&
        std::find(result.updated.begin(), result.updated.end(), shown.itemNumber()) != result.updated.end()) {
        for (int page : {Page::General, Page::Personal, Page::Career, Page::RelatedFiles, Page::Evaluation,
                         Page::Customer, Page::Events, Page::Print})
            m_window.page(page)->clearFilled();
        shown.show(shown.itemNumber(), shown.pathText());
        m_window.page(m_window.currentPageIndex())->fill();
    }
    if (pending.source.done)
        pending.source.done(m_window.dialogs(), pending.sheet, result.counts);
}

} // namespace yw
