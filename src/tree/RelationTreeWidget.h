#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace yw
{

// A relationship tree control ("主树型框" or "次树型框"). On top of QTreeWidget it tells a selection made with the
// mouse from one made otherwise, reports right-clicks on an item's icon or caption, and offers in-place editing of
// a caption that the program alone can start and whose end it hears with the edited text.
class RelationTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    enum TreeId { MainTreeId = 1, SecondaryTreeId = 2 };

    RelationTreeWidget(TreeId id, QWidget *parent = nullptr);

    TreeId treeId() const { return m_id; }

    // Opens the caption editor on the item; labelEditEnded reports its end.
    void startEditing(QTreeWidgetItem *item);
    bool isEditing() const { return m_edited != nullptr; }

    QPersistentModelIndex persistentIndex(QTreeWidgetItem *item) const { return indexFromItem(item); }
    QTreeWidgetItem *itemAtIndex(const QPersistentModelIndex &index) const
    {
        return index.isValid() ? itemFromIndex(index) : nullptr;
    }
    // Whether the point (viewport coordinates) lies on the item's icon or caption.
    bool isOnLabel(QTreeWidgetItem *item, const QPoint &pos) const;

Q_SIGNALS:
    // A left click made an item current, or landed on the current item.
    void mouseSelectionChanged(QTreeWidgetItem *current);
    // A right click on an item's icon or caption; the item has been made current first.
    void itemRightClicked(QTreeWidgetItem *item, const QPoint &globalPos);
    void mouseHovered();
    // The caption editor closed; text is the item's caption then (the present caption when the user cancelled).
    void labelEditEnded(QTreeWidgetItem *item, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TreeId m_id;
    QTreeWidgetItem *m_edited = nullptr;
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus; // the policy to go back to when the caption editor closes
};

} // namespace yw
