#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace yw
{

// The four texts of the status combo boxes, in item order. Only "待执行" has a meaning elsewhere: only current
// events with this status can remind.
namespace EventStatus
{
inline const QString Pending = QStringLiteral("待执行");
inline const QString Done = QStringLiteral("已完成");
inline const QString Cancelled = QStringLiteral("已取消");
inline const QString Failed = QStringLiteral("已失败");
QStringList items();
} // namespace EventStatus

// One event of a person's current or history list: eight texts in storage order.
struct EventEntry {
    static constexpr int FieldCount = 8;

    QString subject;     // "事务主题", never empty when made by the page
    QString content;     // "主要内容"
    QString strategy;    // "策略方法"
    QString setDate;     // "设定时间", written as 2024年3月7日
    QString advance;     // "提前提醒(天)": whole days, as typed
    QString overdue;     // "延误提醒(天)": whole days, as typed
    QString status;      // "执行状况": one of EventStatus
    QString anniversary; // "设为纪念日": "真" or "假"

    bool isAnniversary() const { return anniversary == QStringLiteral("真"); }

    QStringList fields() const;
    // Missing fields are empty, extra ones ignored.
    static EventEntry fromFields(const QStringList &fields);

    bool operator==(const EventEntry &other) const = default;
};

namespace events
{

// The memo text of fields "当前事务" and "历史事务": each entry's fields followed by "■", the entry closed by "◎".
QString encodeList(const QList<EventEntry> &list);
QList<EventEntry> decodeList(const QString &text);

// The order key of a set date: the text cut at "年", "月" and "日", the year as it is and month and day on two
// digits, read as one number (2024年3月7日 gives 20240307). A text not of that form gives 0.
qint64 dateKey(const QString &setDate);

// The exchange sort by set date: for each position i, for each later position j, entries i and j swap when key(j)
// is less than key(i). It fixes the order of entries with equal keys. `current` (1-based, 0 for none) follows its
// entry through every swap.
void sortByDate(QList<EventEntry> &list, int &current);

} // namespace events

} // namespace yw
