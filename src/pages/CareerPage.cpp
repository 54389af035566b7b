#include "pages/CareerPage.h"

#include "app/AppState.h"

namespace yw
{

CareerPage::CareerPage(QWidget *parent) : MainPage(Page::Career, QStringLiteral("职业信息"), parent) {}

} // namespace yw
