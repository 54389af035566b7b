#pragma once

#include <QApplication>
#include <QCursor>

namespace yw
{

// Shows the wait cursor for the lifetime of the object; release() restores the cursor early, for example before
// a message box.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active = true;
};

} // namespace yw
