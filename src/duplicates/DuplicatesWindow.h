#pragma once

#include "duplicates/DuplicateFinder.h"
#include "duplicates/PersonMerge.h"

#include <QDialog>
#include <QString>

#include <vector>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace yw
{

class TreeModel;
class Workspace;

// The last merge of the open database, kept by the main window while the window "查找重复人员" comes and goes, so
// that "撤销合并" can still put it back. It belongs to the file it was made in: once that database is closed (or
// another one opened) it is taken as empty.
struct LastMerge {
    duplicates::MergeUndo undo;
    QString databasePath;
};

// The window "查找重复人员": the persons kept more than once (the whole database, or the persons under one group),
// each group with its members' names and tree places, and the merge of the group chosen: which record stays, and
// for every field they disagree on, whose value is kept. After a merge or its undo the main tree is built again,
// and a shown person that went is replaced by the one that stayed.
class DuplicatesWindow : public QDialog
{
    Q_OBJECT
public:
    // branch: the group whose persons are searched; 0 for the whole database.
    DuplicatesWindow(Workspace &window, TreeModel &treeModel, LastMerge &last, int branch = 0,
                     QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QTableWidget *fieldTable() const { return m_table; }
    const std::vector<duplicates::DuplicateGroup> &groups() const { return m_groups; }
    // The persons of the group being merged, in the order of the columns.
    const std::vector<duplicates::DuplicateMember> &members() const { return m_members; }
    int survivor() const;

    // Searches again and fills the list; the first group is chosen.
    void search();
    void chooseGroup(int index);
    void chooseSurvivor(int number);
    // The value of the field's row is taken from the person of this column.
    void chooseValue(int row, int column);
    void mergeChosen();
    void undoLastMerge();

    // A value as one line of a cell: 是/否 for a logical field, whether there is a picture, "（空）" for nothing.
    static QString valueText(const QVariant &value);

Q_SIGNALS:
    // The person the pages showed was merged into another and is gone; the pages are to forget it.
    void shownPersonRemoved();

private:
    bool hasUndo() const;
    void fillMergeArea();
    void fillFieldTable();
    void updateButtons();
    // After the file changed under the tree: the tree is built again and the person shown before is shown anew
    // (its values changed), or, when it went, `replacement` in its place.
    void refreshTree(const std::vector<int> &removed, int replacement, const QList<int> &replacementPath);
    std::vector<int> branchNumbers() const;

    Workspace &m_window;
    TreeModel &m_model;
    LastMerge &m_last;
    int m_branch = 0;
    std::vector<duplicates::DuplicateGroup> m_groups;
    std::vector<duplicates::DuplicateMember> m_members;
    std::vector<duplicates::FieldConflict> m_conflicts;
    std::vector<int> m_chosen; // per row of the field table: the column whose value is kept
    std::vector<QButtonGroup *> m_rowGroups;

    QLabel *m_scope = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_none = nullptr;
    QGroupBox *m_mergeFrame = nullptr;
    QHBoxLayout *m_survivorRow = nullptr;
    QButtonGroup *m_survivorButtons = nullptr;
    QLabel *m_differLabel = nullptr;
    QLabel *m_joinedLabel = nullptr;
    QLabel *m_result = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_merge = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_searchAgain = nullptr;
    QPushButton *m_close = nullptr;
    int m_group = -1;
};

} // namespace yw
