#include "events/EventsPage.h"

#include "workspace/AppState.h"

namespace yw
{

EventsPage::EventsPage(QWidget *parent) : MainPage(Page::Events, QStringLiteral("事务处理"), parent) {}

} // namespace yw
