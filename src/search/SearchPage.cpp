#include "search/SearchPage.h"

#include "workspace/AppState.h"

namespace yw
{

SearchPage::SearchPage(QWidget *parent) : MainPage(Page::Search, QStringLiteral("搜索"), parent) {}

} // namespace yw
