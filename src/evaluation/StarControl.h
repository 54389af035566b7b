#pragma once

#include "evaluation/StarActions.h"

#include <QObject>
#include <QPointer>

class QTabWidget;

namespace yw
{

class EditSessions;
class Workspace;
class StarRow;

// The pointer rules of the six star pictures. Right button: one star down; double click: one star up; both only
// while "一般信息" or "能量评估" is being edited, on the one edited rating the two pages share. A left press on the
// stars of page 0 while that page is viewed leads to the evaluation page.
class StarControl : public QObject
{
    Q_OBJECT
public:
    StarControl(Workspace &window, EditSessions &sessions, QTabWidget *evaluationTabs, QObject *parent = nullptr);

    // A row whose pointer actions follow these rules; the rows added are linked so that both show the rating.
    void addRow(StarRow *row);

    // Where the window stands now, read from the modify buttons' captions and the pages shown.
    StarContext context() const;

    void starDown();
    void starUp();
    void leftPress(int picture);

private:
    void step(StarOutcome outcome, int direction);

    Workspace &m_window;
    EditSessions &m_sessions;
    QTabWidget *m_evaluationTabs;
    QPointer<StarRow> m_firstRow;
};

} // namespace yw
