// The entries of the one-person sheet (presence, data state, labels, computed birthday values) and the builders of
// the data sheet and the picture sheet: rows, merged rectangles and the portrait column.
#include "support/QtPrinters.h"

#include "print/PrintEntries.h"
#include "print/PrintSheet.h"

#include <gtest/gtest.h>

using namespace yw;
using namespace yw::printsheet;
using Merge = PrintSheet::Merge;

namespace
{

const QDate Today(2024, 5, 20);

QStringList labelsOf(const QList<PrintFieldEntry> &entries)
{
    QStringList labels;
    for (const PrintFieldEntry &e : entries)
        labels.append(e.label);
    return labels;
}

const PrintFieldEntry *find(const QList<PrintFieldEntry> &entries, const QString &label)
{
    for (const PrintFieldEntry &e : entries)
        if (e.label == label)
            return &e;
    return nullptr;
}

// The fixed three, then one selected entry per label with the value "值" + label.
QList<PrintFieldEntry> selected(const QStringList &labels)
{
    QList<PrintFieldEntry> entries = {
        {QStringLiteral("姓名"), QStringLiteral("姓名"), FixedState, QStringLiteral("李小龙"), true},
        {QStringLiteral("性别"), QStringLiteral("性别"), FixedState, QStringLiteral("男"), true},
        {QStringLiteral("头像"), QStringLiteral("头像"), FixedState, QString(), true}};
    for (const QString &label : labels)
        entries.append({label, label, HasDataState, QStringLiteral("值") + label, true});
    return entries;
}

bool hasMerge(const PrintSheet &sheet, Merge m)
{
    return sheet.merges().contains(m);
}

} // namespace

TEST(PrintEntries, OnlyANameGivesTheFixedThreeAndOneRowBesideThePortrait)
{
    const PersonFields person = {{QStringLiteral("姓名"), QStringLiteral("王芳")},
                                 {QStringLiteral("性别"), QStringLiteral("女")}};
    const QList<PrintFieldEntry> entries = fieldEntries(person, false, Today);
    EXPECT_EQ(labelsOf(entries), (QStringList{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("头像")}));
    for (const PrintFieldEntry &e : entries) {
        EXPECT_EQ(e.state, FixedState);
        EXPECT_TRUE(e.selected);
    }

    const PrintSheet sheet = buildDataSheet(entries, QByteArray("png"));
    EXPECT_EQ(sheet.rowCount(), 6);
    EXPECT_EQ(sheet.columnCount(), 5);
    EXPECT_EQ(sheet.totalWidth(), 1600);
    EXPECT_EQ(sheet.fontFamily(), QStringLiteral("宋体"));
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("姓名"));
    EXPECT_EQ(sheet.text(0, 1), QStringLiteral("王芳"));
    EXPECT_EQ(sheet.text(0, 2), QStringLiteral("性别"));
    EXPECT_EQ(sheet.text(0, 3), QStringLiteral("女"));
    EXPECT_TRUE(sheet.cell(0, 0).label);
    EXPECT_FALSE(sheet.cell(0, 1).label);
    for (int r = 1; r < 6; ++r)
        EXPECT_TRUE(sheet.text(r, 0).isEmpty()) << r;
    EXPECT_EQ(sheet.merges(), (QList<Merge>{{0, 4, 6, 1}}));
    EXPECT_TRUE(sheet.cell(0, 4).picture);
    EXPECT_EQ(sheet.cell(0, 4).pictureData, QByteArray("png"));
}

TEST(PrintEntries, BirthdayValuesFollowTheBirthday)
{
    PersonFields person = {{QStringLiteral("姓名"), QStringLiteral("王芳")}};
    // No birthday: with "只显示非空资料" its three computed entries go too; with all entries they show "无数据".
    EXPECT_FALSE(find(fieldEntries(person, false, Today), QStringLiteral("年龄")));
    EXPECT_FALSE(find(fieldEntries(person, false, Today), QStringLiteral("星座")));
    const QList<PrintFieldEntry> all = fieldEntries(person, true, Today);
    for (const QString &label :
         {QStringLiteral("出生日"), QStringLiteral("年龄"), QStringLiteral("生肖"), QStringLiteral("星座")}) {
        ASSERT_TRUE(find(all, label)) << label.toStdString();
        EXPECT_EQ(find(all, label)->state, NoDataState);
        EXPECT_FALSE(find(all, label)->selected);
    }
    // Every field of the list is there with all entries: fixed three, 3 + 3 birthday entries, 31, 19 and 5.
    EXPECT_EQ(all.size(), 3 + 6 + 31 + 19 + 5);

    person.insert(QStringLiteral("出生日"), QStringLiteral("1990年5月21日"));
    const QList<PrintFieldEntry> some = fieldEntries(person, false, Today);
    EXPECT_EQ(labelsOf(some).mid(3), (QStringList{QStringLiteral("出生日"), QStringLiteral("年龄"),
                                                  QStringLiteral("生肖"), QStringLiteral("星座")}));
    EXPECT_EQ(find(some, QStringLiteral("出生日"))->value, QStringLiteral("1990年5月21日"));
    EXPECT_EQ(find(some, QStringLiteral("年龄"))->value, QStringLiteral("34岁"));
    EXPECT_EQ(find(some, QStringLiteral("生肖"))->value, QStringLiteral("马"));
    EXPECT_EQ(find(some, QStringLiteral("星座"))->value, QStringLiteral("双子座"));
    EXPECT_EQ(find(some, QStringLiteral("年龄"))->state, HasDataState);

    person.insert(QStringLiteral("显示农历"), true);
    EXPECT_TRUE(find(fieldEntries(person, false, Today), QStringLiteral("出生日"))->value.startsWith(u"农历1990年"));
}

TEST(PrintEntries, CareerFieldsCarryTheLabelsOfTheCareerType)
{
    struct Case {
        QString type;
        QStringList labels; // of 单位名称, 单位邮编, 工作内容, 单位电话, 客服微信
    };
    const Case cases[] = {
        {QString(), {"单位名称", "邮编", "工作内容", "单位电话", "客服微信"}},
        {QStringLiteral("学生"), {"学校名称", "邮编", "专业简介", "学校电话", "客服微信"}},
        {QStringLiteral("个体、自由职业"), {"商户名称", "邮编", "工作内容", "业务电话", "客服微信"}},
        {QStringLiteral("不在列表"), {"单位名称", "邮编", "工作内容", "单位电话", "客服微信"}},
    };
    for (const Case &c : cases) {
        PersonFields person = {{QStringLiteral("职业类型"), c.type}};
        for (const char *f : {"单位名称", "单位邮编", "工作内容", "单位电话", "客服微信"})
            person.insert(QString::fromUtf8(f), QStringLiteral("x"));
        const QStringList labels = labelsOf(fieldEntries(person, false, Today)).mid(c.type.isEmpty() ? 3 : 4);
        EXPECT_EQ(labels, c.labels) << c.type.toStdString();
    }
}

// Where the selected entries land: the rows, the portrait column's extent and the value merges.
TEST(PrintSheetBuilder, RowsMergesAndThePortraitColumn)
{
    const QString memo = QStringLiteral("一般备注");
    const QString longLine = QStringLiteral("工作地址");
    const QString a = QStringLiteral("婚姻"), b = QStringLiteral("爱好"), c = QStringLiteral("特长"),
                  d = QStringLiteral("学历");
    struct Case {
        const char *name;
        QStringList labels;
        int rows;
        int portraitLast;
        QList<Merge> expected; // besides the portrait
        QList<std::tuple<int, int, QString>> texts;
    };
    const Case cases[] = {
        {"two short entries share row 1", {a, b}, 6, 5, {}, {{1, 0, a}, {1, 2, b}, {1, 3, QStringLiteral("值爱好")}}},
        {"a memo after two short entries fills rows 2 to 5",
         {a, b, memo},
         6,
         5,
         {{2, 0, 4, 1}, {2, 1, 4, 3}},
         {{2, 0, memo}, {2, 1, QStringLiteral("值一般备注")}}},
        {"a memo from row 1", {memo}, 6, 5, {{1, 0, 4, 1}, {1, 1, 4, 3}}, {{1, 0, memo}}},
        {"a memo from row 3 stretches the portrait to row 6",
         {longLine, longLine, memo},
         7,
         6,
         {{1, 1, 1, 3}, {2, 1, 1, 3}, {3, 0, 4, 1}, {3, 1, 4, 3}},
         {{3, 0, memo}}},
        {"a memo from row 4 stretches the portrait to row 7",
         {a, b, c, longLine, memo},
         8,
         7,
         {{3, 1, 1, 3}, {4, 0, 4, 1}, {4, 1, 4, 3}},
         {{2, 0, c}, {3, 0, longLine}, {4, 0, memo}}},
        {"a memo from row 5 stretches the portrait to row 8",
         {a, b, c, d, longLine, longLine, memo},
         9,
         8,
         {{3, 1, 1, 3}, {4, 1, 1, 3}, {5, 0, 4, 1}, {5, 1, 4, 3}},
         {{5, 0, memo}}},
        {"a memo from row 6 lies below the portrait and spans to column 4",
         {longLine, longLine, longLine, longLine, longLine, memo},
         10,
         5,
         {{1, 1, 1, 3}, {2, 1, 1, 3}, {3, 1, 1, 3}, {4, 1, 1, 3}, {5, 1, 1, 3}, {6, 0, 4, 1}, {6, 1, 4, 4}},
         {{6, 0, memo}}},
        {"short entries below the portrait merge columns 3 and 4",
         {longLine, longLine, longLine, longLine, longLine, a, b, c},
         8,
         5,
         {{1, 1, 1, 3}, {2, 1, 1, 3}, {3, 1, 1, 3}, {4, 1, 1, 3}, {5, 1, 1, 3}, {6, 3, 1, 2}, {7, 3, 1, 2}},
         {{6, 0, a}, {6, 2, b}, {7, 0, c}}},
        {"a long line below the portrait spans to column 4",
         {longLine, longLine, longLine, longLine, longLine, longLine},
         7,
         5,
         {{1, 1, 1, 3}, {2, 1, 1, 3}, {3, 1, 1, 3}, {4, 1, 1, 3}, {5, 1, 1, 3}, {6, 1, 1, 4}},
         {{6, 0, longLine}}},
        {"a long line after one short entry starts a new row",
         {a, longLine, b},
         6,
         5,
         {{2, 1, 1, 3}},
         {{1, 0, a}, {2, 0, longLine}, {3, 0, b}}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const PrintSheet sheet = buildDataSheet(selected(t.labels), {});
        EXPECT_EQ(sheet.rowCount(), t.rows);
        EXPECT_TRUE(hasMerge(sheet, {0, 4, t.portraitLast + 1, 1}));
        EXPECT_EQ(sheet.merges().size(), t.expected.size() + 1);
        for (const Merge &m : t.expected)
            EXPECT_TRUE(hasMerge(sheet, m)) << m.row << "," << m.column << " " << m.rows << "x" << m.columns;
        for (const auto &[row, column, text] : t.texts)
            EXPECT_EQ(sheet.text(row, column), text) << row << "," << column;
        for (int r = 0; r < sheet.rowCount(); ++r)
            EXPECT_EQ(sheet.rowHeight(r), DataRowHeight);
    }
}

TEST(PrintSheetBuilder, UnselectedEntriesAreLeftOut)
{
    QList<PrintFieldEntry> entries =
        selected({QStringLiteral("婚姻"), QStringLiteral("一般备注"), QStringLiteral("爱好")});
    entries[4].selected = false;
    const PrintSheet sheet = buildDataSheet(entries, {});
    EXPECT_EQ(sheet.text(1, 0), QStringLiteral("婚姻"));
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("爱好"));
    EXPECT_EQ(sheet.merges().size(), 1);
}

TEST(PrintSheetBuilder, PictureSheetHasOneRowPerPicture)
{
    EXPECT_EQ(buildPictureSheet({}).rowCount(), 0);
    const PrintSheet sheet = buildPictureSheet({QStringLiteral("/a/一.png"), QStringLiteral("/a/二.jpg")});
    EXPECT_EQ(sheet.columnCount(), 1);
    EXPECT_EQ(sheet.columnWidth(0), PictureColumnWidth);
    ASSERT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.rowHeight(1), PictureRowHeight);
    EXPECT_FALSE(sheet.gridLines());
    EXPECT_TRUE(sheet.cell(1, 0).picture);
    EXPECT_EQ(sheet.cell(1, 0).picturePath, QStringLiteral("/a/二.jpg"));
}
