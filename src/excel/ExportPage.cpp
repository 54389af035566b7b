#include "excel/ExportPage.h"

#include "workspace/AppState.h"

namespace yw
{

ExportPage::ExportPage(QWidget *parent) : MainPage(Page::Export, QStringLiteral("导出"), parent) {}

} // namespace yw
