#include "search/SearchPage.h"

#include "app/AppState.h"

namespace yw
{

SearchPage::SearchPage(QWidget *parent) : MainPage(Page::Search, QStringLiteral("搜索"), parent) {}

} // namespace yw
