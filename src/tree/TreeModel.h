#pragma once

#include "tree/TreeItems.h"
#include "tree/TreeStore.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

class QTreeWidget;
class QTreeWidgetItem;

namespace yw
{

class Workspace;
class RelationTreeWidget;

// The relationship tree on screen: items made from the records, children loaded one level at a time, every
// instance of a record kept in step with the store, and the current person.
//
// An item's value is ItemNumber × 10 + ChildState. ChildState 0: the record had no children when the item was made
// or last updated; 1: children not loaded yet, the item holds one placeholder child (value 0) so that it shows an
// expand button; 2: the child items are present.
class TreeModel : public QObject
{
    Q_OBJECT
public:
    enum ChildState { NoChildren = 0, ChildrenPending = 1, ChildrenLoaded = 2 };

    TreeModel(Workspace &window, RelationTreeWidget *mainTree, RelationTreeWidget *secondaryTree);

    TreeStore &treeStore() { return m_treeStore; }
    RelationTreeWidget *mainTree() const { return m_main; }
    RelationTreeWidget *secondaryTree() const { return m_secondary; }

    static int valueOf(const QTreeWidgetItem *item);
    static int numberOf(const QTreeWidgetItem *item) { return valueOf(item) / 10; }
    static int stateOf(const QTreeWidgetItem *item) { return valueOf(item) % 10; }
    static bool isPlaceholder(const QTreeWidgetItem *item) { return valueOf(item) < 10; }
    static int imageOf(const QTreeWidgetItem *item);
    static int selectedImageOf(const QTreeWidgetItem *item);
    static bool isGroupItem(const QTreeWidgetItem *item) { return imageOf(item) >= TreeImage::Group; }
    static void setValue(QTreeWidgetItem *item, int number, int state);
    static void setImages(QTreeWidgetItem *item, int image, int selectedImage);
    static std::pair<int, int> imagesForGender(const QString &gender);

    // A new item: value number × 10 + 1 with a placeholder child when the record has children, else number × 10.
    static QTreeWidgetItem *makeItem(int number, const QString &caption, int image, int selectedImage,
                                     bool hasChildren);
    static QTreeWidgetItem *makeItem(const TreeRecord &record);
    static void addPlaceholder(QTreeWidgetItem *item);
    static void removeChildItems(QTreeWidgetItem *item);

    // Empties the main tree and fills it from the store: every top-level record, expanded, with its direct
    // children.
    void buildTree();
    void clear();
    // The single top-level item of a new or empty file: "我", value 10.
    QTreeWidgetItem *addRootItem();

    // Replaces the placeholder of an item by its children, read from the store, and leaves it expanded. Nothing
    // changes when the item's record has gone.
    bool loadChildren(QTreeWidget *tree, QTreeWidgetItem *item);

    // Every item of the main tree whose number is the given one, from the last in display order to the first.
    QList<QTreeWidgetItem *> instancesOf(int number) const;
    // The items of the main tree in display order (a pre-order walk, children of collapsed items included).
    QList<QTreeWidgetItem *> allItems() const;

    // Record `parent` gained children: instances in state 0 get state 1 and a placeholder (the acted-on instance,
    // if any, gets state 2, is expanded and receives the children directly); instances in state 2 receive the new
    // children after their last child; instances in state 1 are left alone.
    // An excluded instance is not touched (it received the child already).
    void recordGainedChildren(int parent, const std::function<QList<QTreeWidgetItem *>()> &makeChildren,
                              QTreeWidgetItem *actedOn = nullptr, QTreeWidgetItem *excluded = nullptr);
    // Record `parent` lost child `child`: with children left, the items of the child under loaded instances of the
    // parent go; with none left, every instance of the parent becomes state 0, collapsed and childless.
    void recordLostChild(int parent, int child, bool listNowEmpty);
    void setCaptionOfInstances(int number, const QString &caption);
    // Record `number`'s child list was put in another order (the same children): every loaded instance shows its
    // child items in the stored order, keeping their expansion and the current item.
    void childOrderChanged(int number);
    void setGenderOfInstances(int number, const QString &gender);

    // Makes the item's record the current person; false for a group or for the person already shown.
    bool showPerson(QTreeWidgetItem *item);
    // Reveals the person at the end of a path of item numbers, loading and expanding on the way.
    bool goToPath(const QList<int> &numbers);
    // The captions from the top-level ancestor down to the item, joined by "/".
    static QString pathOf(const QTreeWidgetItem *item);

    // The secondary tree takes a copy of the main tree's items and their expansion.
    void copyMainTreeToSecondary();

    QTimer *expansionTimer() { return &m_expansionTimer; }

    // Called before the main tree's items are changed, walked for the instances of a record or copied: anything
    // showing the tree another way (the filter box) puts every item back first.
    void prepareForChange() const;

Q_SIGNALS:
    // The main tree was emptied (a file closed, or the tree about to be built again).
    void cleared();
    void aboutToChangeItems();

private:
    void onItemExpanded(RelationTreeWidget *tree, QTreeWidgetItem *item);
    void onItemCollapsed(QTreeWidgetItem *item);
    void runPendingExpansion();

    void forgetInstances() { m_instancesValid = false; }

    Workspace &m_window;
    TreeStore m_treeStore;
    // Number -> items of the main tree, in display order; rebuilt on demand after any change of the items or
    // their values, so that updating the instances of a record does not walk the whole tree each time.
    mutable QMultiHash<int, QTreeWidgetItem *> m_instances;
    mutable bool m_instancesValid = false;
    RelationTreeWidget *m_main;
    RelationTreeWidget *m_secondary;

    // The one pending expansion: a second request before the timer fires replaces the first.
    QTimer m_expansionTimer;
    QPointer<RelationTreeWidget> m_pendingTree;
    QPersistentModelIndex m_pendingIndex;
    int m_pendingNumber = -1;
};

} // namespace yw
