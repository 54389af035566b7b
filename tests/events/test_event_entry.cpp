/*
 * Checks how a list of events is stored as one text, sorted by date and read back. Encoding ends a
 * field with ■ and an entry with ◎, and decoding must return equal entries, empty fields included.
 * Sorting also moves the current position, counted from 1, along with the entry it points at.
 */
#include "common/ListSeparators.h"
#include "events/EventEntry.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{

EventEntry entry(const QString &subject, const QString &date)
{
    return {subject, QStringLiteral("内容"), QStringLiteral("策略"), date, "0", "0", EventStatus::Pending, "假"};
}

TEST(EventEntry, TwoEntriesAreStoredOldestFirstWithNothingBetween)
{
    QList<EventEntry> list = {entry("甲", "2024年3月7日")};
    int current = 1;
    list.append(entry("乙", "2023年12月1日"));
    current = 2; // the added entry is the current one
    events::sortByDate(list, current);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(events::encodeList(list), QStringLiteral("乙■内容■策略■2023年12月1日■0■0■待执行■假■◎"
                                                       "甲■内容■策略■2024年3月7日■0■0■待执行■假■◎"));
}

TEST(EventEntry, EmptyFieldsKeepTheirSeparators)
{
    const EventEntry e{"会面", "", "", "2024年5月20日", "", "", "已完成", "真"};
    const QString text = events::encodeList({e});
    EXPECT_EQ(text, QStringLiteral("会面■■■2024年5月20日■■■已完成■真■◎"));
    EXPECT_EQ(events::decodeList(text), QList<EventEntry>{e});
    EXPECT_TRUE(events::encodeList({}).isEmpty());
    EXPECT_TRUE(events::decodeList({}).isEmpty());
}

TEST(EventEntry, AFieldEndingInTheEntrySeparatorReadsOneEntryPerSeparator)
{
    const QString one = events::encodeList({entry("甲", "2024年1月1日")});
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(events::decodeList(one.repeated(n)).size(), n);
    // Entries are counted by their ◎, so two bare separators make two entries.
    EXPECT_EQ(events::decodeList(QStringLiteral("◎◎")).size(), 2);
    // Reading walks characters: a Chinese character is never half of a separator.
    EXPECT_EQ(events::decodeList(QStringLiteral("田■◎")).first().subject, QStringLiteral("田"));
}

TEST(EventEntry, DateKeys)
{
    // The key is year * 10000 + month * 100 + day, so comparing numbers compares dates: 2024年3月7日
    // gives 20240307. Text not in this form gives 0.
    const std::pair<QString, qint64> cases[] = {
        {"2024年3月7日", 20240307},
        {"2024年11月25日", 20241125},
        {"2023年12月1日", 20231201},
        {"999年1月2日", 9990102},
        {"明天", 0},
        {"", 0},
        {"2024年3月", 0},
        {"2024-03-07", 0},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(events::dateKey(text), key) << text.toStdString();
}

TEST(EventEntry, TheExchangeSortFollowsTheCurrentEntry)
{
    struct Case {
        QStringList dates; // one entry per date, subjects "0", "1", ...
        int current;
        QString order; // subjects after sorting
        int currentAfter;
    };
    // In the row that gives "210", the first entry equals the second and stays, then changes
    // places with the smaller third. Entry 0 thereby lands behind its equal, and the current
    // position goes with it from 1 to 3. An empty list keeps position 0.
    const Case cases[] = {
        {{"2024年1月3日", "2024年1月1日", "2024年1月2日"}, 1, "120", 3},
        {{"2024年1月3日", "2024年1月1日", "2024年1月2日"}, 3, "120", 2},
        {{"2024年1月1日", "2024年1月1日"}, 2, "01", 2}, // equal keys stay
        // The exchange sort is not stable: equal keys may change places when a smaller key passes them.
        {{"2024年1月2日", "2024年1月2日", "2024年1月1日"}, 1, "210", 3},
        {{"2024年1月1日"}, 1, "0", 1},
        {{}, 0, "", 0},
    };
    for (const Case &c : cases) {
        QList<EventEntry> list;
        for (int i = 0; i < c.dates.size(); ++i)
            list.append(entry(QString::number(i), c.dates[i]));
        int current = c.current;
        events::sortByDate(list, current);
        QString order;
        for (const EventEntry &e : list)
            order += e.subject;
        EXPECT_EQ(order, c.order) << c.dates.join(',').toStdString();
        EXPECT_EQ(current, c.currentAfter) << c.dates.join(',').toStdString();
    }
}

TEST(EventEntry, StatusItems)
{
    // The order matters as well as the texts: the status box is addressed by index, and the page's
    // test expects 已取消 at index 2.
    EXPECT_EQ(EventStatus::items(), QStringList({"待执行", "已完成", "已取消", "已失败"}));
}

} // namespace
