#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 6 of the main tab, "事务处理".
class EventsPage : public MainPage
{
    Q_OBJECT
public:
    explicit EventsPage(QWidget *parent = nullptr);
};

} // namespace yw
