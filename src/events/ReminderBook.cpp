#include "events/ReminderBook.h"

#include "common/DateText.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <limits>

namespace yw
{

namespace
{

// Column positions in scanColumns().
enum Column { Number = 0, Top, GenderColumn, Events, NameColumn, Caption, BirthdayColumn, Exact, Lunar };

// A new person's "姓名" stays empty until the general page fills it; the reminder then names the person by the
// caption the tree shows.
QString displayName(const QString &name, const QString &caption)
{
    return name.isEmpty() ? caption : name;
}

// "1980年3月18日" read straight from the stored UTF-8 bytes, as the scan meets it once per exact birthday of the
// file; any other form (spaces around it, for one) is read by text::parseDateText.
QDate birthDate(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    const auto number = [&](int maxDigits, const char(&unit)[4], int &value) {
        int digits = 0;
        value = 0;
        while (p < end && digits < maxDigits && *p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0 || end - p < 3 || p[0] != unit[0] || p[1] != unit[1] || p[2] != unit[2])
            return false;
        p += 3;
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (number(4, "年", year) && number(2, "月", month) && number(2, "日", day) && p == end)
        return QDate(year, month, day);
    return text::parseDateText(QString::fromUtf8(bytes));
}

} // namespace

QStringList ReminderBook::scanColumns()
{
    return {F::项目编号, F::顶层位置号, F::性别,     F::当前事务, F::姓名,
            F::项目名称, F::出生日,     F::生日准确, F::显示农历};
}

QString ReminderEntry::kindText() const
{
    return isBirthday() ? birthday::kindText(birthday) : due::kindText(kind);
}

ReminderEntry ReminderBook::birthdayEntry(const BirthdayDue &due, const QString &name, const QString &gender,
                                          int itemNumber, int topPosition, const QDate &today, int advance)
{
    ReminderEntry entry;
    entry.event.subject = QStringLiteral("生日");
    entry.event.setDate = text::dateText(due.date);
    entry.event.advance = QString::number(advance);
    entry.event.overdue = QStringLiteral("0");
    entry.event.status = EventStatus::Pending;
    entry.event.anniversary = QStringLiteral("假");
    entry.name = name;
    entry.gender = gender;
    entry.itemNumber = itemNumber;
    entry.topPosition = topPosition;
    entry.kind = due.date == today ? DueKind::Today : DueKind::Advance;
    entry.birthday = due;
    return entry;
}

QList<ReminderEntry> ReminderBook::dueEntries(const QString &currentList, const QString &name, const QString &gender,
                                              int itemNumber, int topPosition, const QDate &today)
{
    QList<ReminderEntry> due;
    if (currentList.isEmpty())
        return due;
    for (const EventEntry &event : events::decodeList(currentList)) {
        const DueKind kind = due::kindOf(event, today);
        if (kind != DueKind::None)
            due.append({event, name, gender, itemNumber, topPosition, kind, {}});
    }
    return due;
}

void ReminderBook::sortByDate(QList<ReminderEntry> &entries)
{
    QList<qint64> keys;
    keys.reserve(entries.size());
    for (const ReminderEntry &e : std::as_const(entries))
        keys.append(events::dateKey(e.event.setDate));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (keys[j] < keys[i]) {
                entries.swapItemsAt(i, j);
                keys.swapItemsAt(i, j);
            }
        }
    }
}

void ReminderBook::clear()
{
    m_byRecord.clear();
    m_sorted.clear();
    m_day = QDate();
    m_scanning = false;
}

bool ReminderBook::scan(const PersonStore &store, const QDate &today)
{
    beginScan(today);
    while (!scanSome(store, std::numeric_limits<int>::max())) {
    }
    return isDue();
}

void ReminderBook::beginScan(const QDate &today)
{
    clear();
    m_day = today;
    m_scannedChoice = m_choice;
    m_scanning = true;
    m_lastRowId = std::numeric_limits<qint64>::min();
}

bool ReminderBook::scanSome(const PersonStore &store, int rows, bool *ok)
{
    if (!m_scanning)
        return true;
    int read = 0;
    const bool readable = store.scanAfter(m_lastRowId, rows, scanColumns(), [&](const ScanRow &row) {
        ++read;
        m_lastRowId = row.rowId();
        take(row);
        return true;
    });
    if (!readable && ok)
        *ok = false;
    if (readable && read == rows)
        return false;
    m_scanning = false;
    rebuildSorted();
    return true;
}

void ReminderBook::take(const ScanRow &row)
{
    // The raw bytes are enough to skip groups and empty lists; only a person with events is decoded, and only an
    // exact birthday is read when birthdays remind.
    static const QByteArray group = Gender::Group.toUtf8();
    const QByteArray events = row.bytes(Events);
    const bool birthdayToRead = m_scannedChoice.on && row.logical(Exact);
    if ((events.isEmpty() && !birthdayToRead) || row.bytes(GenderColumn) == group) {
        m_byRecord.erase(row.rowId());
        return;
    }
    QList<ReminderEntry> due;
    if (!events.isEmpty())
        due = dueEntries(QString::fromUtf8(events), QString(), QString(), row.integer(Number), row.integer(Top), m_day);
    if (birthdayToRead) {
        const BirthdayDue birthday =
            birthday::dueOn(birthDate(row.bytes(BirthdayColumn)), row.logical(Lunar), m_day, m_scannedChoice.advance);
        if (birthday.isDue())
            due.append(birthdayEntry(birthday, QString(), QString(), row.integer(Number), row.integer(Top), m_day,
                                     m_scannedChoice.advance));
    }
    if (due.isEmpty()) {
        m_byRecord.erase(row.rowId());
        return;
    }
    // Name and gender are made into texts only for a person with something due.
    const QString name = displayName(row.text(NameColumn), row.text(Caption));
    const QString gender = row.text(GenderColumn);
    for (ReminderEntry &entry : due) {
        entry.name = name;
        entry.gender = gender;
    }
    m_byRecord.insert_or_assign(row.rowId(), std::move(due));
}

bool ReminderBook::update(PersonStore &store, int itemNumber, const QDate &today)
{
    if (!m_day.isValid() || today != m_day || m_choice != m_scannedChoice)
        return scan(store, today);
    if (!store.findRecord(itemNumber))
        return isDue();
    const qint64 rowId = store.currentRowId();
    m_byRecord.erase(rowId);
    const QString gender = store.read(F::性别).toString();
    if (gender != Gender::Group) {
        const QString name = displayName(store.read(F::姓名).toString(), store.read(F::项目名称).toString());
        const int number = store.read(F::项目编号).toInt();
        const int top = store.read(F::顶层位置号).toInt();
        QList<ReminderEntry> due = dueEntries(store.read(F::当前事务).toString(), name, gender, number, top, today);
        if (m_choice.on && store.read(F::生日准确).toBool()) {
            const BirthdayDue birthday = birthday::dueOn(text::parseDateText(store.read(F::出生日).toString()),
                                                         store.read(F::显示农历).toBool(), today, m_choice.advance);
            if (birthday.isDue())
                due.append(birthdayEntry(birthday, name, gender, number, top, today, m_choice.advance));
        }
        if (!due.isEmpty())
            m_byRecord.emplace(rowId, std::move(due));
    }
    rebuildSorted();
    return isDue();
}

void ReminderBook::rebuildSorted()
{
    m_sorted.clear();
    for (const auto &[rowId, due] : m_byRecord)
        m_sorted.append(due);
    sortByDate(m_sorted);
}

bool ReminderBook::stampIsToday(PersonStore &store, const QDate &today)
{
    return store.goTo(1) && store.read(F::提醒日期戳).toString() == text::dateText(today);
}

bool ReminderBook::writeStamp(PersonStore &store, const QDate &today)
{
    return store.goTo(1) && store.write(F::提醒日期戳, text::dateText(today));
}

} // namespace yw
