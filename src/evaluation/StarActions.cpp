#include "evaluation/StarActions.h"

namespace yw
{

const QString StarActions::NoDatabaseMessage = QStringLiteral("请打开或新建一个人际数据库再操作星级。");
const QString StarActions::StartEditingMessage = QStringLiteral("请点击开始修改按钮再操作星级。");

namespace
{

StarOutcome change(const StarContext &c)
{
    return c.generalEditing ? StarOutcome::ChangeGeneral : StarOutcome::ChangeEvaluation;
}

} // namespace

StarOutcome StarActions::rightPress(const StarContext &c)
{
    if (!c.databaseOpen)
        return StarOutcome::NeedDatabase;
    if (!c.generalEditing && !c.evaluationEditing)
        return StarOutcome::NeedEditing;
    return change(c);
}

StarOutcome StarActions::doubleClick(const StarContext &c)
{
    if (c.generalPageShown && !c.generalEditing)
        return StarOutcome::Nothing;
    if (c.evaluationShown && !c.evaluationEditing)
        return StarOutcome::NeedEditing;
    if (!c.generalEditing && !c.evaluationEditing)
        return StarOutcome::Nothing;
    return change(c);
}

bool StarActions::leftPressOpensEvaluation(int picture, const StarContext &c)
{
    return picture >= 1 && picture <= 3 && !c.generalEditing;
}

} // namespace yw
