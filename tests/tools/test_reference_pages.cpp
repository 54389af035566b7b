// The built-in reference pages as the program writes them out: plain GBK without a character-set declaration,
// HTML 4.0 Transitional with tables only, the expected headings, captions and sections, and rows known to be right.
#include "platform/GbkCodec.h"
#include "tools/ReferencePages.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace yw;

namespace
{

// Two-byte GBK only: a lead byte 0x81-0xFE followed by 0x40-0xFE except 0x7F (no GB18030 four-byte sequences).
bool isPlainGbk(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        if (b < 0x80)
            continue;
        if (b == 0x80 || b == 0xFF || i + 1 >= bytes.size())
            return false;
        const auto t = uchar(bytes[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

// The cells of every table row, tags removed, "&nbsp;" read as an empty cell.
QList<QStringList> rowsOf(const QString &html)
{
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QList<QStringList> rows;
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();) {
            QString text = c.next().captured(1).remove(tag);
            cells << (text == QStringLiteral("&nbsp;") ? QString() : text);
        }
        rows << cells;
    }
    return rows;
}

// True when some row holds the expected cells side by side; each expected cell is a prefix of the real one, and an
// empty expected cell must be empty.
bool hasRow(const QList<QStringList> &rows, const QStringList &expected)
{
    for (const QStringList &cells : rows) {
        for (qsizetype start = 0; start + expected.size() <= cells.size(); ++start) {
            bool all = true;
            for (qsizetype i = 0; i < expected.size() && all; ++i) {
                const QString &actual = cells[start + i];
                all = expected[i].isEmpty() ? actual.isEmpty() : actual.startsWith(expected[i]);
            }
            if (all)
                return true;
        }
    }
    return false;
}

struct PageCase {
    int page;
    const char16_t *fileName;
    const char16_t *title;
    std::vector<const char16_t *> captions;
    int sections;
    std::vector<std::vector<const char16_t *>> knownRows; // the first is the first data row
};

QStringList texts(const std::vector<const char16_t *> &list)
{
    QStringList result;
    for (const char16_t *text : list)
        result << QString::fromUtf16(text);
    return result;
}

const std::vector<PageCase> &pageCases()
{
    static const std::vector<PageCase> cases = {
        {0,
         u"各国首都.htm",
         u"各国首都名称",
         {u"国家", u"首都名称"},
         6,
         {{u"中国China", u"北京Beijing"},
          {u"美国", u"华盛顿"},
          {u"日本Japan", u"东京Tokyo"},
          {u"俄罗斯", u"莫斯科"},
          {u"巴勒斯坦", u"耶路撒冷"}}},
        {1,
         u"国际区号.htm",
         u"国际长途区号",
         {u"国家或地区", u"区号"},
         7,
         {{u"中国", u"0086", u"香港", u"00852"},
          {u"澳门", u"00853", u"台湾", u"00886"},
          {u"美国", u"001"},
          {u"牙买加", u"001876"},
          {u"英国", u"0044"},
          {u"俄罗斯", u"007"}}},
        {2,
         u"省巿简称.htm",
         u"国内省巿简称",
         {u"省巿名", u"简称", u"首府"},
         1,
         {{u"北京市", u"京", u""},
          {u"广东省", u"粤", u"广州市"},
          {u"重庆市", u"渝", u""},
          {u"新疆维吾尔自治区", u"新", u"乌鲁木齐市"},
          {u"香港特别行政区", u"港", u""}}},
        {3,
         u"求助电话.htm",
         u"国内求助电话",
         {u"名称", u"号码"},
         1,
         {{u"中国国际长途区号", u"86", u"匪警", u"110"},
          {u"火警", u"119"},
          {u"急救中心", u"120"},
          {u"交通事故报警", u"122"},
          {u"查号台", u"114"},
          {u"铁路客户服务", u"12306"}}},
        {4,
         u"邮编区号.htm",
         u"国内邮编区号",
         {u"县巿名", u"邮编", u"区号"},
         31,
         {{u"北京市", u"100000", u"010"},
          {u"深圳市", u"518000", u"0755"},
          {u"眉山市", u"", u"028"},
          {u"资阳市", u"", u"028"},
          {u"成都市", u"610000", u"028"},
          {u"三亚市", u"572000", u"0898"}}},
    };
    return cases;
}

class ReferencePage : public testing::TestWithParam<PageCase>
{
};

TEST_P(ReferencePage, IsPlainGbkHtmlWithItsHeadingsSectionsAndKnownRows)
{
    const PageCase &c = GetParam();
    EXPECT_EQ(referencepages::fileName(c.page), QString::fromUtf16(c.fileName));

    const QByteArray bytes = referencepages::builtIn(c.page);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(isPlainGbk(bytes));
    const QString html = referencepages::decode(bytes);
    EXPECT_FALSE(html.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(GbkCodec::encode(html), bytes);
    EXPECT_FALSE(bytes.toLower().contains("charset"));
    EXPECT_FALSE(bytes.toLower().contains("<script"));
    EXPECT_TRUE(bytes.startsWith(R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">)"));

    const QString title = QString::fromUtf16(c.title);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>%1</title>").arg(title)));
    for (const QString &caption : texts(c.captions))
        EXPECT_TRUE(html.contains(QStringLiteral("<th>%1</th>").arg(caption))) << caption.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<tr bgcolor=\"#dde6f0\">")), c.sections);

    const QList<QStringList> rows = rowsOf(html);
    for (const auto &known : c.knownRows)
        EXPECT_TRUE(hasRow(rows, texts(known))) << texts(known).join(u'|').toStdString();

    // The first row under the column captions is the first known row.
    const auto captionRow = std::find_if(rows.begin(), rows.end(), [&](const QStringList &cells) {
        return cells == texts(c.captions) || cells == texts(c.captions) + texts(c.captions);
    });
    ASSERT_NE(captionRow, rows.end());
    ASSERT_NE(captionRow + 1, rows.end());
    EXPECT_TRUE(hasRow({*(captionRow + 1)}, texts(c.knownRows.front())));

    // The sources are named last, before the end of the document.
    static const QRegularExpression sourcesLast(
        QStringLiteral("数据来源：[^<]+。</font></p>\\s*</body>\\s*</html>\\s*$"));
    EXPECT_TRUE(sourcesLast.match(html).hasMatch());
}

INSTANTIATE_TEST_SUITE_P(Pages, ReferencePage, testing::ValuesIn(pageCases()),
                         [](const testing::TestParamInfo<PageCase> &info) { return std::to_string(info.param.page); });

TEST(ReferencePages, AreaCodesOpenWithThirtyOneWorkingLinksMunicipalitiesFirst)
{
    const QString html = referencepages::decode(referencepages::builtIn(4));
    static const QRegularExpression link(QStringLiteral("<a href=\"#(p\\d\\d)\">([^<]+)</a>"));
    QStringList targets, names;
    for (auto m = link.globalMatch(html); m.hasNext();) {
        const auto match = m.next();
        targets << match.captured(1);
        names << match.captured(2);
    }
    ASSERT_EQ(targets.size(), 31);
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("北京"), QStringLiteral("天津"), QStringLiteral("上海"),
                                            QStringLiteral("重庆")}));
    for (const QString &target : targets)
        EXPECT_EQ(html.count(QStringLiteral("<a name=\"%1\">").arg(target)), 1) << target.toStdString();
    // Taiwan, Hong Kong and Macao have no area codes of the mainland network.
    EXPECT_FALSE(html.contains(QStringLiteral("香港特别行政区")));
}

// Rows that were once wrong or out of date, each as it must read now, and texts no page may carry any more.
struct RowCase {
    int page;
    std::vector<const char16_t *> cells;
};

TEST(ReferencePages, CorrectedRowsReadAsCheckedAndRetiredOnesAreGone)
{
    static const std::vector<RowCase> present = {
        // Local networks merged into Shenyang's and Guiyang's area codes, with their counties.
        {4, {u"抚顺市", u"", u"024"}},
        {4, {u"抚顺县", u"", u"024"}},
        {4, {u"铁岭市", u"", u"024"}},
        {4, {u"开原市", u"", u"024"}},
        {4, {u"本溪市", u"", u"024"}},
        {4, {u"桓仁满族自治县", u"", u"024"}},
        {4, {u"遵义市", u"563000", u"0851"}},
        {4, {u"仁怀市", u"", u"0851"}},
        {4, {u"安顺市", u"", u"0851"}},
        {4, {u"紫云苗族布依族自治县", u"", u"0851"}},
        {4, {u"湘潭市", u"411100", u"0731"}},
        // Places whose network is not their prefecture's.
        {4, {u"乌苏市", u"", u"0992"}},
        {4, {u"独山子区", u"", u"0992"}},
        {4, {u"沙湾市", u"", u"0993"}},
        {4, {u"公主岭市", u"", u"0434"}},
        // Divisions created or renamed since the end of 2020, under their current names.
        {4, {u"临平区", u"", u"0571"}},
        {4, {u"钱塘区", u"", u"0571"}},
        {4, {u"会理市", u"", u"0834"}},
        {4, {u"横州市", u"", u"0771"}},
        {4, {u"白杨市", u"", u""}},
        {3, {u"中国邮政客服", u"11185"}},
        {3, {u"邮政速递物流(EMS)", u"11183"}},
        {2, {u"内蒙古自治区", u"内蒙古", u"呼和浩特市"}},
        {0, {u"巴勒斯坦Palestine", u"耶路撒冷Jerusalem（宣布的首都）、拉姆安拉Ramallah（政府所在地）"}},
        {0, {u"斯威士兰Eswatini", u"姆巴巴内Mbabane（行政首都）、洛班巴Lobamba（王室和立法首都）"}},
        {0, {u"玻利维亚Bolivia", u"苏克雷Sucre（宪法首都）、拉巴斯La Paz（政府所在地）"}},
        {0,
         {u"斯里兰卡Sri Lanka",
          u"科伦坡Colombo（行政和司法首都）、斯里贾亚瓦德纳普拉科特Sri Jayewardenepura Kotte（立法首都）"}},
        {1, {u"科索沃", u"00383"}},
        {1, {u"库拉索", u"00599"}},
    };
    static const std::vector<RowCase> absent = {
        {4, {u"下城区"}},
        {4, {u"江干区"}},
        {4, {u"沙湾县"}},
        {4, {u"会理县"}},
        {3, {u"邮政业消费者申诉", u"12305"}},
        {3, {u"旅游投诉", u"12301"}},
        {3, {u"文化市场举报", u"12318"}},
        {3, {u"生态环境举报", u"12369"}},
    };
    QList<QList<QStringList>> rows;
    for (int page = 0; page < referencepages::Count; ++page)
        rows << rowsOf(referencepages::decode(referencepages::builtIn(page)));
    for (const RowCase &c : present)
        EXPECT_TRUE(hasRow(rows[c.page], texts(c.cells))) << c.page << ": " << texts(c.cells).join(u'|').toStdString();
    for (const RowCase &c : absent)
        EXPECT_FALSE(hasRow(rows[c.page], texts(c.cells))) << c.page << ": " << texts(c.cells).join(u'|').toStdString();

    // Codes that now belong to no network of their own appear nowhere on the area-code page.
    const QString areas = referencepages::decode(referencepages::builtIn(4));
    for (const char *retired : {"0410", "0413", "0414", "0852", "0853"})
        EXPECT_FALSE(areas.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(retired)))) << retired;
}

// Every source a page names carries the date of its data, so that no page reads as newer than its inputs.
TEST(ReferencePages, EverySourceNamesTheDateOfItsData)
{
    static const QRegularExpression sources(QStringLiteral("数据来源：([^<]+)。</font>"));
    static const QRegularExpression date(QStringLiteral("\\d{4}-\\d{2}"));
    for (int page = 0; page < referencepages::Count; ++page) {
        const auto match = sources.match(referencepages::decode(referencepages::builtIn(page)));
        ASSERT_TRUE(match.hasMatch()) << page;
        for (const QString &source : match.captured(1).split(u'；'))
            EXPECT_TRUE(date.match(source).hasMatch()) << page << ": " << source.toStdString();
    }
}

// The area-code page says how many of its cells are empty and why; the figures it gives are the table's own.
TEST(ReferencePages, AreaCodePageCountsItsEmptyCellsRightly)
{
    const QString html = referencepages::decode(referencepages::builtIn(4));
    static const QRegularExpression note(QStringLiteral("邮编一栏有 (\\d+) 处空白.*区号一栏有 (\\d+) 处空白"));
    const auto match = note.match(html);
    ASSERT_TRUE(match.hasMatch());
    int emptyPostcodes = 0, emptyAreaCodes = 0, rows = 0;
    for (const QStringList &cells : rowsOf(html)) {
        if (cells.size() != 3 ||
            cells == QStringList{QStringLiteral("县巿名"), QStringLiteral("邮编"), QStringLiteral("区号")})
            continue;
        ++rows;
        emptyPostcodes += cells[1].isEmpty();
        emptyAreaCodes += cells[2].isEmpty();
    }
    EXPECT_GT(rows, 3000);
    EXPECT_EQ(match.captured(1).toInt(), emptyPostcodes);
    EXPECT_EQ(match.captured(2).toInt(), emptyAreaCodes);
}

TEST(ReferencePages, UnknownIndexHasNoPage)
{
    EXPECT_TRUE(referencepages::fileName(5).isEmpty());
    EXPECT_TRUE(referencepages::builtIn(-1).isEmpty());
}

} // namespace
