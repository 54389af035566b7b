#include "tools/ToolsPage.h"

#include "workspace/AppState.h"

namespace yw
{

ToolsPage::ToolsPage(QWidget *parent) : MainPage(Page::Tools, QStringLiteral("工具"), parent) {}

} // namespace yw
