#include "evaluation/EvaluationPage.h"

#include "app/AppState.h"

namespace yw
{

EvaluationPage::EvaluationPage(QWidget *parent) : MainPage(Page::Evaluation, QStringLiteral("人际评估"), parent) {}

} // namespace yw
