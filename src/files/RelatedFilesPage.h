#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 3 of the main tab, "相关资料".
class RelatedFilesPage : public MainPage
{
    Q_OBJECT
public:
    explicit RelatedFilesPage(QWidget *parent = nullptr);
};

} // namespace yw
