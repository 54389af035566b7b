#pragma once

#include "evaluation/EnergyInputs.h"
#include "evaluation/RelationshipEnergy.h"
#include "workspace/MainPage.h"
#include "workspace/PersonValues.h"

#include <QPointer>

#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace yw
{

class CoverLabel;
class EditSession;
class EditSessions;
class PersonPages;
class TreeModel;
class Workspace;
class StarControl;
class StarRow;
class TabSwitchGuard;

// Page 4 of the main tab, "人际评估". For the user (the root item "我") it shows the relationship energy of the
// whole network with the intention and the system analysis, and the user's own three levels; for anyone else the
// nine levels with the star rating and the person analysis, and the notes on character and strategy.
//
// The user's own levels and intention are read when the root item becomes current and kept while other people are
// shown. The analysis texts are recomputed only at fixed moments (filling, saves, a new intention) and otherwise
// keep what they show.
class EvaluationPage : public MainPage
{
    Q_OBJECT
public:
    // Sub-pages of "人际评估选择夹".
    enum SubPage : int { MyNetwork = 0, MyEnergy = 1, Evaluation = 2, Strategy = 3 };

    explicit EvaluationPage(QWidget *parent = nullptr);

    // Joins the workspace: person changes, blank pages, the three edit sessions and the stars of page 0. Done once.
    void attach(Workspace &window, EditSessions &sessions);
    bool isAttached() const { return m_window != nullptr; }

    QTabWidget *subTabs() const { return m_subTabs; }
    StarRow *stars() const { return m_stars; }
    const MyLevels &myLevels() const { return m_me; }
    const EnergyCounters &lastCounters() const { return m_lastCounters; }

    // blank-pages: sub-pages 2 and 3 shown, the person's levels and texts emptied, no stars; with resetMine the
    // user's own levels and intention go back to 0 too (no database, or another one about to be shown).
    void blank(bool resetMine);

    // show-evaluation: the nine lists, the stars, the person analysis and the two notes of the current person.
    void showEvaluation();
    // show-my-data: the intention, the user's three lists, the relationship energy and the system analysis.
    void showMyData();
    void showPersonAnalysis();
    void showRelationshipEnergy();
    void showSystemAnalysis();

protected:
    void fillWithCurrentPerson() override;

private:
    QWidget *buildMyNetwork();
    QWidget *buildMyEnergy();
    QWidget *buildEvaluation();
    QWidget *buildStrategy();
    void joinSessions(EditSessions &sessions);

    void onPersonShown(int number);
    void onPagesBlanked(const QString &gender, bool resetMine);
    void onSubPageSelected(int index, bool byUser);
    void onLevelChosen(int scale, int index);
    void onMyLevelChosen(int scale, int index);
    void onIntentChosen(int index);
    void onNoteChanged(const QString &field, QPlainTextEdit *box);

    void showPersonSubPages(bool root);
    void selectLevelLists();
    void selectMyLists();
    void showNotes();
    PersonLevels storedLevels() const;
    void setFocusSink();

    Workspace *m_window = nullptr;
    EditSessions *m_sessions = nullptr;
    PersonValues *m_values = nullptr; // the current person's values, shared with the information pages
    PersonValues m_myValues;          // the root record's three levels, for "我的个人能量"
    MyLevels m_me;
    EnergyCounters m_lastCounters;

    QTabWidget *m_subTabs = nullptr;
    TabSwitchGuard *m_subGuard = nullptr;

    QComboBox *m_intent = nullptr;
    std::array<QLabel *, 6> m_energyLabels{};
    QLabel *m_trend = nullptr;
    QPlainTextEdit *m_systemAnalysis = nullptr;

    std::array<QComboBox *, 3> m_myLists{};
    CoverLabel *m_myCover = nullptr;
    QPushButton *m_myModify = nullptr;
    QPushButton *m_myCancel = nullptr;
    EditSession *m_mySession = nullptr;

    std::array<QComboBox *, ScaleCount> m_levelLists{};
    StarRow *m_stars = nullptr;
    QLabel *m_personEnergy = nullptr;
    QLabel *m_benefit = nullptr;
    QLabel *m_advice = nullptr;
    CoverLabel *m_evaluationCover = nullptr;
    QPushButton *m_evaluationModify = nullptr;
    QPushButton *m_evaluationCancel = nullptr;
    EditSession *m_evaluationSession = nullptr;

    QPlainTextEdit *m_character = nullptr;
    QPlainTextEdit *m_strategy = nullptr;
    CoverLabel *m_strategyCover = nullptr;
    QPushButton *m_strategyModify = nullptr;
    QPushButton *m_strategyCancel = nullptr;
    EditSession *m_strategySession = nullptr;

    StarControl *m_starControl = nullptr;
};

} // namespace yw
