#pragma once

#include "app/MainPage.h"

namespace yw
{

// Page 0 of the main tab, "一般信息".
class GeneralPage : public MainPage
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget *parent = nullptr);
};

} // namespace yw
