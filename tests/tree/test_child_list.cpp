#include "tree/ChildList.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
} // namespace

TEST(ChildList, DecodeLittleEndianGroupsAndIgnoreTrailingBytes)
{
    EXPECT_EQ(childlist::decode(bytes({5, 0, 0, 0, 7, 0, 0, 0})), (std::vector<int>{5, 7}));
    EXPECT_EQ(childlist::decode(bytes({5, 0, 0, 0, 7, 0})), (std::vector<int>{5}));
    EXPECT_EQ(childlist::decode(bytes({0x10, 0x27, 0, 0})), (std::vector<int>{10000}));
    EXPECT_EQ(childlist::decode(bytes({0xff, 0xff, 0xff, 0xff})), (std::vector<int>{-1}));
    EXPECT_TRUE(childlist::decode(QByteArray()).empty());
    EXPECT_EQ(childlist::encode({5, 7}), bytes({5, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(childlist::count(bytes({1, 0, 0, 0, 2, 0, 0})), 1);
}

TEST(ChildList, EditsWorkOnWholeGroups)
{
    const QByteArray list = childlist::encode({3, 256, 3, 9});
    struct Case {
        const char *what;
        QByteArray result;
        std::vector<int> expected;
    } cases[] = {
        {"append", childlist::append(list, 4), {3, 256, 3, 9, 4}},
        // A torn list gets its stray bytes dropped before a number is added, so the new group stays aligned.
        {"append to torn list", childlist::append(bytes({5, 0, 0, 0, 7, 0}), 8), {5, 8}},
        {"append many", childlist::append(QByteArray(), std::vector<int>{1, 2, 3}), {1, 2, 3}},
        {"remove every group", childlist::remove(list, 3), {256, 9}},
        // 256 is 00 01 00 00: the byte pattern of 1 inside it is not at a group boundary.
        {"remove only at boundaries", childlist::remove(list, 1), {3, 256, 3, 9}},
        {"insert before", childlist::insertBefore(list, 9, 7), {3, 256, 3, 7, 9}},
        {"insert after", childlist::insertAfter(list, 256, 7), {3, 256, 7, 3, 9}},
        {"insert at position", childlist::insertAt(list, 2, 7), {3, 7, 256, 3, 9}},
        {"insert past the end appends", childlist::insertAt(list, 9, 7), {3, 256, 3, 9, 7}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(childlist::decode(c.result), c.expected) << c.what;
    EXPECT_EQ(childlist::positionOf(list, 3), 1);
    EXPECT_EQ(childlist::positionOf(list, 9), 4);
    EXPECT_EQ(childlist::positionOf(list, 1), 0);
    EXPECT_TRUE(childlist::contains(list, 256));
}
