#include "customer/CustomerPage.h"

#include "workspace/AppState.h"

namespace yw
{

CustomerPage::CustomerPage(QWidget *parent) : MainPage(Page::Customer, QStringLiteral("客户评估"), parent) {}

} // namespace yw
