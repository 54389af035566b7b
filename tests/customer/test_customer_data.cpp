#include "common/ListSeparators.h"
#include "customer/CustomerData.h"

#include <gtest/gtest.h>

using namespace yw;
using namespace yw::customer;

namespace
{

TEST(CustomerCategories, TickingAndClearing)
{
    // 潜在供货方, 需求方 ticked, then 潜在供货方 cleared.
    QString text;
    text = tickCategory(text, u'5');
    text = tickCategory(text, u'0');
    text = tickCategory(text, u'5'); // already there
    EXPECT_EQ(text, "50");
    EXPECT_EQ(clearCategory(text, u'5'), "0");
    // A digit stored twice checks its box, and clearing removes every occurrence.
    EXPECT_TRUE(hasCategory("3513", u'3'));
    EXPECT_EQ(clearCategory("3513", u'3'), "51");
}

TEST(CustomerCategories, StoredTextIsNormalized)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("１３"), "13"}, // full-width one and three: 潜在需求方, 潜在经销方
        {QStringLiteral(" 2 　4"), "24"},
        {"", ""},
    };
    for (const auto &[stored, normal] : cases)
        EXPECT_EQ(normalizedCategories(stored), normal) << stored.toStdString();
    const QString text = normalizedCategories(QStringLiteral("１３"));
    for (const Category &c : categories())
        EXPECT_EQ(hasCategory(text, c.digit), c.caption == "潜在需求方" || c.caption == "潜在经销方")
            << c.caption.toStdString();
}

TEST(CustomerEvaluation, LenientReadingAndEightValuesWritten)
{
    struct Case {
        QString stored;
        Evaluation values;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"50■60■", {50, 60, 0, 0, 0, 0, 0, 0}},
        {" 5 0■x■70.6■-3■250■■1■2■3■4■", {50, 0, 71, 0, 100, 0, 1, 2}},
        {"1■2■3■4■5■6■7■8■", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readEvaluation(c.stored), c.values) << c.stored.toStdString();
    EXPECT_EQ(writeEvaluation(readEvaluation("50■60■")), "50■60■0■0■0■0■0■0■");
    EXPECT_EQ(writeEvaluation({}), "0■0■0■0■0■0■0■0■");
}

TEST(CustomerEvaluation, TypedValuesStayInRange)
{
    const std::pair<QString, QString> cases[] = {
        {"150", "100"}, {"-5", "0"}, {"100", "100"}, {"0", "0"}, {"42", "42"}, {"-", "-"}, {"", ""}, {"abc", "abc"},
    };
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(clampTyped(typed), shown) << typed.toStdString();
    EXPECT_EQ(readValue("abc"), 0);
    EXPECT_EQ(readValue(" 77 "), 77);
}

TEST(EvaluationChart, ClicksChooseBarsAndValues)
{
    const ChartGeometry g(466); // d = 50: slots 36..86, 86..136, ...
    struct Case {
        double x, y;
        int bar;
    };
    const Case cases[] = {
        {37, 50, 1}, {36, 50, 0},  {85.9, 50, 1}, {86, 50, 0}, // the boundary between slots 1 and 2
        {87, 50, 2}, {150, 16, 3}, {435, 50, 8},  {436, 50, 0}, {150, 11, 0}, {150, 12, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(g.barAt(c.x, c.y), c.bar) << c.x << "," << c.y;
    EXPECT_EQ(ChartGeometry::valueAt(16), 100);
    EXPECT_EQ(ChartGeometry::valueAt(85), 50);
    EXPECT_EQ(ChartGeometry::valueAt(154), 0);
    EXPECT_EQ(ChartGeometry::valueAt(170), 0); // below the zero line
    EXPECT_EQ(ChartGeometry::valueAt(5), 100);
    EXPECT_TRUE(g.isSwatch(443, 12));
    EXPECT_TRUE(g.isSwatch(450, 22));
    EXPECT_FALSE(g.isSwatch(451, 15));
    EXPECT_FALSE(g.isSwatch(445, 23));
}

ProductEntry product(const QString &name)
{
    return {"P1", name, "大", "个", "10", "8", QStringLiteral("⊙/图片/a.png"), "好用"};
}

TEST(Products, RoundTripsAndEmptyFieldsKeepSeparators)
{
    const QList<ProductEntry> list = {product("甲"), {"", "乙", "", "", "", "", "", ""}};
    const QString text = encodeProducts(list);
    EXPECT_EQ(text, QStringLiteral("P1■甲■大■个■10■8■⊙/图片/a.png■好用■◎■乙■■■■■■■◎"));
    EXPECT_EQ(decodeProducts(text), list);
    EXPECT_TRUE(encodeProducts({}).isEmpty());
    EXPECT_TRUE(decodeProducts({}).isEmpty());
    EXPECT_EQ(product("甲").row(), (QStringList{"P1", "甲", "大", "个", "8", "10"})); // cost before price
    // Trailing spaces go, leading ones stay.
    EXPECT_EQ(decodeProducts(encodeProducts({{" a  ", "", "", "", "", "", "", ""}})).first().number, " a");
}

TEST(Products, SeparatorsInTextsNeverChangeTheShapeOfTheList)
{
    const QString dirty = QStringLiteral("a■b◎c◇d□e⊙f");
    for (int field = 0; field < ProductEntry::FieldCount; ++field) {
        QStringList fields = product("甲").fields();
        fields[field] = dirty;
        const QList<ProductEntry> read =
            decodeProducts(encodeProducts({ProductEntry::fromFields(fields), product("乙")}));
        ASSERT_EQ(read.size(), 2) << field;
        EXPECT_EQ(read.at(0).fields().at(field), "abcdef") << field;
        EXPECT_EQ(read.at(1), product("乙"));
    }
}

OrderEntry order(const QString &title, const QString &date, const QString &goods = {})
{
    return {"D1", title, date, "我", "他", "100", "50", goods};
}

TEST(Orders, GoodsLinesNestInsideOrders)
{
    const OrderLine line{"G1", "螺丝", "M3", "盒", "5", "", "50"};
    EXPECT_EQ(encodeLines({line}), QStringLiteral("G1◇螺丝◇M3◇盒◇5◇◇50◇□")); // empty quantity
    EXPECT_TRUE(encodeLines({}).isEmpty());
    EXPECT_TRUE(decodeLines({}).isEmpty());
    const QList<OrderLine> lines = {line, {"G2", "", "", "", "", "1", ""}};
    EXPECT_EQ(decodeLines(encodeLines(lines)), lines);

    // An order without goods lines: the seventh field's "■" directly followed by "■◎".
    EXPECT_EQ(encodeOrders({order("甲", "2024年5月1日")}), QStringLiteral("D1■甲■2024年5月1日■我■他■100■50■■◎"));
    const QList<OrderEntry> list = {order("甲", "2024年5月1日", encodeLines(lines)), order("乙", "")};
    const QList<OrderEntry> read = decodeOrders(encodeOrders(list));
    EXPECT_EQ(read, list);
    EXPECT_EQ(decodeLines(read.first().goods), lines);
    EXPECT_EQ(read.first().row().size(), 7);
}

TEST(Orders, SeparatorsInTextsAreCleaned)
{
    const QString dirty = QStringLiteral(" a■b◎c◇d□e⊙f ");
    const OrderLine dirtyLine{dirty, "x", "", "", "", "", ""};
    EXPECT_EQ(decodeLines(encodeLines({dirtyLine, dirtyLine})).size(), 2);
    EXPECT_EQ(decodeLines(encodeLines({dirtyLine})).first().number, "abcdef");
    for (int field = 0; field < 7; ++field) {
        QStringList fields = order("甲", "2024年5月1日").fields();
        fields[field] = dirty;
        const QList<OrderEntry> read = decodeOrders(encodeOrders({OrderEntry::fromFields(fields), order("乙", "")}));
        ASSERT_EQ(read.size(), 2) << field;
        EXPECT_EQ(read.at(0).fields().at(field), "abcdef") << field;
    }
    // A goods text holding the order's own separators is rebuilt from its lines.
    OrderEntry broken = order("甲", "");
    broken.goods = QStringLiteral("G1◇a■b◇□");
    const QList<OrderEntry> read = decodeOrders(encodeOrders({broken}));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(decodeLines(read.first().goods).first().name, "ab");
}

TEST(Orders, TheAllPairsSortTracksThePosition)
{
    struct Case {
        QStringList dates; // titles are "0", "1", ...
        OrderList kind;
        int tracked;
        QString order;
        int trackedAfter;
    };
    const QStringList three = {"2024年5月1日", "2023年1月2日", "2024年1月1日"};
    const Case cases[] = {
        {three, OrderList::Open, 3, "120", 2},
        {three, OrderList::Closed, 3, "021", 2},
        {three, OrderList::Open, 1, "120", 3},
        {three, OrderList::Closed, 2, "021", 3},
        // Equal dates: the added order (last) lands where the swaps take it and the position follows it.
        {{"2024年1月1日", "2024年1月1日"}, OrderList::Open, 2, "01", 2},
        {{"2024年1月1日", "2023年1月1日", "2024年1月1日"}, OrderList::Open, 3, "102", 3},
        {{"2024年1月1日", "2025年1月1日", "2024年1月1日"}, OrderList::Closed, 3, "102", 3},
        {{"2024年1月1日"}, OrderList::Closed, 1, "0", 1},
        {{}, OrderList::Open, 0, "", 0},
    };
    for (const Case &c : cases) {
        QList<OrderEntry> list;
        for (int i = 0; i < c.dates.size(); ++i)
            list.append(order(QString::number(i), c.dates.at(i)));
        int tracked = c.tracked;
        sortOrders(list, c.kind, tracked);
        QString titles;
        for (const OrderEntry &o : list)
            titles += o.title;
        EXPECT_EQ(titles, c.order) << c.dates.join(',').toStdString();
        EXPECT_EQ(tracked, c.trackedAfter) << c.dates.join(',').toStdString();
        if (tracked > 0) {
            EXPECT_EQ(list.at(tracked - 1).title, QString::number(c.tracked - 1));
        }
    }
}

TEST(CustomerLists, ColumnWidthsAndHeights)
{
    EXPECT_EQ(productColumnWidths(759), (QList<int>{26, 70, 165, 110, 70, 70, 70}));
    EXPECT_EQ(productColumnWidths(760), (QList<int>{32, 76, 171, 116, 76, 76, 76}));
    EXPECT_EQ(orderColumnWidths(700), (QList<int>{26, 80, 165, 100, 80, 80, 80, 80}));
    EXPECT_EQ(orderColumnWidths(760), (QList<int>{32, 76, 171, 116, 76, 76, 76, 76}));
    EXPECT_EQ(goodsColumnWidths(1500), (QList<int>{46, 169, 264, 209, 169, 169, 169, 169}));
    EXPECT_EQ(orderListHeight(700), 203);
    EXPECT_EQ(orderListHeight(701), 203);
    EXPECT_EQ(orderListHeight(100), 0);
}

} // namespace
