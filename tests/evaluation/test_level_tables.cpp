#include "evaluation/LevelTables.h"

#include <gtest/gtest.h>

#include <vector>

using namespace yw;

namespace
{

TEST(LevelTables, ScalesHaveTheirFieldsSizesAndEnds)
{
    struct Case {
        Scale scale;
        QString field;
        int count;
        QString first;
        int firstWeight;
        QString last;
        int lastWeight;
    };
    const std::vector<Case> cases = {
        {Scale::Authority, "职权级别", 18, "国家级正职", 60000, "一般人员", 1},
        {Scale::Business, "商业收入", 9, "无商业收入", 1, "＞30万元/月", 10000},
        {Scale::Technical, "技术级别", 7, "超级", 10000, "无技", 1},
        {Scale::Social, "人际能量", 6, "人际领袖", 1000, "弱势者", 1},
        {Scale::Trust, "诚信级别", 5, "守信", 1, "失信", 200},
        {Scale::Help, "助人级别", 6, "有求必应", 1, "求而不助", 1000},
        {Scale::Debt, "债务级别", 9, "零负债", 0, "负债500万元以上", 6000},
        {Scale::Legal, "违法风险", 9, "无违法风险", 0, "严重刑事违法", 10000},
        {Scale::Closeness, "关系级别", 7, "亲密无间", 1, "毫无关系", 10000},
    };
    ASSERT_EQ(cases.size(), AllScales.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(LevelTables::fieldName(c.scale), c.field);
        EXPECT_EQ(LevelTables::itemCount(c.scale), c.count);
        EXPECT_EQ(LevelTables::itemTexts(c.scale).size(), c.count);
        EXPECT_EQ(LevelTables::itemText(c.scale, 1), c.first);
        EXPECT_EQ(LevelTables::weight(c.scale, 1), c.firstWeight);
        EXPECT_EQ(LevelTables::itemText(c.scale, c.count), c.last);
        EXPECT_EQ(LevelTables::weight(c.scale, c.count), c.lastWeight);
        // 0 is "not evaluated"; a level beyond the list cannot be chosen and counts the same way.
        for (int outside : {0, -1, c.count + 1}) {
            EXPECT_EQ(LevelTables::weight(c.scale, outside), 0) << outside;
            EXPECT_TRUE(LevelTables::itemText(c.scale, outside).isEmpty()) << outside;
            EXPECT_FALSE(LevelTables::isEvaluated(c.scale, outside)) << outside;
        }
    }
}

TEST(LevelTables, InnerItemsThatTheAnalysisDependsOn)
{
    struct Case {
        Scale scale;
        int level;
        QString item;
        int weight;
    };
    const std::vector<Case> cases = {
        {Scale::Authority, 5, "大型企事业单位正职", 10000},
        {Scale::Authority, 7, "厅局级正职", 3000},
        {Scale::Authority, 11, "县处级正职", 1000},
        {Scale::Authority, 17, "办事员", 50},
        {Scale::Business, 2, "＜1千元/月", 10},
        {Scale::Business, 3, "1千～3千元/月", 30},
        {Scale::Business, 4, "3千～5千元/月", 50},
        {Scale::Technical, 4, "中级", 150},
        {Scale::Social, 4, "活跃分子", 50},
        {Scale::Social, 5, "不活跃", 10},
        {Scale::Trust, 3, "不确定", 50},
        {Scale::Trust, 4, "守信差", 100},
        {Scale::Help, 4, "无助人意愿", 6},
        {Scale::Debt, 4, "负债1万～5万元", 30},
        {Scale::Debt, 7, "负债50万～100万元", 1000},
        {Scale::Legal, 3, "轻度刑事违法风险", 200},
        {Scale::Legal, 6, "轻度民事违法", 300},
        {Scale::Legal, 7, "轻度刑事违法", 600},
        {Scale::Closeness, 4, "互有来往", 5},
        {Scale::Closeness, 5, "相互熟悉", 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LevelTables::itemText(c.scale, c.level), c.item) << c.item.toStdString();
        EXPECT_EQ(LevelTables::weight(c.scale, c.level), c.weight) << c.item.toStdString();
    }
}

TEST(LevelTables, RangesUseFullWidthSigns)
{
    for (Scale s : AllScales) {
        for (const QString &item : LevelTables::itemTexts(s)) {
            for (QChar c : {QChar(u'<'), QChar(u'>'), QChar(u'~')})
                EXPECT_FALSE(item.contains(c)) << item.toStdString();
        }
    }
    const QString business = LevelTables::itemTexts(Scale::Business).join(QString());
    for (QChar c : {QChar(u'＜'), QChar(u'～'), QChar(u'＞')})
        EXPECT_TRUE(business.contains(c));
}

TEST(LevelTables, IntentionsInListOrder)
{
    EXPECT_EQ(LevelTables::intentTexts(), QStringList({"无特定方向", "权力方向", "商业方向", "技术方向", "人际交往"}));
}

} // namespace
