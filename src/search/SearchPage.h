#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 7 of the main tab, "搜索".
class SearchPage : public MainPage
{
    Q_OBJECT
public:
    explicit SearchPage(QWidget *parent = nullptr);
};

} // namespace yw
