#include "tree/TreeFilterBox.h"

#include "tree/FrozenTree.h"
#include "tree/LiveDirectory.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTreeWidgetItemIterator>

namespace yw
{

namespace
{

// The children of one item (or the top-level items) by item number, made as a path first passes through it.
class ChildFinder
{
public:
    explicit ChildFinder(QTreeWidget *tree) : m_tree(tree) {}

    QTreeWidgetItem *find(QTreeWidgetItem *parent, int number)
    {
        auto it = m_byParent.find(parent);
        if (it == m_byParent.end()) {
            QHash<int, QTreeWidgetItem *> children;
            const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
            children.reserve(count);
            // The first instance under a parent is the one shown, as when a path is revealed.
            for (int i = count - 1; i >= 0; --i) {
                QTreeWidgetItem *child = parent ? parent->child(i) : m_tree->topLevelItem(i);
                if (!TreeModel::isPlaceholder(child))
                    children.insert(TreeModel::numberOf(child), child);
            }
            it = m_byParent.insert(parent, children);
        }
        return it->value(number);
    }

private:
    QTreeWidget *m_tree;
    QHash<QTreeWidgetItem *, QHash<int, QTreeWidgetItem *>> m_byParent;
};

} // namespace

TreeFilterBox::TreeFilterBox(Workspace &window, TreeModel &model, LiveDirectory &directory, QLabel *hint,
                             QWidget *parent)
    : QLineEdit(parent), m_window(window), m_model(model), m_filter(directory), m_hint(hint)
{
    setObjectName(QStringLiteral("树筛选框"));
    setPlaceholderText(QStringLiteral("筛选：姓名、项名或拼音（Ctrl+F）"));
    setToolTip(QStringLiteral("输入姓名、项名或拼音（如 zs、zhangsan），人际树只显示符合的项目；"
                              "回车转到第一项，Esc 恢复原样"));
    setClearButtonEnabled(true);
    setMaxLength(pinyin::MaxTypedLength);
    if (m_hint) {
        m_hint->setObjectName(QStringLiteral("树筛选提示"));
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->hide();
    }
    connect(this, &QLineEdit::textChanged, this, &TreeFilterBox::applyText);
    connect(&m_model, &TreeModel::cleared, this, &TreeFilterBox::forget);
    m_model.mainTree()->installEventFilter(this);
}

QTreeWidgetItem *TreeFilterBox::firstHit() const
{
    // The hits in display order: the first one the walk of the shown items meets.
    QSet<QTreeWidgetItem *> hits;
    for (const QPersistentModelIndex &index : m_hits)
        if (QTreeWidgetItem *item = m_model.mainTree()->itemAtIndex(index))
            hits.insert(item);
    if (hits.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(m_model.mainTree(), QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        if (hits.contains(*it))
            return *it;
    }
    return nullptr;
}

void TreeFilterBox::takeFocus()
{
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

bool TreeFilterBox::goToFirstHit()
{
    QTreeWidgetItem *first = firstHit();
    if (!first)
        return false;
    QList<int> path;
    for (QTreeWidgetItem *item = first; item; item = item->parent())
        path.prepend(TreeModel::numberOf(item));
    clearFilter();
    return m_window.goToPath(path);
}

void TreeFilterBox::clearFilter()
{
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    applyText(QString());
}

void TreeFilterBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (text().isEmpty() && !m_active)
            m_model.mainTree()->setFocus(Qt::OtherFocusReason);
        else
            clearFilter();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goToFirstHit();
        return;
    case Qt::Key_Down:
        if (QTreeWidgetItem *first = firstHit()) {
            m_model.mainTree()->setCurrentItem(first);
            m_model.mainTree()->setFocus(Qt::OtherFocusReason);
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

bool TreeFilterBox::eventFilter(QObject *watched, QEvent *event)
{
    // "/" in the tree opens the filter, as in many list views; the tree's own type-ahead keeps every other key.
    if (watched == m_model.mainTree() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->text() == QLatin1String("/") && !m_model.mainTree()->isEditing()) {
        takeFocus();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void TreeFilterBox::applyText(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        restore();
        return;
    }
    if (!m_window.state().databaseOpen)
        return;
    const TreeFilter::Result result = m_filter.find(m_window.store(), text);
    if (!result.ok) {
        restore();
        showHint(QStringLiteral("无法读取数据库，不能筛选。"));
        return;
    }
    begin();
    RelationTreeWidget *tree = m_model.mainTree();
    FrozenTree frozen(tree);

    // The items on the paths to the hits, loading children where a path goes through an item not opened yet.
    ChildFinder finder(tree);
    QSet<QTreeWidgetItem *> keep;
    QSet<QTreeWidgetItem *> opened; // items a path goes through: shown expanded
    QList<QTreeWidgetItem *> hits;
    for (const QList<int> &path : result.paths) {
        // Only a path the tree holds to its end is shown.
        QList<QTreeWidgetItem *> way;
        QTreeWidgetItem *parent = nullptr;
        for (int step = 0; step < path.size(); ++step) {
            QTreeWidgetItem *item = finder.find(parent, path[step]);
            if (!item)
                break;
            way.append(item);
            if (step == path.size() - 1)
                break;
            if (TreeModel::stateOf(item) == TreeModel::ChildrenPending)
                m_model.loadChildren(tree, item);
            parent = item;
        }
        if (way.size() != path.size())
            continue;
        for (QTreeWidgetItem *item : std::as_const(way))
            keep.insert(item);
        for (int i = 0; i + 1 < way.size(); ++i)
            opened.insert(way[i]);
        hits.append(way.last());
    }

    // Everything beside the kept items is hidden: the other top-level items and the other children of every item
    // a path goes through. A hit that no path goes through is shown closed.
    QSet<QTreeWidgetItem *> hide;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!keep.contains(tree->topLevelItem(i)))
            hide.insert(tree->topLevelItem(i));
    }
    for (QTreeWidgetItem *item : std::as_const(opened)) {
        for (int i = 0; i < item->childCount(); ++i) {
            if (!keep.contains(item->child(i)))
                hide.insert(item->child(i));
        }
    }
    std::vector<QPersistentModelIndex> hidden;
    hidden.reserve(size_t(hide.size()));
    for (const QPersistentModelIndex &index : m_hidden) {
        QTreeWidgetItem *item = tree->itemAtIndex(index);
        if (item && !hide.contains(item))
            item->setHidden(false);
    }
    for (QTreeWidgetItem *item : std::as_const(hide)) {
        if (!item->isHidden())
            item->setHidden(true);
        hidden.push_back(tree->persistentIndex(item));
    }
    m_hidden = std::move(hidden);
    for (QTreeWidgetItem *item : std::as_const(keep)) {
        const bool open = opened.contains(item);
        if (item->isExpanded() != open)
            item->setExpanded(open);
    }
    m_hits.clear();
    for (QTreeWidgetItem *item : std::as_const(hits))
        m_hits.append(tree->persistentIndex(item));

    m_shown = int(hits.size());
    m_found = result.found;
    if (m_found == 0)
        showHint(QStringLiteral("没有符合的项目。"));
    else if (m_found > int(result.paths.size()))
        showHint(QStringLiteral("共%1项，只显示前%2项，请再多输入几个字。").arg(m_found).arg(result.paths.size()));
    else
        showHint(QString());
    if (QTreeWidgetItem *first = firstHit())
        tree->scrollToItem(first);
}

void TreeFilterBox::begin()
{
    if (m_active)
        return;
    m_active = true;
    RelationTreeWidget *tree = m_model.mainTree();
    m_savedExpanded.clear();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->isExpanded())
            m_savedExpanded.append(tree->persistentIndex(*it));
    }
    m_savedCurrent = tree->persistentIndex(tree->currentItem());
}

void TreeFilterBox::restore()
{
    m_shown = 0;
    m_found = 0;
    m_hits.clear();
    showHint(QString());
    if (!m_active)
        return;
    m_active = false;
    RelationTreeWidget *tree = m_model.mainTree();
    {
        FrozenTree frozen(tree);
        for (const QPersistentModelIndex &index : m_hidden) {
            if (QTreeWidgetItem *item = tree->itemAtIndex(index))
                item->setHidden(false);
        }
        m_hidden.clear();
        QSet<QTreeWidgetItem *> expanded;
        for (const QPersistentModelIndex &index : std::as_const(m_savedExpanded)) {
            if (QTreeWidgetItem *item = tree->itemAtIndex(index))
                expanded.insert(item);
        }
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const bool open = expanded.contains(*it);
            if ((*it)->isExpanded() != open)
                (*it)->setExpanded(open);
        }
    }
    m_savedExpanded.clear();
    // The item the user had, unless another was chosen meanwhile.
    QTreeWidgetItem *current = tree->currentItem();
    if (!current || current->isHidden())
        current = tree->itemAtIndex(m_savedCurrent);
    m_savedCurrent = QPersistentModelIndex();
    if (current) {
        tree->setCurrentItem(current);
        tree->scrollToItem(current);
    }
}

void TreeFilterBox::forget()
{
    m_active = false;
    m_hidden.clear();
    m_hits.clear();
    m_savedExpanded.clear();
    m_savedCurrent = QPersistentModelIndex();
    m_shown = 0;
    m_found = 0;
    const QSignalBlocker quiet(this);
    clear();
    showHint(QString());
}

void TreeFilterBox::showHint(const QString &text)
{
    if (!m_hint)
        return;
    m_hint->setText(text);
    m_hint->setVisible(!text.isEmpty());
}

} // namespace yw
