#pragma once

#include "platform/Clock.h"

namespace yw::test
{

// A clock that stands still at the moment the test sets.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &now = QDateTime(QDate(2024, 5, 20), QTime(9, 30))) : m_now(now) {}
    void set(const QDateTime &now) { m_now = now; }
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

} // namespace yw::test
