#pragma once

#include <QDate>
#include <QDateTime>

namespace yw
{

// Today and now. Reminders, ages and dates ask this, never the system clock, so tests can fix the day.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

} // namespace yw
