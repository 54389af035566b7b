#include "evaluation/LevelTables.h"

#include <span>

namespace yw
{

namespace
{

struct Item {
    const char16_t *text;
    int weight;
};

// Position v of a table is stored as v; the weights are the numbers the analysis works with.
constexpr Item Authority[] = {
    {u"国家级正职", 60000},
    {u"国家级副职", 30000},
    {u"省部级正职", 10000},
    {u"省部级副职", 5000},
    {u"大型企事业单位正职", 10000},
    {u"大型企事业单位副职", 5000},
    {u"厅局级正职", 3000},
    {u"厅局级副职", 1500},
    {u"中型企事业单位正职", 1000},
    {u"中型企事业单位副职", 500},
    {u"县处级正职", 1000},
    {u"县处级副职", 500},
    {u"乡科级正职", 300},
    {u"乡科级副职", 150},
    {u"普通企事业单位正职", 200},
    {u"普通企事业单位副职", 150},
    {u"办事员", 50},
    {u"一般人员", 1},
};

// ＜, ～ and ＞ are the full-width forms.
constexpr Item Business[] = {
    {u"无商业收入", 1},        {u"＜1千元/月", 10},        {u"1千～3千元/月", 30},
    {u"3千～5千元/月", 50},    {u"5千～1万元/月", 150},    {u"1万～3万元/月", 300},
    {u"3万～10万元/月", 1000}, {u"10万～30万元/月", 5000}, {u"＞30万元/月", 10000},
};

constexpr Item Technical[] = {
    {u"超级", 10000}, {u"特级", 1000}, {u"高级", 300}, {u"中级", 150}, {u"初级", 50}, {u"辅助", 30}, {u"无技", 1},
};

constexpr Item Social[] = {
    {u"人际领袖", 1000}, {u"人际名流", 300}, {u"网络广泛", 150}, {u"活跃分子", 50}, {u"不活跃", 10}, {u"弱势者", 1},
};

constexpr Item Trust[] = {
    {u"守信", 1}, {u"基本守信", 10}, {u"不确定", 50}, {u"守信差", 100}, {u"失信", 200},
};

constexpr Item Help[] = {
    {u"有求必应", 1}, {u"乐于助人", 2}, {u"愿意助人", 3}, {u"无助人意愿", 6}, {u"厌倦助人", 20}, {u"求而不助", 1000},
};

constexpr Item Debt[] = {
    {u"零负债", 0},
    {u"负债5千元以下", 5},
    {u"负债5千～1万元", 10},
    {u"负债1万～5万元", 30},
    {u"负债5万～10万元", 100},
    {u"负债10万～50万元", 300},
    {u"负债50万～100万元", 1000},
    {u"负债100万～500万元", 3000},
    {u"负债500万元以上", 6000},
};

constexpr Item Legal[] = {
    {u"无违法风险", 0},          {u"轻度民事违法风险", 100},  {u"轻度刑事违法风险", 200},
    {u"严重民事违法风险", 2500}, {u"严重刑事违法风险", 5000}, {u"轻度民事违法", 300},
    {u"轻度刑事违法", 600},      {u"严重民事违法", 5000},     {u"严重刑事违法", 10000},
};

constexpr Item Closeness[] = {
    {u"亲密无间", 1},  {u"亲朋好友", 2},  {u"联系密切", 3},     {u"互有来往", 5},
    {u"相互熟悉", 20}, {u"相互认识", 80}, {u"毫无关系", 10000},
};

constexpr std::span<const Item> table(Scale scale)
{
    switch (scale) {
    case Scale::Authority:
        return Authority;
    case Scale::Business:
        return Business;
    case Scale::Technical:
        return Technical;
    case Scale::Social:
        return Social;
    case Scale::Trust:
        return Trust;
    case Scale::Help:
        return Help;
    case Scale::Debt:
        return Debt;
    case Scale::Legal:
        return Legal;
    case Scale::Closeness:
        break;
    }
    return Closeness;
}

} // namespace

QString LevelTables::fieldName(Scale scale)
{
    switch (scale) {
    case Scale::Authority:
        return F::职权级别;
    case Scale::Business:
        return F::商业收入;
    case Scale::Technical:
        return F::技术级别;
    case Scale::Social:
        return F::人际能量;
    case Scale::Trust:
        return F::诚信级别;
    case Scale::Help:
        return F::助人级别;
    case Scale::Debt:
        return F::债务级别;
    case Scale::Legal:
        return F::违法风险;
    case Scale::Closeness:
        break;
    }
    return F::关系级别;
}

int LevelTables::itemCount(Scale scale)
{
    return int(table(scale).size());
}

QStringList LevelTables::itemTexts(Scale scale)
{
    QStringList texts;
    for (const Item &item : table(scale))
        texts.append(QString::fromUtf16(item.text));
    return texts;
}

QString LevelTables::itemText(Scale scale, int level)
{
    return isEvaluated(scale, level) ? QString::fromUtf16(table(scale)[size_t(level - 1)].text) : QString();
}

int LevelTables::weight(Scale scale, int level)
{
    return isEvaluated(scale, level) ? table(scale)[size_t(level - 1)].weight : 0;
}

QStringList LevelTables::intentTexts()
{
    return {QStringLiteral("无特定方向"), QStringLiteral("权力方向"), QStringLiteral("商业方向"),
            QStringLiteral("技术方向"), QStringLiteral("人际交往")};
}

} // namespace yw
