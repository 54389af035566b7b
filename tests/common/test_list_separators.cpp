#include "common/EntryList.h"
#include "common/ListSeparators.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{

TEST(ListSeparators, TheFiveSeparatorsAreFoundAndRemoved)
{
    EXPECT_EQ(listsep::all(), QStringLiteral("■◎◇□⊙"));
    for (QChar c : listsep::all())
        EXPECT_TRUE(listsep::isSeparator(c));
    // Look-alikes stay: black small square, white circle, bullseye's neighbours.
    for (QChar c : QStringLiteral("▪○◆◉●口"))
        EXPECT_FALSE(listsep::isSeparator(c)) << QString(c).toStdString();
    EXPECT_FALSE(listsep::containsSeparator(QStringLiteral("拜访客户")));
    EXPECT_TRUE(listsep::containsSeparator(QStringLiteral("甲◎乙")));
    EXPECT_EQ(listsep::removeSeparators(QStringLiteral("■甲◎乙◇丙□丁⊙")), QStringLiteral("甲乙丙丁"));
    EXPECT_EQ(listsep::removeSeparators(QString()), QString());
}

TEST(EntryList, EncodesFieldByFieldAndReadsBack)
{
    const QList<QStringList> entries = {{"a", "", "c"}, {"", "", ""}, {"甲", "乙", "丙"}};
    const QString text = entrylist::encode(entries, listsep::Field, listsep::Entry);
    EXPECT_EQ(text, QStringLiteral("a■■c■◎■■■◎甲■乙■丙■◎"));
    EXPECT_EQ(entrylist::decode(text, 3, listsep::Field, listsep::Entry), entries);
    EXPECT_TRUE(entrylist::encode({}, listsep::Field, listsep::Entry).isEmpty());
}

TEST(EntryList, ReadingRules)
{
    struct Case {
        QString text;
        QList<QStringList> entries;
    };
    const Case cases[] = {
        {"", {}},
        {"◎", {{"", ""}}},
        {"◎◎◎", {{"", ""}, {"", ""}, {"", ""}}},
        {"a■b■◎c■d■◎", {{"a", "b"}, {"c", "d"}}},
        // A last piece without its closing separator is an entry; missing fields are empty.
        {"a■b■◎c", {{"a", "b"}, {"c", ""}}},
        // Fields beyond the count are ignored.
        {"a■b■x■y■◎", {{"a", "b"}}},
        // Goods lines use their own pair; the order separators inside are plain text to them.
        {"1◇甲◇□", {{"1", "甲"}}},
    };
    for (const Case &c : cases) {
        const bool goods = c.text.contains(listsep::LineEnd);
        const QList<QStringList> read = goods ? entrylist::decode(c.text, 2, listsep::LineField, listsep::LineEnd)
                                              : entrylist::decode(c.text, 2, listsep::Field, listsep::Entry);
        EXPECT_EQ(read, c.entries) << c.text.toStdString();
    }
}

} // namespace
