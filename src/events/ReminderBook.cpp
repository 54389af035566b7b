#include "events/ReminderBook.h"

#include "common/DateText.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

namespace yw
{

namespace
{

const QString CurrentEvents = QStringLiteral("当前事务");
const QString Birthday = QStringLiteral("出生日");
const QString BirthdayExact = QStringLiteral("生日准确");
const QString BirthdayLunar = QStringLiteral("显示农历");

// Column positions in scanColumns().
enum Column { Number = 0, Top, GenderColumn, Events, NameColumn, Caption, BirthdayColumn, Exact, Lunar };

// A new person's "姓名" stays empty until the general page fills it; the reminder then names the person by the
// caption the tree shows.
QString displayName(const QString &name, const QString &caption)
{
    return name.isEmpty() ? caption : name;
}

} // namespace

QStringList ReminderBook::scanColumns()
{
    return {Field::ItemNumber, Field::TopPosition, Field::GenderField, CurrentEvents, Field::Name,
            Field::ItemName,   Birthday,           BirthdayExact,      BirthdayLunar};
}

QString ReminderEntry::kindText() const
{
    return isBirthday() ? birthday::kindText(birthday) : due::kindText(kind);
}

std::optional<ReminderEntry> ReminderBook::birthdayEntry(const QString &birthdayText, bool exact, bool lunar,
                                                         const QString &name, const QString &gender, int itemNumber,
                                                         int topPosition, const QDate &today, int advance)
{
    if (!exact || birthdayText.isEmpty())
        return std::nullopt;
    const BirthdayDue due = birthday::dueOn(text::parseDateText(birthdayText), lunar, today, advance);
    if (!due.isDue())
        return std::nullopt;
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
}

bool ReminderBook::scan(const PersonStore &store, const QDate &today)
{
    clear();
    m_day = today;
    m_scannedChoice = m_choice;
    const QByteArray group = Gender::Group.toUtf8();
    store.scan(scanColumns(), [&](const ScanRow &row) {
        // The raw bytes are enough to skip groups and empty lists; only a person with events is decoded, and only an
        // exact birthday is read when birthdays remind.
        const QByteArray events = row.bytes(Events);
        const bool birthdayToRead = m_choice.on && row.logical(Exact);
        if ((events.isEmpty() && !birthdayToRead) || row.bytes(GenderColumn) == group)
            return true;
        const QString gender = row.text(GenderColumn);
        QList<ReminderEntry> due;
        if (!events.isEmpty())
            due =
                dueEntries(QString::fromUtf8(events), QString(), gender, row.integer(Number), row.integer(Top), today);
        if (birthdayToRead) {
            if (auto entry = birthdayEntry(row.text(BirthdayColumn), true, row.logical(Lunar), QString(), gender,
                                           row.integer(Number), row.integer(Top), today, m_choice.advance))
                due.append(std::move(*entry));
        }
        const QString name = due.isEmpty() ? QString() : displayName(row.text(NameColumn), row.text(Caption));
        for (ReminderEntry &entry : due)
            entry.name = name;
        if (!due.isEmpty())
            m_byRecord.emplace(row.rowId(), std::move(due));
        return true;
    });
    rebuildSorted();
    return isDue();
}

bool ReminderBook::update(PersonStore &store, int itemNumber, const QDate &today)
{
    if (!m_day.isValid() || today != m_day || m_choice != m_scannedChoice)
        return scan(store, today);
    if (!store.findRecord(itemNumber))
        return isDue();
    const qint64 rowId = store.currentRowId();
    m_byRecord.erase(rowId);
    const QString gender = store.read(Field::GenderField).toString();
    if (gender != Gender::Group) {
        const QString name = displayName(store.read(Field::Name).toString(), store.read(Field::ItemName).toString());
        const int number = store.read(Field::ItemNumber).toInt();
        const int top = store.read(Field::TopPosition).toInt();
        QList<ReminderEntry> due = dueEntries(store.read(CurrentEvents).toString(), name, gender, number, top, today);
        if (m_choice.on) {
            if (auto entry = birthdayEntry(store.read(Birthday).toString(), store.read(BirthdayExact).toBool(),
                                           store.read(BirthdayLunar).toBool(), name, gender, number, top, today,
                                           m_choice.advance))
                due.append(std::move(*entry));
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

} // namespace yw
