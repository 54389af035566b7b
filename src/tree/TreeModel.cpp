#include "tree/TreeModel.h"

#include "tree/ChildList.h"
#include "tree/FrozenTree.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeItems.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/MainPage.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace yw
{

namespace
{

QList<QTreeWidgetItem *> childItemsFor(TreeStore &store, const QByteArray &list)
{
    QList<QTreeWidgetItem *> items;
    for (int c : childlist::decode(list))
        if (const auto child = store.record(c))
            items << TreeModel::makeItem(*child);
    return items;
}

} // namespace

TreeModel::TreeModel(Workspace &window, RelationTreeWidget *mainTree, RelationTreeWidget *secondaryTree)
    : QObject(mainTree), m_window(window), m_treeStore(window.store()), m_main(mainTree), m_secondary(secondaryTree)
{
    m_expansionTimer.setObjectName(QStringLiteral("扩展时钟"));
    m_expansionTimer.setSingleShot(true);
    m_expansionTimer.setInterval(1);
    connect(&m_expansionTimer, &QTimer::timeout, this, &TreeModel::runPendingExpansion);
    QAbstractItemModel *items = m_main->model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &TreeModel::forgetInstances);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &TreeModel::forgetInstances);
    connect(items, &QAbstractItemModel::rowsMoved, this, &TreeModel::forgetInstances);
    connect(items, &QAbstractItemModel::modelReset, this, &TreeModel::forgetInstances);
    connect(items, &QAbstractItemModel::layoutChanged, this, &TreeModel::forgetInstances);
    connect(items, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(TreeItems::ValueRole))
                    forgetInstances();
            });
    for (RelationTreeWidget *tree : {m_main, m_secondary}) {
        if (!tree)
            continue;
        connect(tree, &QTreeWidget::itemExpanded, this,
                [this, tree](QTreeWidgetItem *item) { onItemExpanded(tree, item); });
        connect(tree, &QTreeWidget::itemCollapsed, this, &TreeModel::onItemCollapsed);
    }
}

int TreeModel::valueOf(const QTreeWidgetItem *item)
{
    return TreeItems::value(item);
}

int TreeModel::imageOf(const QTreeWidgetItem *item)
{
    return TreeItems::imageOf(item);
}

int TreeModel::selectedImageOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TreeItems::SelectedImageRole).toInt() : -1;
}

void TreeModel::setValue(QTreeWidgetItem *item, int number, int state)
{
    item->setData(0, TreeItems::ValueRole, number * 10 + state);
}

void TreeModel::setImages(QTreeWidgetItem *item, int image, int selectedImage)
{
    TreeItems::setImages(item, image, selectedImage);
}

std::pair<int, int> TreeModel::imagesForGender(const QString &gender)
{
    if (gender == Gender::Female)
        return {TreeImage::Female, TreeImage::FemaleSelected};
    if (gender == Gender::Unknown)
        return {TreeImage::Unknown, TreeImage::UnknownSelected};
    if (gender == Gender::Group)
        return {TreeImage::Group, TreeImage::GroupSelected};
    // "男", and any value no operation writes.
    return {TreeImage::Male, TreeImage::MaleSelected};
}

QTreeWidgetItem *TreeModel::makeItem(int number, const QString &caption, int image, int selectedImage, bool hasChildren)
{
    QTreeWidgetItem *item = TreeItems::create(caption, number * 10 + (hasChildren ? 1 : 0), image, selectedImage);
    if (hasChildren)
        addPlaceholder(item);
    return item;
}

QTreeWidgetItem *TreeModel::makeItem(const TreeRecord &record)
{
    const auto [image, selected] = imagesForGender(record.gender);
    return makeItem(record.number, record.caption, image, selected, record.hasChildren());
}

void TreeModel::addPlaceholder(QTreeWidgetItem *item)
{
    item->addChild(TreeItems::create(QString(), 0, 0, 0));
}

void TreeModel::removeChildItems(QTreeWidgetItem *item)
{
    qDeleteAll(item->takeChildren());
}

void TreeModel::prepareForChange() const
{
    Q_EMIT const_cast<TreeModel *>(this)->aboutToChangeItems();
}

void TreeModel::clear()
{
    prepareForChange();
    m_pendingNumber = -1;
    m_pendingIndex = QPersistentModelIndex();
    m_main->clear();
    if (m_secondary)
        m_secondary->clear();
    Q_EMIT cleared();
}

void TreeModel::buildTree()
{
    FrozenTree frozen(m_main);
    clear();
    for (const TreeRecord &top : m_treeStore.topLevelRecords()) {
        const auto [image, selected] = imagesForGender(top.gender);
        QTreeWidgetItem *item = TreeItems::create(top.caption, top.number * 10, image, selected);
        m_main->addTopLevelItem(item);
        if (!top.hasChildren())
            continue;
        setValue(item, top.number, ChildrenLoaded);
        item->addChildren(childItemsFor(m_treeStore, top.children));
        item->setExpanded(true);
    }
}

QTreeWidgetItem *TreeModel::addRootItem()
{
    QTreeWidgetItem *item = TreeItems::create(QStringLiteral("我"), 10, TreeImage::Male, TreeImage::MaleSelected);
    m_main->addTopLevelItem(item);
    return item;
}

bool TreeModel::loadChildren(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (!item || isPlaceholder(item))
        return false;
    const int number = numberOf(item);
    const auto record = m_treeStore.record(number);
    if (!record)
        return false;
    FrozenTree frozen(tree);
    setValue(item, number, ChildrenLoaded);
    removeChildItems(item);
    item->addChildren(childItemsFor(m_treeStore, record->children));
    item->setExpanded(true);
    return true;
}

QList<QTreeWidgetItem *> TreeModel::allItems() const
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(m_main); *it; ++it)
        items << *it;
    return items;
}

QList<QTreeWidgetItem *> TreeModel::instancesOf(int number) const
{
    prepareForChange();
    if (!m_instancesValid) {
        m_instances.clear();
        for (QTreeWidgetItemIterator it(m_main); *it; ++it)
            if (valueOf(*it) >= 10)
                m_instances.insert(numberOf(*it), *it);
        m_instancesValid = true;
    }
    // Later insertions come first: from the last item in display order to the first.
    return m_instances.values(number);
}

void TreeModel::recordGainedChildren(int parent, const std::function<QList<QTreeWidgetItem *>()> &makeChildren,
                                     QTreeWidgetItem *actedOn, QTreeWidgetItem *excluded)
{
    for (QTreeWidgetItem *instance : instancesOf(parent)) {
        if (instance == excluded)
            continue;
        if (instance == actedOn) {
            if (stateOf(instance) != ChildrenPending) {
                setValue(instance, parent, ChildrenLoaded);
                instance->addChildren(makeChildren());
                instance->setExpanded(true);
            }
            continue;
        }
        switch (stateOf(instance)) {
        case NoChildren:
            setValue(instance, parent, ChildrenPending);
            addPlaceholder(instance);
            break;
        case ChildrenLoaded:
            instance->addChildren(makeChildren());
            break;
        default:
            break;
        }
    }
}

void TreeModel::recordLostChild(int parent, int child, bool listNowEmpty)
{
    for (QTreeWidgetItem *instance : instancesOf(parent)) {
        if (listNowEmpty) {
            setValue(instance, parent, NoChildren);
            instance->setExpanded(false);
            removeChildItems(instance);
            if (imageOf(instance) == TreeImage::OpenGroup)
                setImages(instance, TreeImage::Group, TreeImage::GroupSelected);
            continue;
        }
        if (stateOf(instance) != ChildrenLoaded)
            continue;
        for (int i = instance->childCount() - 1; i >= 0; --i)
            if (numberOf(instance->child(i)) == child && !isPlaceholder(instance->child(i)))
                delete instance->takeChild(i);
    }
}

void TreeModel::setCaptionOfInstances(int number, const QString &caption)
{
    for (QTreeWidgetItem *instance : instancesOf(number))
        instance->setText(0, caption);
}

void TreeModel::childOrderChanged(int number)
{
    const auto record = m_treeStore.record(number);
    if (!record)
        return;
    const std::vector<int> order = childlist::decode(record->children);
    QTreeWidgetItem *current = m_main->currentItem();
    for (QTreeWidgetItem *instance : instancesOf(number)) {
        if (stateOf(instance) != ChildrenLoaded)
            continue;
        // Taking the children out forgets which of them were open: noted first, set again after.
        QList<QTreeWidgetItem *> open;
        QList<QTreeWidgetItem *> below = {instance};
        while (!below.isEmpty()) {
            QTreeWidgetItem *item = below.takeLast();
            for (int i = 0; i < item->childCount(); ++i) {
                if (item->child(i)->isExpanded())
                    open.append(item->child(i));
                if (item->child(i)->childCount() > 0)
                    below.append(item->child(i));
            }
        }
        QMultiHash<int, QTreeWidgetItem *> byNumber;
        QList<QTreeWidgetItem *> taken = instance->takeChildren();
        for (auto it = taken.crbegin(); it != taken.crend(); ++it)
            byNumber.insert(numberOf(*it), *it);
        QList<QTreeWidgetItem *> ordered;
        ordered.reserve(taken.size());
        for (int child : order) {
            auto it = byNumber.find(child);
            if (it != byNumber.end()) {
                ordered.append(it.value());
                byNumber.erase(it);
            }
        }
        // Anything the list does not name keeps its place at the end.
        for (QTreeWidgetItem *item : std::as_const(taken)) {
            if (byNumber.contains(numberOf(item), item))
                ordered.append(item);
        }
        instance->addChildren(ordered);
        for (QTreeWidgetItem *item : std::as_const(open))
            item->setExpanded(true);
    }
    if (current)
        m_main->setCurrentItem(current);
}

void TreeModel::setGenderOfInstances(int number, const QString &gender)
{
    const auto [image, selected] = imagesForGender(gender);
    for (QTreeWidgetItem *instance : instancesOf(number))
        setImages(instance, image, selected);
}

QString TreeModel::pathOf(const QTreeWidgetItem *item)
{
    QStringList captions;
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        captions.prepend(i->text(0));
    return captions.join(u'/');
}

bool TreeModel::showPerson(QTreeWidgetItem *item)
{
    if (!item || isPlaceholder(item) || isGroupItem(item))
        return false;
    const int number = numberOf(item);
    CurrentPerson &current = m_window.currentPerson();
    if (number == current.itemNumber())
        return false;
    const QString pathText = QStringLiteral("当前人员路径：") + pathOf(item);
    m_window.setStatusText(0, pathText);
    // Every other page fills itself from the new person when it is next shown.
    for (int page : {1, 2, 3, 4, 5, 6, 9})
        m_window.page(page)->clearFilled();
    current.show(number, pathText);
    m_window.selectPage(0);
    m_window.page(0)->fill();
    return true;
}

bool TreeModel::goToPath(const QList<int> &numbers)
{
    prepareForChange();
    QTreeWidgetItem *prev = nullptr;
    QTreeWidgetItem *target = nullptr;
    for (int j = 0; j < numbers.size(); ++j) {
        QTreeWidgetItem *found = nullptr;
        const int count = prev ? prev->childCount() : m_main->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *candidate = prev ? prev->child(i) : m_main->topLevelItem(i);
            if (!isPlaceholder(candidate) && numberOf(candidate) == numbers[j])
                found = candidate;
        }
        if (!found)
            continue;
        if (stateOf(found) == ChildrenPending)
            loadChildren(m_main, found);
        if (imageOf(found) == TreeImage::Group)
            setImages(found, TreeImage::OpenGroup, TreeImage::OpenGroupSelected);
        if (!found->isExpanded()) {
            found->setExpanded(true);
            QCoreApplication::processEvents();
        }
        prev = found;
        if (j == numbers.size() - 1)
            target = found;
    }
    if (!target)
        return false;
    m_main->setCurrentItem(target);
    showPerson(target);
    m_main->setFocus();
    return true;
}

void TreeModel::copyMainTreeToSecondary()
{
    if (!m_secondary)
        return;
    prepareForChange();
    FrozenTree frozen(m_secondary);
    m_secondary->clear();
    QList<QTreeWidgetItem *> tops;
    for (int i = 0; i < m_main->topLevelItemCount(); ++i)
        tops << m_main->topLevelItem(i)->clone();
    m_secondary->addTopLevelItems(tops);
    // Expansion is a property of the view, not of the items: copy it item by item.
    QTreeWidgetItemIterator source(m_main);
    QTreeWidgetItemIterator copy(m_secondary);
    const QSignalBlocker blocker(m_secondary);
    for (; *source && *copy; ++source, ++copy)
        (*copy)->setExpanded((*source)->isExpanded());
}

void TreeModel::onItemExpanded(RelationTreeWidget *tree, QTreeWidgetItem *item)
{
    if (imageOf(item) == TreeImage::Group)
        setImages(item, TreeImage::OpenGroup, TreeImage::OpenGroupSelected);
    if (isPlaceholder(item) || stateOf(item) != ChildrenPending)
        return;
    // The children are read from the timer, never from inside the expansion: the expansion is taken back and
    // done again once they are there.
    {
        const QSignalBlocker blocker(tree);
        item->setExpanded(false);
    }
    m_pendingTree = tree;
    m_pendingIndex = tree->persistentIndex(item);
    m_pendingNumber = numberOf(item);
    m_expansionTimer.start();
}

void TreeModel::onItemCollapsed(QTreeWidgetItem *item)
{
    if (imageOf(item) == TreeImage::OpenGroup)
        setImages(item, TreeImage::Group, TreeImage::GroupSelected);
}

void TreeModel::runPendingExpansion()
{
    m_expansionTimer.stop();
    RelationTreeWidget *tree = m_pendingTree;
    const QPersistentModelIndex index = m_pendingIndex;
    const int number = m_pendingNumber;
    m_pendingTree = nullptr;
    m_pendingIndex = QPersistentModelIndex();
    m_pendingNumber = -1;
    if (!tree || number < 0)
        return;
    QTreeWidgetItem *item = tree->itemAtIndex(index);
    if (!item || numberOf(item) != number || stateOf(item) != ChildrenPending)
        return;
    WaitCursor busy;
    loadChildren(tree, item);
}

} // namespace yw
