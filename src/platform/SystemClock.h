#pragma once

#include "platform/Clock.h"

namespace yw
{

class SystemClock : public Clock
{
public:
    QDate today() const override;
    QDateTime now() const override;
};

} // namespace yw
