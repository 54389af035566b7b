#include "pages/PersonalPage.h"

#include "app/AppState.h"

namespace yw
{

PersonalPage::PersonalPage(QWidget *parent) : MainPage(Page::Personal, QStringLiteral("个人信息"), parent) {}

} // namespace yw
