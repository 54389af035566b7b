#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 11 of the main tab, "导出".
class ExportPage : public MainPage
{
    Q_OBJECT
public:
    explicit ExportPage(QWidget *parent = nullptr);
};

} // namespace yw
