#include "excel/ExportPage.h"

#include "excel/ExcelImportFlow.h"
#include "excel/ExchangeProgress.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/DialogFolders.h"
#include "workspace/Workspace.h"

#include <QCheckBox>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace yw
{

ExportPage::ExportPage(QWidget *parent) : MainPage(Page::Export, QStringLiteral("导出"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    m_label = new QLabel(QStringLiteral("请勾选您要导出的选项："));
    layout->addWidget(m_label);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("导出选择列表框"));
    // The fields run down in columns, so that all of them fit on the page without scrolling.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    layout->addWidget(m_list, 1);

    auto *row = new QHBoxLayout;
    m_all = new QCheckBox(QStringLiteral("勾选全部"));
    m_all->setObjectName(QStringLiteral("导出全选选择框"));
    m_none = new QCheckBox(QStringLiteral("清空选择"));
    m_none->setObjectName(QStringLiteral("导出不选选择框"));
    m_button = new QPushButton(QStringLiteral("导出EXCEL"));
    m_button->setObjectName(QStringLiteral("导出按钮"));
    m_button->setMinimumWidth(100);
    row->addWidget(m_all);
    row->addSpacing(16);
    row->addWidget(m_none);
    row->addStretch(1);
    row->addWidget(m_button);
    layout->addLayout(row);

    connect(m_list, &QListWidget::itemChanged, this, &ExportPage::onItemChanged);
    connect(m_all, &QCheckBox::clicked, this, &ExportPage::onAllClicked);
    connect(m_none, &QCheckBox::clicked, this, &ExportPage::onNoneClicked);
    connect(m_button, &QPushButton::clicked, this, &ExportPage::exportTicked);
}

ExportPage::~ExportPage() = default;

void ExportPage::attach(Workspace &window, TreeModel &treeModel, TreeEditor &editor)
{
    m_window = &window;
    m_import = new ExcelImportFlow(window, treeModel, this);
    connect(&editor, &TreeEditor::exportRequested, this, [this](int choice) {
        QTreeWidgetItem *current = m_window->mainTree()->currentItem();
        if (current && !TreeModel::isPlaceholder(current)) {
            m_groupName = current->text(0);
            chooseFor(TreeModel::numberOf(current), excelexport::Choice(choice));
        }
    });
    connect(&editor, &TreeEditor::importRequested, m_import, &ExcelImportFlow::run);
}

QString ExportPage::saveFilter() const
{
    QString filter = QStringLiteral("EXCEL(*.xls);;EXCEL 2007(*.xlsx)");
    for (const TableFormat &f : m_formats)
        filter += QStringLiteral(";;") + f.filter;
    return filter;
}

void ExportPage::addTableFormat(TableFormat format)
{
    m_formats.push_back(std::move(format));
}

void ExportPage::chooseFor(int number, excelexport::Choice choice)
{
    if (!m_window || !m_window->state().databaseOpen)
        return;
    std::vector<excelexport::Entry> entries = excelexport::chooseEntries(m_window->store(), number, choice);
    if (choice == excelexport::Choice::Children && entries.empty()) {
        m_window->dialogs().message(excelexport::MessageTitle, excelexport::NoChildrenText, MessageIcon::Information,
                                    MessageButtons::Ok);
        return;
    }
    prepare(std::move(entries));
}

void ExportPage::prepare(std::vector<excelexport::Entry> entries)
{
    m_entries = std::move(entries);
    if (m_window) {
        m_window->showPage(Page::Export);
        // The user kept an open edit elsewhere: the page stays where it was.
        if (m_window->currentPageIndex() != Page::Export)
            return;
    }
    m_syncing = true;
    m_list->clear();
    for (const excelexport::Column &c : excelexport::columnsFor(excelexport::chooseCategory(m_entries))) {
        auto *item = new QListWidgetItem(c.caption, m_list);
        item->setData(Qt::UserRole, c.position);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // One cell size for all, wide enough for the longest caption, so that the columns line up and nothing is cut.
    int widest = 0;
    for (int i = 0; i < m_list->count(); ++i)
        widest = qMax(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()));
    m_list->setGridSize(QSize(widest + 48, m_list->fontMetrics().height() + 8));
    m_all->setChecked(false);
    m_none->setChecked(false);
    m_syncing = false;
}

void ExportPage::setAllEntries(Qt::CheckState state)
{
    m_syncing = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(state);
    m_syncing = false;
}

void ExportPage::onAllClicked(bool ticked)
{
    if (!ticked)
        return;
    m_none->setChecked(false);
    setAllEntries(Qt::Checked);
}

void ExportPage::onNoneClicked(bool ticked)
{
    if (!ticked)
        return;
    m_all->setChecked(false);
    setAllEntries(Qt::Unchecked);
}

void ExportPage::onItemChanged(QListWidgetItem *item)
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_all->setChecked(false);
    m_none->setChecked(false);
    // Entries of one field go together.
    const int position = item->data(Qt::UserRole).toInt();
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *other = m_list->item(i);
        if (other != item && other->data(Qt::UserRole).toInt() == position)
            other->setCheckState(item->checkState());
    }
    m_syncing = false;
}

void ExportPage::exportTicked()
{
    if (!m_window)
        return;
    Workspace &window = *m_window;
    std::vector<excelexport::Column> ticked;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            ticked.push_back({item->text(), item->data(Qt::UserRole).toInt()});
    }
    if (ticked.empty()) {
        window.dialogs().message(excelexport::MessageTitle, excelexport::NothingTickedText, MessageIcon::Information,
                                 MessageButtons::Ok);
        return;
    }
    DialogFolders folders(window);
    QString path = window.dialogs().saveFile(excelexport::SaveDialogTitle,
                                             folders.proposal(FileKind::Table, m_groupName, QStringLiteral(".xls")),
                                             saveFilter(), OverwriteCheck::ByCaller);
    if (path.isEmpty())
        return;
    folders.remember(FileKind::Table, path);
    const QString suffix = QFileInfo(path).suffix();
    const auto added = std::find_if(m_formats.begin(), m_formats.end(), [&](const TableFormat &f) {
        return suffix.compare(f.extension, Qt::CaseInsensitive) == 0;
    });
    const TableFormat *other = added == m_formats.end() ? nullptr : &*added;
    // A name without a known extension gets the default one; the question about an existing file comes after,
    // for the name actually written.
    if (!other && !bookFormatOfPath(path))
        path += QStringLiteral(".xls");
    if (QFileInfo::exists(path) &&
        !window.dialogs().ask(QStringLiteral("文件“%1”已存在，是否替换它？").arg(QDir::toNativeSeparators(path))))
        return;
    if (!window.state().databaseOpen)
        return;
    const BookFormat format = other ? BookFormat::Xls : *bookFormatOfPath(path);

    excelexport::Outcome outcome;
    {
        ExchangeProgress progress(window.widget(), QStringLiteral("正在导出Excel名单……"));
        const excelexport::Table table = excelexport::buildTable(
            window.store(), m_entries, ticked, [&](int done, int total) { progress.step(done, total); });
        progress.runAside(
            [&] { outcome = other ? other->write(table, path) : excelexport::writeTable(table, path, format); });
    }
    window.dialogs().message(excelexport::MessageTitle, outcome.message,
                             outcome.ok ? MessageIcon::Information : MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace yw
