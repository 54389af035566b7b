#include "pages/GeneralPage.h"

#include "app/AppState.h"

namespace yw
{

GeneralPage::GeneralPage(QWidget *parent) : MainPage(Page::General, QStringLiteral("一般信息"), parent) {}

} // namespace yw
