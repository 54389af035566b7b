#pragma once

#include "events/EventEntry.h"
#include "workspace/MainPage.h"

#include <QList>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace yw
{

class GeneralPage;
class ListEditor;
class PersonPages;
class TreeModel;
class Workspace;

// Page 6 of the main tab, "事务处理": the current and the history events of the person on screen, each list on a
// page of "事务选择夹" with its editor. There is no edit session here: every button that changes a list writes the
// whole list into the person's record at once.
class EventsPage : public MainPage
{
    Q_OBJECT
public:
    // The pages of "事务选择夹".
    enum Side : int { Current = 0, History = 1 };

    explicit EventsPage(QWidget *parent = nullptr);

    // Joins the workspace: person changes, blank pages, and the due marker of the general page. Done once.
    void attach(Workspace &window, PersonPages &pages);

    QTabWidget *subTabs() const { return m_tabs; }
    ListEditor *listEditor(Side side) const { return m_sides[side].editor; }
    const QList<EventEntry> &entries(Side side) const { return m_sides[side].entries; }
    // 1-based, 0 for none.
    int currentEntry(Side side) const { return m_sides[side].current; }
    // The item number of the person whose lists the page holds; 0 for none.
    int owner() const { return m_owner; }

    // The operations of the buttons, as the buttons run them.
    void addEntry(Side side);
    void saveEntry(Side side);
    void deleteEntry(Side side);
    void clearEditor(Side side);
    void moveEntry(Side from);

    // Widths of the list columns for a page width.
    static QList<int> columnWidthsFor(int pageWidth);

Q_SIGNALS:
    // The current list of the person with this number was changed and written: reminders are due for a refresh.
    void currentListChanged(int itemNumber);

protected:
    void fillWithCurrentPerson() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct SideWidgets {
        ListEditor *editor = nullptr;
        QLineEdit *subject = nullptr;
        QPlainTextEdit *content = nullptr;
        QPlainTextEdit *strategy = nullptr;
        QDateEdit *date = nullptr;
        QLineEdit *advance = nullptr;
        QLineEdit *overdue = nullptr;
        QComboBox *status = nullptr;
        QCheckBox *anniversary = nullptr;
        QPushButton *move = nullptr;
        QString field; // "当前事务" or "历史事务"
        QList<EventEntry> entries;
        int current = 0;
    };

    QWidget *buildSide(Side side);
    void onPersonShown(int number);
    void onPagesBlanked();
    void onEntrySelected(Side side, int current);
    void showCurrentTabQuietly();

    EventEntry entryFromEditor(Side side) const;
    void fillEditor(Side side, const EventEntry &entry);
    void resetEditor(Side side);
    // Redraws the list with the mark on its current entry; with `withEditor` the editor shows that entry.
    void draw(Side side, bool withEditor);
    bool refuseBlankSubject(Side side);
    // Writes the lists into the owner's record; nothing when the record is not found.
    void writeBack(std::initializer_list<Side> sides);
    // After a change of one list: redrawn, written back, and for the current list the due marker and reminders.
    void listChanged(Side side, bool withEditor);
    void showDueMarker();
    GeneralPage *generalPage() const;

    Workspace *m_window = nullptr;
    PersonPages *m_pages = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<SideWidgets, 2> m_sides;
    int m_owner = 0;
    bool m_quietTabChange = false;
};

} // namespace yw
