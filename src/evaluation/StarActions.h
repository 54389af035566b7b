#pragma once

#include <QString>

namespace yw
{

// Where the main window stands when the pointer acts on a star picture.
struct StarContext {
    bool databaseOpen = false;
    bool generalEditing = false;    // 一般信息修改按钮 reads "保存"
    bool evaluationEditing = false; // 能量评估修改按钮 reads "保存"
    bool generalPageShown = false;  // 主选择夹 shows page 0 "一般信息"
    bool evaluationShown = false;   // 主选择夹 shows page 4 with sub-page 2 "能量评估" selected
};

// What a pointer action on the stars leads to. The two changing outcomes name the page whose dirty flag is set;
// both pages share one edited rating.
enum class StarOutcome {
    Nothing,
    NeedDatabase,     // show NoDatabaseMessage
    NeedEditing,      // show StartEditingMessage
    ChangeGeneral,    // step the edited rating, dirty flag of "一般信息"
    ChangeEvaluation, // step the edited rating, dirty flag of "能量评估"
};

class StarActions
{
public:
    static const QString NoDatabaseMessage;   // shown with the title "提示" and an OK button
    static const QString StartEditingMessage; // likewise

    // Right button pressed: one star down.
    static StarOutcome rightPress(const StarContext &context);
    // Double click: one star up.
    static StarOutcome doubleClick(const StarContext &context);
    // Left button pressed on star picture 1 to 6: the stars of page 0 lead to the evaluation page while page 0
    // is not being edited.
    static bool leftPressOpensEvaluation(int picture, const StarContext &context);
};

} // namespace yw
