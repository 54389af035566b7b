#pragma once

#include "app/MainPage.h"

namespace yw
{

// Page 4 of the main tab, "人际评估".
class EvaluationPage : public MainPage
{
    Q_OBJECT
public:
    explicit EvaluationPage(QWidget *parent = nullptr);
};

} // namespace yw
