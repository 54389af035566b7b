#include "print/PrintPage.h"

#include "workspace/AppState.h"

namespace yw
{

PrintPage::PrintPage(QWidget *parent) : MainPage(Page::Print, QStringLiteral("打印"), parent) {}

} // namespace yw
