#pragma once

#include <QObject>

#include <functional>

class QTabWidget;

namespace yw
{

// Keeps the edited page of a tab control in front while the pending-edit question is open. A user's switch to
// another page (a click or a key on the tabs, or a command through askAndSelect) is taken back at once, the
// question is asked over the page being edited, and the switch is made only once the edit is settled; when the
// user chose to save and the record could not be written, the page stays. Switches made by the program
// (selectQuietly) ask nothing and are reported as not the user's, so that they leave the keyboard focus alone.
class TabSwitchGuard : public QObject
{
    Q_OBJECT
public:
    TabSwitchGuard(QTabWidget *tabs, QObject *parent);

    // hasPendingChanges: whether leaving the page needs the question; settle: asks it, false when the user stays.
    void setPendingEdit(std::function<bool()> hasPendingChanges, std::function<bool()> settle);

    // The program selects a page: no question, and the switch is reported with byUser false.
    void selectQuietly(int index);
    // A command of the user selects a page: the question first; false when the user stays on the page.
    bool askAndSelect(int index);
    // Asks the question, if one is due, before a command changes what the tab control shows.
    bool settleFirst();

Q_SIGNALS:
    // The page now in front, once the switch is final.
    void pageSelected(int index, bool byUser);

private:
    void onCurrentChanged(int index);
    void setIndexSilently(int index);

    QTabWidget *m_tabs;
    std::function<bool()> m_hasPendingChanges;
    std::function<bool()> m_settle;
    int m_shown;
    bool m_quiet = false;
    bool m_silent = false;
};

} // namespace yw
