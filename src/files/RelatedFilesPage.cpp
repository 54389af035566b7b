#include "files/RelatedFilesPage.h"

#include "workspace/AppState.h"

namespace yw
{

RelatedFilesPage::RelatedFilesPage(QWidget *parent) : MainPage(Page::RelatedFiles, QStringLiteral("相关资料"), parent)
{
}

} // namespace yw
