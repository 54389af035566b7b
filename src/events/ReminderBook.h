#pragma once

#include "events/BirthdayRule.h"
#include "events/DueRule.h"
#include "events/EventEntry.h"

#include <QDate>
#include <QList>
#include <QString>

#include <map>

namespace yw
{

class PersonStore;
class ScanRow;

// A current event of a person that is due today, or the person's birthday.
struct ReminderEntry {
    // For a birthday: the subject "生日", the day of the birthday as set date and status "待执行".
    EventEntry event;
    QString name;   // "姓名", or "项目名称" when the person has no name yet
    QString gender; // "男", "女" or "未知"
    int itemNumber = 0;
    int topPosition = 0;
    DueKind kind = DueKind::None;
    BirthdayDue birthday; // due only for a birthday entry

    bool isBirthday() const { return birthday.isDue(); }
    // "生日"/"农历生日" for a birthday, else the due kind's text.
    QString kindText() const;

    bool operator==(const ReminderEntry &other) const = default;
};

// Whether birthdays remind, and how many days ahead ("SRTX", "SRTQ").
struct BirthdayChoice {
    bool on = true;
    int advance = birthday::DefaultAdvance;

    bool operator==(const BirthdayChoice &other) const = default;
};

// The reminders of the open database: every due current event of every person and, when chosen, every due
// birthday of a person whose "出生日" is a date and whose "生日准确" is true; sorted by date.
//
// A full scan reads the whole table once. After a change to one person's current list only that person's entries
// are replaced, which gives the same list as a full scan as long as the day has not changed since the last one;
// update() scans fully when it has.
class ReminderBook
{
public:
    // The columns a scan reads, in this order.
    static QStringList scanColumns();

    // Birthdays as the next scan and update count them.
    void setBirthdayChoice(const BirthdayChoice &choice) { m_choice = choice; }
    const BirthdayChoice &birthdayChoice() const { return m_choice; }
    // The choice the last full scan was made with.
    const BirthdayChoice &scannedChoice() const { return m_scannedChoice; }

    // Reads every record of the store in record order; groups are skipped. Returns whether anything is due.
    bool scan(const PersonStore &store, const QDate &today);
    // The same scan in pieces, so that the window can be drawn and used in between: beginScan, then scanSome until
    // it returns true. Each piece reads at most `rows` records; the list is sorted once the last one is read.
    // `ok` turns false when the store could not be read (the scan then ends with what it had). update() may be
    // called between pieces.
    void beginScan(const QDate &today);
    bool scanSome(const PersonStore &store, int rows, bool *ok = nullptr);
    bool isScanning() const { return m_scanning; }
    // The record with the item number (found as FindRecord finds it) has a new current list. Scans fully when
    // the day differs from that of the last scan. Leaves the store's current record on that record.
    bool update(PersonStore &store, int itemNumber, const QDate &today);
    void clear();

    const QList<ReminderEntry> &entries() const { return m_sorted; }
    bool isDue() const { return !m_sorted.isEmpty(); }
    // The day stamp of the once-per-day reminder window, kept in the table's first record: whether it holds today,
    // and writing today into it (false when the table has no record or the write fails).
    static bool stampIsToday(PersonStore &store, const QDate &today);
    static bool writeStamp(PersonStore &store, const QDate &today);

    // The day of the last full scan; invalid before the first.
    QDate scanDay() const { return m_day; }

    // The due entries of one person's current list, in list order.
    static QList<ReminderEntry> dueEntries(const QString &currentList, const QString &name, const QString &gender,
                                           int itemNumber, int topPosition, const QDate &today);
    // The entry of a due birthday.
    static ReminderEntry birthdayEntry(const BirthdayDue &due, const QString &name, const QString &gender,
                                       int itemNumber, int topPosition, const QDate &today, int advance);
    // The exchange sort of the events by set date, with no current entry to follow.
    static void sortByDate(QList<ReminderEntry> &entries);

private:
    void rebuildSorted();
    // The due entries of one scanned row, replacing what was known of it.
    void take(const ScanRow &row);

    // The due entries of each person, by the person's rowid (record order).
    std::map<qint64, QList<ReminderEntry>> m_byRecord;
    QList<ReminderEntry> m_sorted;
    QDate m_day;
    bool m_scanning = false;
    qint64 m_lastRowId = 0; // of the last row the scan read
    BirthdayChoice m_choice;
    BirthdayChoice m_scannedChoice;
};

} // namespace yw
