#pragma once

#include "tree/TreeFilter.h"

#include <QLineEdit>
#include <QList>
#include <QPersistentModelIndex>

#include <vector>

class QLabel;
class QTreeWidgetItem;

namespace yw
{

class LiveDirectory;
class TreeModel;
class Workspace;

// The filter box over the main tree ("树筛选框"). Typing shows only the items whose caption or name holds the text
// or sounds like it in pinyin, each on the path that leads to it; Enter goes to the first of them as the search
// page does; Esc (or an emptied box) brings back the tree as it was, expansion and all. Items are hidden and
// expanded, never changed: the box writes nothing.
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
    QList<QPersistentModelIndex> m_savedExpanded;
    QPersistentModelIndex m_savedCurrent;
    std::vector<QPersistentModelIndex> m_hidden; // hidden by the filter
    QList<QPersistentModelIndex> m_hits;         // in the order found
};

} // namespace yw
