#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 10 of the main tab, "工具".
class ToolsPage : public MainPage
{
    Q_OBJECT
public:
    explicit ToolsPage(QWidget *parent = nullptr);
};

} // namespace yw
