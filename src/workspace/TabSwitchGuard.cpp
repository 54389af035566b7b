#include "workspace/TabSwitchGuard.h"

#include <QTabWidget>

#include <utility>

namespace yw
{

TabSwitchGuard::TabSwitchGuard(QTabWidget *tabs, QObject *parent)
    : QObject(parent), m_tabs(tabs), m_shown(tabs->currentIndex())
{
    connect(tabs, &QTabWidget::currentChanged, this, &TabSwitchGuard::onCurrentChanged);
}

void TabSwitchGuard::setPendingEdit(std::function<bool()> hasPendingChanges, std::function<bool()> settle)
{
    m_hasPendingChanges = std::move(hasPendingChanges);
    m_settle = std::move(settle);
}

void TabSwitchGuard::selectQuietly(int index)
{
    const bool wasQuiet = std::exchange(m_quiet, true);
    m_tabs->setCurrentIndex(index);
    m_quiet = wasQuiet;
}

bool TabSwitchGuard::settleFirst()
{
    if (m_hasPendingChanges && m_hasPendingChanges())
        return !m_settle || m_settle();
    return true;
}

bool TabSwitchGuard::askAndSelect(int index)
{
    if (index != m_tabs->currentIndex() && !settleFirst())
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

void TabSwitchGuard::setIndexSilently(int index)
{
    const bool wasSilent = std::exchange(m_silent, true);
    m_tabs->setCurrentIndex(index);
    m_silent = wasSilent;
}

void TabSwitchGuard::onCurrentChanged(int index)
{
    if (m_silent || index < 0)
        return;
    const int previous = m_shown;
    if (!m_quiet && index != previous && previous >= 0 && previous < m_tabs->count() && m_hasPendingChanges &&
        m_hasPendingChanges()) {
        // The tabs have already switched: put the edited page back before anything is drawn, then ask.
        setIndexSilently(previous);
        if (m_settle && !m_settle())
            return;
        setIndexSilently(index);
    }
    m_shown = index;
    Q_EMIT pageSelected(index, !m_quiet);
}

} // namespace yw
