#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 9 of the main tab, "打印".
class PrintPage : public MainPage
{
    Q_OBJECT
public:
    explicit PrintPage(QWidget *parent = nullptr);
};

} // namespace yw
