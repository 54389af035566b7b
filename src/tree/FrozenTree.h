#pragma once

#include <QTreeWidget>

namespace yw
{

// Suspends redrawing of a tree for the life of the object (or until thaw()), for bulk changes.
class FrozenTree
{
public:
    explicit FrozenTree(QTreeWidget *tree) : m_tree(tree), m_wasEnabled(tree->updatesEnabled())
    {
        m_tree->setUpdatesEnabled(false);
    }
    ~FrozenTree() { thaw(); }
    void thaw()
    {
        if (m_tree)
            m_tree->setUpdatesEnabled(m_wasEnabled);
        m_tree = nullptr;
    }
    FrozenTree(const FrozenTree &) = delete;
    FrozenTree &operator=(const FrozenTree &) = delete;

private:
    QTreeWidget *m_tree;
    bool m_wasEnabled;
};

} // namespace yw
