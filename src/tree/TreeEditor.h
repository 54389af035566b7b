#pragma once

#include "tree/TreeCommands.h"
#include "tree/TreeStore.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace yw
{

class Workspace;
class RelationTreeWidget;
class TreeModel;

// What "复制此项" or "剪切此项" took; held in memory, with a cut also recorded in the file.
struct TreeClipboard {
    enum Mode { Empty, Copy, Cut };
    Mode mode = Empty;
    QString caption;
    int number = 0;
    int state = 0; // above 0: the item had children
    int image = 0;
    int selectedImage = 0;
    int formerParent = -1;  // -1: the item was top-level
    int formerPosition = 0; // cut only: position in the former parent's list, or the former top-level position
};

// Editing the main tree through its popup menu "树型框右键": adding persons and groups, common groups, gender,
// renaming in place, copy, cut, paste, undo cut and deleting a branch.
class TreeEditor : public QObject
{
    Q_OBJECT
public:
    enum class AddKind { Male, Female, Group };
    enum class EditKind { None, AddPerson, AddGroup, Rename };

    TreeEditor(Workspace &window, TreeModel &model);

    QMenu *menu() const { return m_menu; }
    // The menu's actions by their path, e.g. "添加子级项目/男性", "剪切此项".
    QAction *action(const QString &path) const { return m_actions.value(path); }
    const TreeClipboard &clipboard() const { return m_clip; }
    EditKind pendingEdit() const { return m_editKind; }
    QTreeWidgetItem *pendingEditItem() const { return m_editItem; }

    // Right-click on an item of the main tree (already made current): shows the person, then the menu.
    void openMenu(QTreeWidgetItem *item, const QPoint &globalPos);
    // Enables, disables, shows and hides the entries for the current item and the clipboard.
    void updateMenuState();

    void addChild(AddKind kind);
    void addSibling(AddKind kind);
    void addCommonGroups();
    void changeGender(const QString &gender);
    void rename();
    void copyItem();
    void cutItem();
    void undoCut();
    void pasteAsChild();
    void pasteBefore();
    void pasteAfter();
    void deleteBranch();
    // "按拼音排序子项" on a group, or "撤销排序" when the menu is opened on the same group again before anything
    // else changed the file.
    void sortChildren();
    bool canUndoSort(const QTreeWidgetItem *item) const;

    // Puts an unfinished cut back in the store (not in the tree); before a database is closed.
    void restorePendingCut();
    // Forgets the clipboard and any edit in progress; when a database is created or opened.
    void reset();

Q_SIGNALS:
    // The person the pages show was removed with a deleted branch; the pages are to forget it.
    void shownPersonRemoved();
    // A new person is being added: the detail pages are to show an empty person of this gender.
    void newPersonStarted(const QString &gender);
    // "导出Excel名单" on the current item: 0 "仅此人", 1 "子项人员", 2 "此人及子项人员". The copy in the clipboard
    // is already forgotten.
    void exportRequested(int choice);
    // "从Excel导入" on the current item: as its children, or as its siblings. The copy in the clipboard is already
    // forgotten.
    void importRequested(bool asChildren);
    // "导出vCard名单" and "从vCard/CSV导入": the same choices for contact files.
    void cardExportRequested(int choice);
    void contactsImportRequested(bool asChildren);
    // "查找重复人员" on a group: the persons under this group are to be searched for duplicates.
    void findDuplicatesRequested(int groupNumber);

private:
    void buildMenu();
    void forgetCopy();
    void forgetCurrentPerson();
    void startNewItem(AddKind kind, QTreeWidgetItem *parent);
    void pasteBeside(bool after);
    void onLabelEditEnded(QTreeWidgetItem *item, const QString &text);
    void finishAdd(QTreeWidgetItem *item, const QString &text);
    void finishRename(QTreeWidgetItem *item, const QString &text);
    void endEditing();
    QTreeWidgetItem *clipboardItem() const;
    int parentNumber(const QTreeWidgetItem *item) const;
    bool isFirstItem(const QTreeWidgetItem *item) const;

    Workspace &m_window;
    TreeModel &m_model;
    TreeStore &m_tree;
    RelationTreeWidget *m_view;
    QMenu *m_menu = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_submenus;
    TreeClipboard m_clip;
    std::optional<ChildOrderUndo> m_sortUndo;
    EditKind m_editKind = EditKind::None;
    QTreeWidgetItem *m_editItem = nullptr;
    QString m_captionBeforeEdit;
};

} // namespace yw
