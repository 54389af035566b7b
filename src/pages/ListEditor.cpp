#include "pages/ListEditor.h"

#include "pages/SeparatorGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yw
{

namespace
{

const QString Mark = QStringLiteral("√");

} // namespace

ListEditor::ListEditor(const QString &listName, int markWidth, const QList<Column> &columns, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new QTreeWidget;
    m_list->setObjectName(listName);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    QStringList titles{QString()};
    QList<int> widths{markWidth};
    for (const Column &column : columns) {
        titles << column.title;
        widths << column.width;
    }
    m_list->setColumnCount(int(titles.size()));
    m_list->setHeaderLabels(titles);
    setColumnWidths(widths);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { onCurrentItemChanged(item); });
    // A row deselected with Ctrl and a click leaves no row selected although the current item stays.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_current != 0 && m_list->selectedItems().isEmpty()) {
            mark(0);
            Q_EMIT entrySelected(0);
        }
    });
    layout->addWidget(m_list, 1);

    m_editor = new QWidget;
    layout->addWidget(m_editor);

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
}

void ListEditor::guardEditor()
{
    SeparatorGuard::guardAll(m_editor);
}

QPushButton *ListEditor::addButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    m_buttons->addWidget(button);
    return button;
}

QLabel *ListEditor::addNote(const QString &name, const QString &text)
{
    auto *note = new QLabel(text);
    note->setObjectName(name);
    m_buttons->insertWidget(0, note);
    return note;
}

void ListEditor::setRows(const QList<QStringList> &rows, int current)
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const QStringList &texts : rows)
        items.append(new QTreeWidgetItem(QStringList{QString()} + texts));
    m_list->addTopLevelItems(items);
    m_current = 0;
    if (current >= 1 && current <= rows.size()) {
        QTreeWidgetItem *item = m_list->topLevelItem(current - 1);
        m_list->setCurrentItem(item);
        item->setSelected(true);
        mark(current);
    } else {
        m_list->setCurrentItem(nullptr);
    }
}

int ListEditor::rowCount() const
{
    return m_list->topLevelItemCount();
}

int ListEditor::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void ListEditor::clearSelection()
{
    const QSignalBlocker blocker(m_list);
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    mark(0);
}

void ListEditor::selectRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    m_list->setCurrentItem(item);
    item->setSelected(true);
}

void ListEditor::onCurrentItemChanged(QTreeWidgetItem *item)
{
    const int current = item ? m_list->indexOfTopLevelItem(item) + 1 : 0;
    if (item)
        item->setSelected(true);
    mark(current);
    Q_EMIT entrySelected(current);
}

void ListEditor::mark(int current)
{
    m_current = current;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        m_list->topLevelItem(row)->setText(0, row + 1 == current ? Mark : QString());
}

void ListEditor::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < widths.size() && column < m_list->columnCount(); ++column)
        m_list->setColumnWidth(column, widths[column]);
}

QList<int> ListEditor::columnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < m_list->columnCount(); ++column)
        widths << m_list->columnWidth(column);
    return widths;
}

QList<int> ListEditor::widenedWidths(const QList<int> &base, int pageWidth, int threshold)
{
    if (pageWidth <= threshold || base.isEmpty())
        return base;
    const int m = (pageWidth - 708) / 8;
    QList<int> widths;
    for (int width : base)
        widths << width + m;
    widths[0] = std::min(base[0] + m, 46);
    return widths;
}

} // namespace yw
