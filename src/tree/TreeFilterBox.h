#pragma once

#include "tree/TreeFilter.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QSet>

class QLabel;
class QTreeWidgetItem;

namespace yw
{

class LiveDirectory;
class TreeModel;
class Workspace;

// The filter box over the main tree ("树筛选框"). Typing shows only the items whose caption or name holds the text
// or sounds like it in pinyin, each on the path that leads to it; Enter goes to the first of them as the search
// page does; Esc (or an emptied box) brings back the tree as it was, expansion and all. The box writes nothing.
//
// The items left out are taken out of their parents and kept aside, not hidden one by one: a group of ten thousand
// persons then costs one change of the tree, not ten thousand. Each parent's whole child list is kept from the first
// keystroke on, so every item comes back in its place. Before anything else changes or walks the tree (the tree
// model says so with aboutToChangeItems) every item is put back and the filter ends.
class TreeFilterBox : public QLineEdit
{
    Q_OBJECT
public:
    TreeFilterBox(Workspace &window, TreeModel &model, LiveDirectory &directory, QLabel *hint,
                  QWidget *parent = nullptr);

    bool isFiltering() const { return m_active; }
    // What the last keystroke found: hits shown in the tree, and every hit.
    int shownCount() const { return m_shown; }
    int foundCount() const { return m_found; }
    // The first hit in the order the tree shows them; null when nothing is shown.
    QTreeWidgetItem *firstHit() const;

    // Ctrl+F, or "/" in the tree: the box takes the focus with its text selected.
    void takeFocus();
    // Enter: the tree as it was, then the way to the first hit revealed and that person shown.
    bool goToFirstHit();
    // Esc: the box emptied and the tree as it was.
    void clearFilter();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyText(const QString &text);
    void begin();
    void restore();
    // The tree emptied or built again: what was saved of it has gone.
    void forget();
    void showHint(const QString &text);

    Workspace &m_window;
    TreeModel &m_model;
    TreeFilter m_filter;
    QLabel *m_hint;
    bool m_active = false;
    int m_shown = 0;
    int m_found = 0;
    // The children of the item (the tree's invisible root for the top level) as they were before the filter.
    QList<QTreeWidgetItem *> fullChildren(QTreeWidgetItem *parent) const;
    // Makes the item's children the given ones, a subsequence of its full list, in that order; the items that stay
    // are not moved.
    void setChildren(QTreeWidgetItem *parent, const QList<QTreeWidgetItem *> &wanted);

    // While filtering the items are all in the tree or in these lists, so the pointers stay valid: the tree model
    // announces every change first. Saved items are only compared with, never followed.
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> m_kept;
    QSet<const QTreeWidgetItem *> m_savedExpanded;
    const QTreeWidgetItem *m_savedCurrent = nullptr;
    QList<QTreeWidgetItem *> m_hits; // in the order found
};

} // namespace yw
