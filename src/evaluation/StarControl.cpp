#include "evaluation/StarControl.h"

#include "evaluation/LevelTables.h"
#include "pages/EditSession.h"
#include "pages/EditSessions.h"
#include "pages/StarRating.h"
#include "pages/StarRow.h"
#include "platform/Dialogs.h"
#include "workspace/AppState.h"
#include "workspace/Workspace.h"

#include <QTabWidget>

namespace yw
{

namespace
{

constexpr int EvaluationSubPage = 2; // "能量评估" on "人际评估选择夹"

bool isEditing(const EditSession *session)
{
    return session && session->isEditing();
}

} // namespace

StarControl::StarControl(Workspace &window, EditSessions &sessions, QTabWidget *evaluationTabs, QObject *parent)
    : QObject(parent), m_window(window), m_sessions(sessions), m_evaluationTabs(evaluationTabs)
{
}

void StarControl::addRow(StarRow *row)
{
    if (!row)
        return;
    if (m_firstRow)
        m_firstRow->linkWith(row);
    else
        m_firstRow = row;
    connect(row, &StarRow::rightPressed, this, &StarControl::starDown);
    connect(row, &StarRow::doubleClicked, this, &StarControl::starUp);
    connect(row, &StarRow::leftPressed, this, &StarControl::leftPress);
}

StarContext StarControl::context() const
{
    StarContext c;
    c.databaseOpen = m_window.state().databaseOpen;
    c.generalEditing = isEditing(m_sessions.session(EditSessions::General));
    c.evaluationEditing = isEditing(m_sessions.session(EditSessions::EnergyEvaluation));
    const int page = m_window.currentPageIndex();
    c.generalPageShown = page == Page::General;
    c.evaluationShown = page == Page::Evaluation && m_evaluationTabs->currentIndex() == EvaluationSubPage;
    return c;
}

void StarControl::starDown()
{
    step(StarActions::rightPress(context()), -1);
}

void StarControl::starUp()
{
    step(StarActions::doubleClick(context()), +1);
}

void StarControl::step(StarOutcome outcome, int direction)
{
    EditSession *session = nullptr;
    switch (outcome) {
    case StarOutcome::Nothing:
        return;
    case StarOutcome::NeedDatabase:
        m_window.dialogs().inform(StarActions::NoDatabaseMessage);
        return;
    case StarOutcome::NeedEditing:
        m_window.dialogs().inform(StarActions::StartEditingMessage);
        return;
    case StarOutcome::ChangeGeneral:
        session = m_sessions.session(EditSessions::General);
        break;
    case StarOutcome::ChangeEvaluation:
        session = m_sessions.session(EditSessions::EnergyEvaluation);
        break;
    }
    if (!session || !session->markDirty())
        return;
    // Both pages keep "星级" in the shared values, so they step one edited rating.
    PersonValues &values = session->values();
    const int base = StarRating::stepBase(values.editedText(F::星级));
    const int rating = direction < 0 ? StarRating::down(base) : StarRating::up(base);
    values.setEdited(F::星级, StarRating::text(rating));
    if (m_firstRow)
        m_firstRow->showRating(rating);
}

void StarControl::leftPress(int picture)
{
    if (StarActions::leftPressOpensEvaluation(picture, context()))
        m_window.showPage(Page::Evaluation);
}

} // namespace yw
