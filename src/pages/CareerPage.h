#pragma once

#include "app/MainPage.h"

namespace yw
{

// Page 2 of the main tab, "职业信息".
class CareerPage : public MainPage
{
    Q_OBJECT
public:
    explicit CareerPage(QWidget *parent = nullptr);
};

} // namespace yw
