/*
 * Turns the popup menu's commands into changes of the stored tree and then brings the widget into
 * line with them. A command checks the current item, writes through TreeStore or a TreeCommands
 * transaction, and after success updates the items, mostly through TreeModel because one record
 * can appear in several places. Adding runs the other way: a provisional item goes into the widget
 * first and is stored when its in-place edit ends. Between calls the editor keeps the clipboard,
 * the edit in progress and the undo of the last sort. Import, export and the duplicate search are
 * handed on as signals.
 */
#include "tree/TreeEditor.h"

#include "common/TextRules.h"
#include "platform/Dialogs.h"
#include "tree/ChildList.h"
#include "tree/FrozenTree.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeCommands.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QMenu>

namespace yw
{

namespace
{

// The wait cursor and a frozen tree, for the bulk changes of the menu's commands.
class BusyFrozen
{
public:
    explicit BusyFrozen(QTreeWidget *tree) : m_frozen(tree) {}
    // Before a message: the user sees the tree and an ordinary cursor.
    void release()
    {
        // Thaws before the cursor is released, the same order in which the destructor takes the
        // two members down.
        m_frozen.thaw();
        m_wait.release();
    }

private:
    // Members are built in the order of declaration and destroyed in reverse, so the cursor
    // changes before the tree freezes and changes back after it has thawed.
    WaitCursor m_wait;
    FrozenTree m_frozen;
};

// The caption a new item carries while its name is typed. If it is left as it is, trimming leaves
// nothing and finishAdd() uses "未命名".
const QString ThreeSpaces = QStringLiteral("   ");

} // namespace

// The main tree is the QObject parent, so the editor is destroyed with that widget. The window,
// the model and its store are held by reference and must outlive the editor.
TreeEditor::TreeEditor(Workspace &window, TreeModel &model)
    : QObject(model.mainTree()), m_window(window), m_model(model), m_tree(model.treeStore()), m_view(model.mainTree())
{
    buildMenu();
    connect(m_view, &RelationTreeWidget::labelEditEnded, this, &TreeEditor::onLabelEditEnded);
    connect(m_view, &RelationTreeWidget::itemRightClicked, this, &TreeEditor::openMenu);
}

// Builds the menu once; updateMenuState() later only shows, hides and enables what is registered
// here. The two meet through the path strings in m_actions: a path changed here but not there is
// not found, and its entry then keeps whatever state it had.
void TreeEditor::buildMenu()
{
    m_menu = new QMenu(m_view);
    m_menu->setObjectName(QStringLiteral("树型框右键"));
    auto add = [this](QMenu *menu, const QString &path, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(path);
        m_actions.insert(path, a);
        // With nullptr as the handler the connect call is not even compiled, so an entry without
        // an action of its own can be made by the same helper.
        if constexpr (!std::is_same_v<decltype(handler), std::nullptr_t>)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto submenu = [this](const QString &caption) {
        QMenu *sub = m_menu->addMenu(caption);
        sub->setObjectName(caption);
        m_submenus.insert(caption, sub);
        // A submenu is hidden through its menuAction(), so that action is registered under the
        // caption and can be set like an ordinary entry.
        m_actions.insert(caption, sub->menuAction());
        return sub;
    };
    const QString child = QStringLiteral("添加子级项目");
    QMenu *childMenu = submenu(child);
    add(childMenu, child + QStringLiteral("/男性"), QStringLiteral("男性"), [this] { addChild(AddKind::Male); });
    add(childMenu, child + QStringLiteral("/女性"), QStringLiteral("女性"), [this] { addChild(AddKind::Female); });
    add(childMenu, child + QStringLiteral("/分组"), QStringLiteral("分组"), [this] { addChild(AddKind::Group); });
    add(childMenu, child + QStringLiteral("/通用组"), QStringLiteral("通用组"), [this] { addCommonGroups(); });
    childMenu->addSeparator();
    add(childMenu, child + QStringLiteral("/从Excel导入"), QStringLiteral("从Excel导入"), [this] {
        // The copy is dropped before the signal goes out, so a directly connected slot already
        // sees a clipboard without it.
        forgetCopy();
        Q_EMIT importRequested(true);
    });
    add(childMenu, child + QStringLiteral("/从vCard/CSV导入"), QStringLiteral("从vCard/CSV导入"), [this] {
        forgetCopy();
        Q_EMIT contactsImportRequested(true);
    });

    const QString sibling = QStringLiteral("添加同级项目");
    QMenu *siblingMenu = submenu(sibling);
    add(siblingMenu, sibling + QStringLiteral("/男性"), QStringLiteral("男性"), [this] { addSibling(AddKind::Male); });
    add(siblingMenu, sibling + QStringLiteral("/女性"), QStringLiteral("女性"),
        [this] { addSibling(AddKind::Female); });
    add(siblingMenu, sibling + QStringLiteral("/分组"), QStringLiteral("分组"), [this] { addSibling(AddKind::Group); });
    siblingMenu->addSeparator();
    add(siblingMenu, sibling + QStringLiteral("/从Excel导入"), QStringLiteral("从Excel导入"), [this] {
        forgetCopy();
        Q_EMIT importRequested(false);
    });
    add(siblingMenu, sibling + QStringLiteral("/从vCard/CSV导入"), QStringLiteral("从vCard/CSV导入"), [this] {
        forgetCopy();
        Q_EMIT contactsImportRequested(false);
    });

    // Separators have no caption, so they are registered under "-1" to "-4" for updateMenuState()
    // to find them.
    m_actions.insert(QStringLiteral("-1"), m_menu->addSeparator());
    const QString exportList = QStringLiteral("导出Excel名单");
    QMenu *exportMenu = submenu(exportList);
    // The index in this array is the number the export signals carry, for both the Excel and the
    // vCard menu. Reordering the entries would change what a choice means to the receivers.
    const char *exportEntries[] = {"仅此人", "子项人员", "此人及子项人员"};
    for (int choice = 0; choice < 3; ++choice) {
        const QString entry = QString::fromUtf8(exportEntries[choice]);
        // choice is captured by value: the handler runs long after the loop variable is gone.
        add(exportMenu, exportList + u'/' + entry, entry, [this, choice] {
            forgetCopy();
            Q_EMIT exportRequested(choice);
        });
    }
    const QString cardList = QStringLiteral("导出vCard名单");
    QMenu *cardMenu = submenu(cardList);
    for (int choice = 0; choice < 3; ++choice) {
        const QString entry = QString::fromUtf8(exportEntries[choice]);
        add(cardMenu, cardList + u'/' + entry, entry, [this, choice] {
            forgetCopy();
            Q_EMIT cardExportRequested(choice);
        });
    }
    add(m_menu, QStringLiteral("查找重复人员"), QStringLiteral("查找重复人员"), [this] {
        QTreeWidgetItem *current = m_view->currentItem();
        // What the menu shows dates from the last updateMenuState(), so the handler tests the item
        // that is current at the time of the click.
        if (current && !TreeModel::isPlaceholder(current) && TreeModel::isGroupItem(current)) {
            forgetCopy();
            Q_EMIT findDuplicatesRequested(TreeModel::numberOf(current));
        }
    });
    add(m_menu, QStringLiteral("按拼音排序子项"), QStringLiteral("按拼音排序子项"), [this] { sortChildren(); });
    const QString gender = QStringLiteral("改性别");
    QMenu *genderMenu = submenu(gender);
    add(genderMenu, gender + QStringLiteral("/设为男性"), QStringLiteral("设为男性"),
        [this] { changeGender(Gender::Male); });
    add(genderMenu, gender + QStringLiteral("/设为女性"), QStringLiteral("设为女性"),
        [this] { changeGender(Gender::Female); });
    add(genderMenu, gender + QStringLiteral("/未知性别"), QStringLiteral("未知性别"),
        [this] { changeGender(Gender::Unknown); });
    add(m_menu, QStringLiteral("重命名"), QStringLiteral("重命名"), [this] { rename(); });

    m_actions.insert(QStringLiteral("-2"), m_menu->addSeparator());
    add(m_menu, QStringLiteral("复制此项"), QStringLiteral("复制此项"), [this] { copyItem(); });
    add(m_menu, QStringLiteral("剪切此项"), QStringLiteral("剪切此项"), [this] { cutItem(); });
    add(m_menu, QStringLiteral("取消剪切"), QStringLiteral("取消剪切"), [this] { undoCut(); });
    m_actions.insert(QStringLiteral("-3"), m_menu->addSeparator());
    add(m_menu, QStringLiteral("粘贴到子项"), QStringLiteral("粘贴到子项"), [this] { pasteAsChild(); });
    add(m_menu, QStringLiteral("粘贴到此项前"), QStringLiteral("粘贴到此项前"), [this] { pasteBefore(); });
    add(m_menu, QStringLiteral("粘贴到此项后"), QStringLiteral("粘贴到此项后"), [this] { pasteAfter(); });
    m_actions.insert(QStringLiteral("-4"), m_menu->addSeparator());
    add(m_menu, QStringLiteral("删除此分支"), QStringLiteral("删除此分支"), [this] { deleteBranch(); });
}

bool TreeEditor::isFirstItem(const QTreeWidgetItem *item) const
{
    // The null test matters in an empty tree, where topLevelItem(0) is null too and would equal a
    // null item.
    return item && item == m_view->topLevelItem(0);
}

int TreeEditor::parentNumber(const QTreeWidgetItem *item) const
{
    // A null item gives -1 just as a top-level item does, so callers must rule out null first.
    return item && item->parent() ? TreeModel::numberOf(item->parent()) : -1;
}

// While a cut is pending the menu shrinks to taking it back and the three pastes; the entries for
// adding, exporting, sorting, renaming, copying and deleting are hidden. Without a current item
// neither the person entries nor the group entries are shown.
void TreeEditor::updateMenuState()
{
    QTreeWidgetItem *current = m_view->currentItem();
    const bool first = isFirstItem(current);
    const bool person = current && !TreeModel::isGroupItem(current);
    const bool cut = m_clip.mode == TreeClipboard::Cut;
    auto set = [this](const QString &path, bool visible, bool enabled = true) {
        // value() returns null for an unknown path, which is passed over.
        if (QAction *a = m_actions.value(path)) {
            a->setVisible(visible);
            a->setEnabled(enabled);
        }
    };
    for (const char *entry :
         {"添加子级项目", "添加同级项目", "导出Excel名单", "导出vCard名单", "重命名", "复制此项", "-1", "-2", "-4"})
        set(QString::fromUtf8(entry), !cut);
    set(QStringLiteral("-3"), true);
    set(QStringLiteral("改性别"), !cut && person);
    set(QStringLiteral("查找重复人员"), !cut && current && !person);
    set(QStringLiteral("按拼音排序子项"), !cut && current && !person,
        current && !TreeModel::isPlaceholder(current) && TreeModel::stateOf(current) != TreeModel::NoChildren);
    // One action serves for the sort and its undo. Only its text changes; its path in m_actions
    // stays that of the sort.
    if (QAction *sort = m_actions.value(QStringLiteral("按拼音排序子项")))
        sort->setText(canUndoSort(current) ? QStringLiteral("撤销排序") : QStringLiteral("按拼音排序子项"));
    set(QStringLiteral("剪切此项"), !cut, !first);
    set(QStringLiteral("删除此分支"), !cut, !first);
    set(QStringLiteral("取消剪切"), cut);
    set(QStringLiteral("添加子级项目/通用组"), person);
    set(QStringLiteral("导出Excel名单/仅此人"), person);
    set(QStringLiteral("导出Excel名单/此人及子项人员"), person);
    set(QStringLiteral("导出vCard名单/仅此人"), person);
    set(QStringLiteral("导出vCard名单/此人及子项人员"), person);
    // The paste entries stay visible with an empty clipboard but are greyed. On the first item
    // with a full clipboard, pasting as a child and after it are enabled and pasting before it is
    // not.
    const bool full = m_clip.mode != TreeClipboard::Empty;
    set(QStringLiteral("粘贴到子项"), true, full);
    set(QStringLiteral("粘贴到此项前"), true, full && !first);
    set(QStringLiteral("粘贴到此项后"), true, full);
}

void TreeEditor::openMenu(QTreeWidgetItem *item, const QPoint &globalPos)
{
    m_model.showPerson(item);
    // Every command of the menu acts on the whole tree: a filtered one is shown whole again first.
    m_model.prepareForChange();
    // If an edit is still in progress at this point, its item becomes current again and no menu
    // opens. Otherwise a command could act on another item while m_editItem still waits for its
    // name.
    if (m_editKind != EditKind::None) {
        m_view->setCurrentItem(m_editItem);
        return;
    }
    updateMenuState();
    // Just under the 30-pixel row band under the mouse.
    const QPoint top = m_view->mapToGlobal(QPoint(0, 0));
    // Integer division rounds down to the top of a band. A click 100 pixels below the top of the
    // view gives 100 / 30 * 30 = 90, so the menu opens at 112; clicks from 90 to 119 give the same
    // place.
    const int band = (globalPos.y() - top.y()) / 30 * 30;
    m_menu->popup(QPoint(globalPos.x(), top.y() + band + 22));
}

bool TreeEditor::canUndoSort(const QTreeWidgetItem *item) const
{
    // The order of the tests matters: m_sortUndo is checked before it is dereferenced, and the
    // file is consulted last, when the item is already known to be the sorted group.
    return item && m_sortUndo && !TreeModel::isPlaceholder(item) && m_sortUndo->number == TreeModel::numberOf(item) &&
           TreeCommands(m_tree).canUndo(*m_sortUndo);
}

void TreeEditor::sortChildren()
{
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || TreeModel::isPlaceholder(current) || !TreeModel::isGroupItem(current))
        return;
    forgetCopy();
    const int number = TreeModel::numberOf(current);
    TreeCommands commands(m_tree);
    BusyFrozen busy(m_view);
    // The same question decides the caption in updateMenuState(), but it is asked again here
    // because the file may have changed since the menu was opened.
    if (canUndoSort(current)) {
        if (!commands.undoSort(*m_sortUndo)) {
            busy.release();
            m_window.dialogs().inform(QStringLiteral("未能撤销排序：") + commands.lastError());
            return;
        }
        // A used undo is dropped, so the next call on this group sorts again. After a failed undo
        // it is kept.
        m_sortUndo.reset();
    } else {
        // This replaces an undo held for another group, so one sort at most can be taken back. If
        // sorting fails, the member is left empty.
        m_sortUndo = commands.sortChildrenByPinyin(number);
        if (!m_sortUndo) {
            busy.release();
            m_window.dialogs().inform(QStringLiteral("未能排序：") + commands.lastError());
            return;
        }
    }
    // Reached after a sort and after an undo alike, as both have rewritten the stored list. The
    // group is passed by number, not as the clicked item.
    m_model.childOrderChanged(number);
}

void TreeEditor::forgetCopy()
{
    // A cut is kept, because undoCut() and restorePendingCut() need its number and former position
    // to put the item back.
    if (m_clip.mode == TreeClipboard::Copy)
        m_clip = TreeClipboard{};
}

void TreeEditor::reset()
{
    // A pending cut is dropped here without going back into the store, so restorePendingCut() has
    // to come before this when the item is to be kept in its old place.
    m_clip = TreeClipboard{};
    m_editKind = EditKind::None;
    // The pointer must not outlive the items of the tree that is being replaced.
    m_editItem = nullptr;
}

// ---- adding, renaming, gender ----

void TreeEditor::startNewItem(AddKind kind, QTreeWidgetItem *parent)
{
    const int image = kind == AddKind::Male     ? TreeImage::Male
                      : kind == AddKind::Female ? TreeImage::Female
                                                : TreeImage::Group;
    // Number 0 marks an item that has no record yet; finishAdd() gives it the stored number or
    // deletes it.
    QTreeWidgetItem *item = TreeModel::makeItem(0, ThreeSpaces, image, image + 1, false);
    if (parent) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        // A new top-level item goes to the end, matching the last top-level position that
        // TreeCommands::addItem() gives it.
        m_view->addTopLevelItem(item);
    }
    // The edit is noted before editing starts, since onLabelEditEnded() ignores an item that is
    // not m_editItem, and the typed name would be lost.
    m_editKind = kind == AddKind::Group ? EditKind::AddGroup : EditKind::AddPerson;
    m_editItem = item;
    m_captionBeforeEdit = ThreeSpaces;
    m_view->setCurrentItem(item);
    m_view->startEditing(item);
}

void TreeEditor::addChild(AddKind kind)
{
    QTreeWidgetItem *p = m_view->currentItem();
    if (!p || TreeModel::isPlaceholder(p) || m_editKind != EditKind::None)
        return;
    forgetCopy();
    // Groups have no pages to blank, so the signal goes out for persons alone.
    if (kind != AddKind::Group)
        Q_EMIT newPersonStarted(kind == AddKind::Male ? Gender::Male : Gender::Female);
    const int number = TreeModel::numberOf(p);
    // The parent's children must be settled before the new item is attached. With none there is
    // nothing to load and the state goes straight to loaded; with a pending list the stored
    // children are loaded first, so that the new item comes after them as it will in the file.
    if (TreeModel::stateOf(p) == TreeModel::NoChildren) {
        TreeModel::setValue(p, number, TreeModel::ChildrenLoaded);
    } else if (TreeModel::stateOf(p) == TreeModel::ChildrenPending) {
        const auto record = m_tree.record(number);
        // The optional lets the cursor depend on the length of the list and still last until
        // loading is done: 20 children load without it, 21 with it.
        std::optional<WaitCursor> wait;
        if (record && childlist::count(record->children) > 20)
            wait.emplace();
        m_model.loadChildren(m_view, p);
    }
    startNewItem(kind, p);
}

void TreeEditor::addSibling(AddKind kind)
{
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || m_editKind != EditKind::None)
        return;
    forgetCopy();
    if (kind != AddKind::Group)
        Q_EMIT newPersonStarted(kind == AddKind::Male ? Gender::Male : Gender::Female);
    // The new item goes to the end of the shared parent's list, not next to the current item. A
    // null parent means the top level.
    startNewItem(kind, current->parent());
}

void TreeEditor::rename()
{
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || TreeModel::isPlaceholder(current) || m_editKind != EditKind::None)
        return;
    forgetCopy();
    m_editKind = EditKind::Rename;
    m_editItem = current;
    // Kept so that finishRename() can put the old caption back when the new one is empty or cannot
    // be stored.
    m_captionBeforeEdit = current->text(0);
    m_view->startEditing(current);
}

void TreeEditor::onLabelEditEnded(QTreeWidgetItem *item, const QString &text)
{
    // The view reports the end of an edit by item; one that this class did not start, or has
    // already finished, is ignored.
    if (item != m_editItem)
        return;
    if (m_editKind == EditKind::Rename)
        finishRename(item, text);
    else if (m_editKind != EditKind::None)
        finishAdd(item, text);
}

void TreeEditor::endEditing()
{
    m_editKind = EditKind::None;
    m_editItem = nullptr;
}

void TreeEditor::finishAdd(QTreeWidgetItem *item, const QString &text)
{
    BusyFrozen busy(m_view);
    // A caption holds at most the field's 30 bytes: cut here, so that the tree shows what is stored.
    const QString typed = text::cutToByteLength(text::trimLine(text), 30);
    // The substitute name serves as the caption only. addItem() is told whether something was
    // typed, so "未命名" does not become the person's "姓名".
    const QString name = typed.isEmpty() ? QStringLiteral("未命名") : typed;
    // The kind chosen in the menu is read back from the image that startNewItem() gave the item.
    // The group test comes first and takes in the images from Group upwards.
    const int image = TreeModel::imageOf(item);
    const QString gender = image >= TreeImage::Group     ? Gender::Group
                           : image == TreeImage::Female  ? Gender::Female
                           : image == TreeImage::Unknown ? Gender::Unknown
                                                         : Gender::Male;
    QTreeWidgetItem *parent = item->parent();
    TreeCommands commands(m_tree);
    // A person named in the tree starts with that name as "姓名", so that pages, exports and mail greet someone; a
    // later rename in the tree leaves "姓名" alone.
    const std::optional<int> added =
        commands.addItem(parent ? TreeModel::numberOf(parent) : -1, name, gender, !typed.isEmpty());
    if (!added) {
        // Nothing was stored: the new item goes again, and the pages, blanked for the new person, show the
        // current person once more.
        delete item;
        // Clears m_editItem, which would otherwise point to the item just deleted.
        endEditing();
        busy.release();
        m_window.dialogs().inform(QStringLiteral("未能保存新项目：") + commands.lastError());
        CurrentPerson &current = m_window.currentPerson();
        // The items of the shown person are looked up by number before forget() is called. If
        // there are none, the current person stays forgotten.
        const QList<QTreeWidgetItem *> shown = m_model.instancesOf(current.itemNumber());
        current.forget();
        if (!shown.isEmpty()) {
            m_view->setCurrentItem(shown.last());
            m_model.showPerson(shown.last());
        }
        return;
    }
    const int number = *added;
    item->setText(0, name);
    TreeModel::setValue(item, number, TreeModel::NoChildren);
    if (parent) {
        const int parentNo = TreeModel::numberOf(parent);
        // The parent may be shown in other places too, and a QTreeWidgetItem can sit under one
        // parent only, so the function makes a fresh item on each call. The edited item is already
        // under this parent, which is passed along for that reason.
        m_model.recordGainedChildren(
            parentNo,
            [&] { return QList<QTreeWidgetItem *>{TreeModel::makeItem(number, name, image, image + 1, false)}; },
            nullptr, parent);
    }
    // The edit is ended before the item is made current, so that whatever reacts to the change
    // finds no edit pending.
    endEditing();
    m_view->setCurrentItem(item);
    if (gender != Gender::Group)
        m_model.showPerson(item);
}

void TreeEditor::finishRename(QTreeWidgetItem *item, const QString &text)
{
    // Copied first, so that ending the edit comes before anything else that happens to the item.
    const QString before = m_captionBeforeEdit;
    endEditing();
    const QString name = text::cutToByteLength(text::trimLine(text), 30);
    const int number = TreeModel::numberOf(item);
    // The store is asked last, so an empty or unchanged name causes no write. In each of the three
    // cases the old caption returns to the item.
    if (name.isEmpty() || name == before || !m_tree.writeCaption(number, name)) {
        item->setText(0, before);
        return;
    }
    m_model.setCaptionOfInstances(number, name);
}

void TreeEditor::addCommonGroups()
{
    QTreeWidgetItem *current = m_view->currentItem();
    const QStringList names = m_window.state().commonGroups;
    if (!current || TreeModel::isPlaceholder(current) || names.isEmpty())
        return;
    forgetCopy();
    const int parent = TreeModel::numberOf(current);
    // Read before the groups are added: the update of the tree may change the state, and the code
    // after the block needs the old one.
    const int state = TreeModel::stateOf(current);
    std::vector<int> numbers;
    {
        // The block ends the freeze and the wait cursor before the item is expanded and made
        // current.
        BusyFrozen busy(m_view);
        numbers = TreeCommands(m_tree).addGroups(parent, names);
        if (numbers.empty())
            return;
        auto groupItems = [&] {
            QList<QTreeWidgetItem *> items;
            // addGroups() returns one number per name in the same order, or none, so after the
            // test for empty the index fits both lists.
            for (int i = 0; i < names.size(); ++i)
                items << TreeModel::makeItem(numbers[size_t(i)], names[i], 6, 7, false);
            return items;
        };
        m_model.recordGainedChildren(parent, groupItems, state == TreeModel::NoChildren ? current : nullptr);
    }
    // An unloaded current item loads its children (the new groups among them) by expanding.
    if (state == TreeModel::ChildrenPending)
        current->setExpanded(true);
    m_view->setCurrentItem(current);
}

void TreeEditor::changeGender(const QString &gender)
{
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || TreeModel::isPlaceholder(current))
        return;
    forgetCopy();
    const int number = TreeModel::numberOf(current);
    // The images follow only after the store has taken the value, and in every place the record is
    // shown.
    if (m_tree.writeGender(number, gender))
        m_model.setGenderOfInstances(number, gender);
}

// ---- clipboard ----

QTreeWidgetItem *TreeEditor::clipboardItem() const
{
    // Makes a new item on each call, which belongs to the caller until it is inserted, so a paste
    // shown in several places needs one call per place. Only the fact that there were children is
    // carried over, not the child items.
    return TreeModel::makeItem(m_clip.number, m_clip.caption, m_clip.image, m_clip.selectedImage, m_clip.state > 0);
}

void TreeEditor::copyItem()
{
    // Emptied first, so a copy without a usable current item leaves nothing to paste.
    m_clip = TreeClipboard{};
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || TreeModel::isPlaceholder(current))
        return;
    m_clip.mode = TreeClipboard::Copy;
    m_clip.caption = current->text(0);
    // A copy keeps the record's number, so pasting it lists the same record in another place and
    // creates no second one.
    m_clip.number = TreeModel::numberOf(current);
    m_clip.state = TreeModel::stateOf(current);
    m_clip.image = TreeModel::imageOf(current);
    m_clip.selectedImage = TreeModel::selectedImageOf(current);
    m_clip.formerParent = parentNumber(current);
}

void TreeEditor::cutItem()
{
    QTreeWidgetItem *current = m_view->currentItem();
    if (!current || TreeModel::isPlaceholder(current))
        return;
    if (isFirstItem(current)) {
        m_window.dialogs().message(Dialogs::infoTitle(), QStringLiteral("首项目不支持剪切。"), MessageIcon::Information,
                                   MessageButtons::Ok);
        return;
    }
    m_clip = TreeClipboard{};
    BusyFrozen busy(m_view);
    // Filled on the side and moved to m_clip after the store has made the cut. If the store fails,
    // the clipboard stays empty and the item stays in the tree.
    TreeClipboard clip;
    clip.caption = current->text(0);
    clip.number = TreeModel::numberOf(current);
    clip.state = TreeModel::stateOf(current);
    clip.image = TreeModel::imageOf(current);
    // A group cut while open comes back closed.
    if (clip.image == TreeImage::OpenGroup)
        clip.image = TreeImage::Group;
    clip.selectedImage = clip.image + 1;
    const int parent = parentNumber(current);
    if (parent == -1) {
        const auto cut = m_tree.cutTopLevel(clip.number);
        if (!cut)
            return;
        clip.formerParent = -1;
        clip.formerPosition = cut->formerPosition;
        // The item's caption, number and images have been taken by now; nothing may read current
        // after this.
        delete current;
    } else {
        const auto cut = m_tree.cutChild(parent, clip.number);
        if (!cut)
            return;
        clip.formerParent = parent;
        clip.formerPosition = cut->formerPosition;
        const auto record = m_tree.record(parent);
        // The model removes the child by numbers, wherever the parent is shown. The last argument
        // says whether the parent has no children left, and a missing record counts as having
        // none.
        m_model.recordLostChild(parent, clip.number, !record || !record->hasChildren());
    }
    clip.mode = TreeClipboard::Cut;
    m_clip = clip;
    m_view->setCurrentItem(nullptr);
}

void TreeEditor::undoCut()
{
    if (m_clip.mode != TreeClipboard::Cut)
        return;
    const TreeClipboard clip = m_clip;
    // Only the mode changes: clipboardItem() still needs the caption, number and images in m_clip
    // further down.
    m_clip.mode = TreeClipboard::Empty;
    BusyFrozen busy(m_view);
    const RestoredCut back = m_tree.restoreCut({clip.number, clip.formerParent, clip.formerPosition});
    if (!back.restored)
        return;
    if (clip.formerParent == -1) {
        // Before the top-level item of the record that now holds the next position, or at the end.
        int index = m_view->topLevelItemCount();
        // The item's neighbour is found through the store. Restored at position 3 of 5, it goes
        // before the item whose record is at position 4; restored at 5, it has no successor and
        // goes to the end. The end also serves when no item for the next record is found.
        if (back.topPosition < m_tree.maxTopPosition()) {
            if (const int next = m_tree.numberAtTopPosition(back.topPosition + 1)) {
                for (int i = 0; i < m_view->topLevelItemCount(); ++i)
                    if (TreeModel::numberOf(m_view->topLevelItem(i)) == next) {
                        index = i;
                        break;
                    }
            }
        }
        m_view->insertTopLevelItem(index, clipboardItem());
    } else if (back.beforeNumber == 0) {
        // Number 0 means that no sibling follows in the former parent's list, so the item is
        // appended.
        m_model.recordGainedChildren(clip.formerParent, [&] { return QList<QTreeWidgetItem *>{clipboardItem()}; });
    } else {
        // The following sibling may also be listed under other parents, so an item is inserted
        // only where the parent is the one the cut came from.
        for (QTreeWidgetItem *instance : m_model.instancesOf(back.beforeNumber)) {
            QTreeWidgetItem *parent = instance->parent();
            if (parent && TreeModel::numberOf(parent) == clip.formerParent)
                parent->insertChild(parent->indexOfChild(instance), clipboardItem());
        }
    }
    m_view->setCurrentItem(nullptr);
}

void TreeEditor::restorePendingCut()
{
    if (m_clip.mode != TreeClipboard::Cut)
        return;
    // Cleared before the store is called, so a second call finds no cut and does nothing.
    m_clip.mode = TreeClipboard::Empty;
    m_tree.restoreCut({m_clip.number, m_clip.formerParent, m_clip.formerPosition});
}

void TreeEditor::pasteAsChild()
{
    QTreeWidgetItem *target = m_view->currentItem();
    if (!target || TreeModel::isPlaceholder(target) || m_clip.mode == TreeClipboard::Empty)
        return;
    const int t = TreeModel::numberOf(target);
    PasteResult result;
    {
        // A cut that is pasted is finished: the note of it in the file goes in the same transaction as the paste.
        BusyFrozen busy(m_view);
        result = TreeCommands(m_tree).pasteAsChild(t, m_clip.number, m_clip.mode == TreeClipboard::Cut);
    }
    if (result == PasteResult::SameItem)
        m_window.dialogs().inform(QStringLiteral("即将粘贴的项目与目标项为同一项目，不支持重复粘贴"));
    else if (result == PasteResult::AlreadyChild)
        m_window.dialogs().inform(QStringLiteral("子级项目中含有即将粘贴的项目，不支持重复粘贴"));
    if (result != PasteResult::Done)
        return;
    const TreeClipboard clip = m_clip;
    // A successful paste uses up a copy as well as a cut. After a refused paste the clipboard is
    // kept, so that another target can be chosen.
    m_clip.mode = TreeClipboard::Empty;
    m_model.recordGainedChildren(t, [&] {
        return QList<QTreeWidgetItem *>{
            TreeModel::makeItem(clip.number, clip.caption, clip.image, clip.selectedImage, clip.state > 0)};
    });
}

void TreeEditor::pasteBefore()
{
    pasteBeside(false);
}

void TreeEditor::pasteAfter()
{
    pasteBeside(true);
}

// Paste before or after the current item, at its level. Before the first item nothing may go; after a paste before,
// the target is made current again.
void TreeEditor::pasteBeside(bool after)
{
    QTreeWidgetItem *target = m_view->currentItem();
    if (!target || TreeModel::isPlaceholder(target) || m_clip.mode == TreeClipboard::Empty)
        return;
    // Pasting after the first item is allowed, since that leaves it first.
    if (!after && isFirstItem(target)) {
        m_window.dialogs().message(Dialogs::infoTitle(), QStringLiteral("不支持粘贴到首项目前。"),
                                   MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    const int t = TreeModel::numberOf(target);
    QTreeWidgetItem *parentItem = target->parent();
    const int parent = parentItem ? TreeModel::numberOf(parentItem) : -1;
    // Lasts to the end of the function, so a message in between has to release it first.
    BusyFrozen busy(m_view);
    const PasteResult result =
        TreeCommands(m_tree).pasteBeside(parent, t, after, m_clip.number, m_clip.mode == TreeClipboard::Cut);
    if (result == PasteResult::AlreadySibling) {
        busy.release();
        m_window.dialogs().inform(QStringLiteral("同级项目中已有将粘贴项目，不支持重复粘贴"));
        return;
    }
    if (result != PasteResult::Done)
        return;
    if (!parentItem) {
        // With the target at index 2, pasting before inserts at 2 and moves the target to 3;
        // pasting after inserts at 3.
        m_view->insertTopLevelItem(m_view->indexOfTopLevelItem(target) + (after ? 1 : 0), clipboardItem());
    } else {
        for (QTreeWidgetItem *instance : m_model.instancesOf(t)) {
            QTreeWidgetItem *p = instance->parent();
            if (p && TreeModel::numberOf(p) == parent)
                p->insertChild(p->indexOfChild(instance) + (after ? 1 : 0), clipboardItem());
        }
    }
    // Emptied after the insertions, which read the clipboard, and only when the paste was stored.
    m_clip.mode = TreeClipboard::Empty;
    if (after)
        return;
    // The target again, found from the first item among the items under the same parent.
    const int count = parentItem ? parentItem->childCount() : m_view->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = parentItem ? parentItem->child(i) : m_view->topLevelItem(i);
        // Placeholders are skipped because they stand for no record.
        if (!TreeModel::isPlaceholder(item) && TreeModel::numberOf(item) == t) {
            m_view->setCurrentItem(item);
            break;
        }
    }
}

void TreeEditor::deleteBranch()
{
    QTreeWidgetItem *target = m_view->currentItem();
    if (!target || TreeModel::isPlaceholder(target))
        return;
    forgetCopy();
    if (isFirstItem(target)) {
        m_window.dialogs().message(Dialogs::infoTitle(), QStringLiteral("首项目不支持删除。"), MessageIcon::Information,
                                   MessageButtons::Ok);
        return;
    }
    // Number, kind and parent are read now, because the target may be deleted before their last
    // use below.
    const int n = TreeModel::numberOf(target);
    const bool person = !TreeModel::isGroupItem(target);
    const int parent = parentNumber(target);
    // A branch that takes more than its own item with it is removed only after a question that names what goes;
    // records still listed elsewhere stay and are not counted.
    const BranchLoss loss = m_tree.lossOfUnlink(parent, n);
    // The counts include the target when its record goes too. A lone person gives 1 and is removed
    // without a question; a group holding two persons listed nowhere else gives 3 and asks first.
    if (loss.known && loss.persons + loss.groups > 1) {
        const QString text = QStringLiteral("删除“%1”这个分支将同时删除%2个人员和%3个分组（在别处也有链接的不计在内），"
                                            "删除后无法恢复。确定要删除吗？")
                                 .arg(target->text(0))
                                 .arg(loss.persons)
                                 .arg(loss.groups);
        if (m_window.dialogs().message(Dialogs::questionTitle(), text, MessageIcon::Question,
                                       MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
            return;
    }
    BusyFrozen busy(m_view);
    // Nothing returned means failure and leaves the widget alone. An empty list is a success: for
    // a parent item it means that its last child has gone.
    const std::optional<QByteArray> list = TreeCommands(m_tree).removeBranch(parent, n);
    if (!list)
        return;
    if (parent == -1)
        delete target;
    else
        m_model.recordLostChild(parent, n, list->isEmpty());
    const int shown = m_window.currentPerson().itemNumber();
    // A person deleted here is forgotten even when the record lives on in another place;
    // shownPersonRemoved() is then not sent. shown is a copy, so the test after this one still
    // works once the current person is forgotten.
    if (person && n == shown)
        forgetCurrentPerson();
    // The person shown may have gone with the branch without being its top: nothing may refer to a removed record
    // any more, or a later save would write into whichever record gets its place.
    if (shown > 0 && !m_tree.record(shown)) {
        forgetCurrentPerson();
        Q_EMIT shownPersonRemoved();
    }
}

void TreeEditor::forgetCurrentPerson()
{
    m_window.currentPerson().forget();
    m_window.setStatusText(0, QString());
}

} // namespace yw
