#pragma once

#include "events/ReminderBook.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QDate;
class QKeyEvent;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace yw
{

// The non-modal window "事务提醒": the due events of the whole database with their persons, the details of the
// row the user picks, and the two reminder choices. It shows and tells; what its choices and a double-click do is
// decided by Reminders.
class ReminderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReminderWindow(QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QTextEdit *details() const { return m_details; }
    QCheckBox *oncePerDayBox() const { return m_oncePerDay; }
    QCheckBox *noMoreBox() const { return m_noMore; }

    // One row per entry, in order; the first row is selected and its details shown. An anniversary's date cell
    // gives, beside the day it was entered, the day it is due for as of `today`.
    void fill(const QList<ReminderEntry> &entries, const QDate &today = QDate());
    static QString dateCell(const ReminderEntry &entry, const QDate &today);
    // 1-based, 0 for none.
    int currentRow() const { return m_current; }
    // Deselects the list, empties the details and clears the marks.
    void clearSelection();
    // The details text of an entry: the event's subject, content and strategy, or the birthday's day and age.
    static QString detailsOf(const ReminderEntry &entry);
    static QString detailsOf(const EventEntry &event);

    static QStringList columnTitles();

Q_SIGNALS:
    // A row was double-clicked; the person with this number is to be revealed in the main tree.
    void personRequested(int itemNumber);
    void oncePerDayClicked(bool checked);
    void noMoreClicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem *item);
    void onDoubleClicked(QTreeWidgetItem *item);
    void select(int current);

    QTreeWidget *m_list = nullptr;
    QTextEdit *m_details = nullptr;
    QCheckBox *m_oncePerDay = nullptr;
    QCheckBox *m_noMore = nullptr;
    QPushButton *m_close = nullptr;
    QList<ReminderEntry> m_entries;
    int m_current = 0;
};

} // namespace yw
