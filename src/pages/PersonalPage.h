#pragma once

#include "app/MainPage.h"

namespace yw
{

// Page 1 of the main tab, "个人信息".
class PersonalPage : public MainPage
{
    Q_OBJECT
public:
    explicit PersonalPage(QWidget *parent = nullptr);
};

} // namespace yw
