#include "tree/TreeFilterBox.h"

#include "tree/FrozenTree.h"
#include "tree/LiveDirectory.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTreeWidgetItemIterator>

namespace yw
{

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
    connect(&m_model, &TreeModel::aboutToChangeItems, this, &TreeFilterBox::clearFilter);
    connect(&m_model, &TreeModel::cleared, this, &TreeFilterBox::forget);
    m_model.mainTree()->installEventFilter(this);
}

QTreeWidgetItem *TreeFilterBox::firstHit() const
{
    // The hits in display order: the first one a walk of the tree meets (only kept items are in it).
    if (m_hits.isEmpty())
        return nullptr;
    const QSet<QTreeWidgetItem *> hits(m_hits.cbegin(), m_hits.cend());
    for (QTreeWidgetItemIterator it(m_model.mainTree()); *it; ++it) {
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

QList<QTreeWidgetItem *> TreeFilterBox::fullChildren(QTreeWidgetItem *parent) const
{
    const auto kept = m_kept.constFind(parent);
    if (kept != m_kept.cend())
        return *kept;
    QList<QTreeWidgetItem *> children;
    children.reserve(parent->childCount());
    for (int i = 0; i < parent->childCount(); ++i)
        children.append(parent->child(i));
    return children;
}

void TreeFilterBox::setChildren(QTreeWidgetItem *parent, const QList<QTreeWidgetItem *> &wanted)
{
    if (!m_kept.contains(parent))
        m_kept.insert(parent, fullChildren(parent));
    const QSet<QTreeWidgetItem *> stay(wanted.cbegin(), wanted.cend());
    int leaving = 0;
    for (int i = 0; i < parent->childCount(); ++i)
        leaving += stay.contains(parent->child(i)) ? 0 : 1;
    if (leaving > 32) {
        // Many go: all of them out in one change, the wanted ones back in another.
        parent->takeChildren();
        parent->addChildren(wanted);
        return;
    }
    for (int i = parent->childCount() - 1; i >= 0 && leaving > 0; --i) {
        if (!stay.contains(parent->child(i))) {
            parent->takeChild(i);
            --leaving;
        }
    }
    // The items still there are in the wanted order already: the missing ones go in between, a run at a time.
    int at = 0;
    for (int i = 0; i < wanted.size();) {
        if (at < parent->childCount() && parent->child(at) == wanted[i]) {
            ++at;
            ++i;
            continue;
        }
        QList<QTreeWidgetItem *> run;
        while (i < wanted.size() && !(at < parent->childCount() && parent->child(at) == wanted[i]))
            run.append(wanted[i++]);
        parent->insertChildren(at, run);
        at += int(run.size());
    }
}

void TreeFilterBox::applyText(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        restore();
        return;
    }
    if (!m_window.state().databaseOpen) {
        showHint(QStringLiteral("请打开一个数据库或新建一个数据库再筛选。"));
        return;
    }
    const TreeFilter::Result result = m_filter.find(m_window.store(), text);
    if (!result.ok) {
        restore();
        showHint(QStringLiteral("无法读取数据库，不能筛选。"));
        return;
    }
    begin();
    RelationTreeWidget *tree = m_model.mainTree();
    FrozenTree frozen(tree);
    QTreeWidgetItem *root = tree->invisibleRootItem();

    // The items on the paths to the hits, through every item's whole child list (taken out or not), loading the
    // children of an item not opened yet. Only a path the tree holds to its end is shown.
    QHash<QTreeWidgetItem *, QHash<int, QTreeWidgetItem *>> byNumber;
    const auto childNumbered = [&](QTreeWidgetItem *parent, int number) -> QTreeWidgetItem * {
        auto it = byNumber.find(parent);
        if (it == byNumber.end()) {
            QHash<int, QTreeWidgetItem *> children;
            const QList<QTreeWidgetItem *> all = fullChildren(parent);
            children.reserve(all.size());
            // The first instance under a parent is the one shown, as when a path is revealed.
            for (auto c = all.crbegin(); c != all.crend(); ++c) {
                if (!TreeModel::isPlaceholder(*c))
                    children.insert(TreeModel::numberOf(*c), *c);
            }
            it = byNumber.insert(parent, children);
        }
        return it->value(number);
    };
    QSet<QTreeWidgetItem *> keep;
    QList<QTreeWidgetItem *> opened; // items a path goes through, each once, parents before children
    QSet<QTreeWidgetItem *> isOpened;
    QList<QTreeWidgetItem *> hits;
    for (const QList<int> &path : result.paths) {
        QList<QTreeWidgetItem *> way;
        QTreeWidgetItem *parent = root;
        for (int step = 0; step < path.size(); ++step) {
            QTreeWidgetItem *item = childNumbered(parent, path[step]);
            if (!item)
                break;
            way.append(item);
            if (step == path.size() - 1)
                break;
            if (TreeModel::stateOf(item) == TreeModel::ChildrenPending && !m_kept.contains(item)) {
                m_model.loadChildren(tree, item);
                byNumber.remove(item);
            }
            parent = item;
        }
        if (way.size() != path.size())
            continue;
        for (int i = 0; i < way.size(); ++i) {
            keep.insert(way[i]);
            if (i + 1 < way.size() && !isOpened.contains(way[i])) {
                isOpened.insert(way[i]);
                opened.append(way[i]);
            }
        }
        hits.append(way.last());
    }

    // Each item a path goes through (and the top level) keeps only the items on paths.
    const auto keptOf = [&](QTreeWidgetItem *parent) {
        QList<QTreeWidgetItem *> wanted;
        for (QTreeWidgetItem *child : fullChildren(parent)) {
            if (keep.contains(child))
                wanted.append(child);
        }
        return wanted;
    };
    setChildren(root, keptOf(root));
    for (QTreeWidgetItem *item : std::as_const(opened))
        setChildren(item, keptOf(item));
    // A hit no path goes through is shown closed.
    for (QTreeWidgetItem *item : std::as_const(keep)) {
        const bool open = isOpened.contains(item);
        if (item->isExpanded() != open)
            item->setExpanded(open);
    }
    m_hits = hits;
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
            m_savedExpanded.insert(*it);
    }
    m_savedCurrent = tree->currentItem();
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
    QTreeWidgetItem *current = tree->currentItem();
    QTreeWidgetItem *saved = nullptr;
    {
        FrozenTree frozen(tree);
        // Every parent gets its whole list back (setChildren reads it from m_kept); the order of the parents does
        // not matter, as items out of the tree take their children with them when they go back.
        for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
            setChildren(it.key(), it.value());
        m_kept.clear();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const bool open = m_savedExpanded.contains(*it);
            if ((*it)->isExpanded() != open)
                (*it)->setExpanded(open);
            if (*it == m_savedCurrent)
                saved = *it;
        }
    }
    m_savedExpanded.clear();
    m_savedCurrent = nullptr;
    // The item the user had, unless a person was chosen from the filtered tree meanwhile. (Taking items out may
    // have moved the current item to a neighbour.)
    if (!current || TreeModel::numberOf(current) != m_window.currentPerson().itemNumber())
        current = saved ? saved : current;
    if (current) {
        tree->setCurrentItem(current);
        tree->scrollToItem(current);
    }
}

void TreeFilterBox::forget()
{
    // The tree model puts the items back before it empties the tree; what is left here belongs to no tree.
    m_active = false;
    m_kept.clear();
    m_hits.clear();
    m_savedExpanded.clear();
    m_savedCurrent = nullptr;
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
