#pragma once

#include "workspace/MainPage.h"

namespace yw
{

// Page 5 of the main tab, "客户评估".
class CustomerPage : public MainPage
{
    Q_OBJECT
public:
    explicit CustomerPage(QWidget *parent = nullptr);
};

} // namespace yw
