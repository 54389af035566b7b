#include "tree/RelationTreeWidget.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QMouseEvent>

namespace yw
{

RelationTreeWidget::RelationTreeWidget(TreeId id, QWidget *parent) : QTreeWidget(parent), m_id(id)
{
    setObjectName(id == MainTreeId ? QStringLiteral("主树型框") : QStringLiteral("次树型框"));
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setMouseTracking(true);
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        QTreeWidgetItem *item = m_edited;
        if (!item)
            return;
        m_edited = nullptr;
        setFocusPolicy(m_focusPolicy);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        Q_EMIT labelEditEnded(item, item->text(0));
    });
}

void RelationTreeWidget::startEditing(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_edited = item;
    // A press on the tree must not take the focus from the caption editor: that would end the edit with the text
    // typed so far before the press is even seen. A right press is refused while a name is typed; a left press on
    // another item still ends the edit, through the change of the current item.
    m_focusPolicy = focusPolicy();
    setFocusPolicy(Qt::FocusPolicy(m_focusPolicy & ~Qt::ClickFocus));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    scrollToItem(item);
    editItem(item, 0);
}

bool RelationTreeWidget::isOnLabel(QTreeWidgetItem *item, const QPoint &pos) const
{
    if (!item)
        return false;
    const QRect row = visualItemRect(item);
    const int labelWidth = iconSize().width() + 12 + fontMetrics().horizontalAdvance(item->text(0));
    return row.contains(pos) && pos.x() <= row.left() + labelWidth;
}

void RelationTreeWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (isEditing()) {
            event->accept();
            return;
        }
        QTreeWidgetItem *item = itemAt(pos);
        if (isOnLabel(item, pos)) {
            setCurrentItem(item);
            Q_EMIT itemRightClicked(item, event->globalPosition().toPoint());
        }
        event->accept();
        return;
    }
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem *after = currentItem();
    // A click on the item the keyboard already selected counts too: the pages may still show the person the
    // selection left (the receiver ignores a person already shown).
    if (event->button() == Qt::LeftButton && after && (after != before || itemAt(pos) == after))
        Q_EMIT mouseSelectionChanged(after);
}

void RelationTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseHovered();
    QTreeWidget::mouseMoveEvent(event);
}

} // namespace yw
