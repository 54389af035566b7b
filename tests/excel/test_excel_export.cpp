// Choosing people and columns for an export, building the rows and writing them.
#include "StoreFixture.h"
#include "WorkbookTools.h"

#include "excel/ExcelExport.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;
namespace ex = yw::excelexport;

namespace
{

const QString CivilServant = QStringLiteral("政府机关单位人员");
const QString Student = QStringLiteral("学生");

class ExportTest : public StoreFixture
{
protected:
    TreeStore tree{store};

    void SetUp() override { createOpen(); }

    void person(int number, const QString &name, const QString &career,
                const std::vector<std::pair<QString, QString>> &more = {})
    {
        PersonRecord r;
        r.setValue(F::项目编号, number);
        r.setValue(F::项目名称, name);
        r.setValue(F::姓名, name);
        r.setValue(F::性别, Gender::Male);
        r.setValue(QStringLiteral("职业类型"), career);
        for (const auto &[f, v] : more)
            r.setValue(f, v);
        ASSERT_TRUE(store.appendRecord(r));
    }

    static std::vector<ex::Column> ticked(const std::optional<QString> &category, const QStringList &captions)
    {
        std::vector<ex::Column> chosen;
        for (const ex::Column &c : ex::columnsFor(category))
            if (captions.contains(c.caption))
                chosen.push_back(c);
        EXPECT_EQ(chosen.size(), size_t(captions.size()));
        return chosen;
    }
};

TEST_F(ExportTest, ChildrenOfAGroupAreItsPersonsOnly)
{
    ASSERT_TRUE(tree.addRecord(1, QStringLiteral("组"), Gender::Group, 1));
    person(2, QStringLiteral("甲"), Student);
    ASSERT_TRUE(tree.addRecord(3, QStringLiteral("小组"), Gender::Group));
    person(4, QStringLiteral("乙"), QString());
    person(5, QStringLiteral("丙"), QString()); // a member of the subgroup
    ASSERT_TRUE(tree.writeChildren(1, childlist::encode({4, 3, 2, 99})));
    ASSERT_TRUE(tree.writeChildren(3, childlist::encode({5})));

    auto numbers = [](const std::vector<ex::Entry> &entries) {
        std::vector<int> n;
        for (const auto &e : entries)
            n.push_back(e.number);
        return n;
    };
    const auto children = ex::chooseEntries(store, 1, ex::Choice::Children);
    EXPECT_EQ(numbers(children), (std::vector<int>{4, 2}));
    EXPECT_EQ(children[1].careerType, Student);
    EXPECT_EQ(numbers(ex::chooseEntries(store, 2, ex::Choice::ThisPerson)), std::vector<int>{2});
    EXPECT_EQ(numbers(ex::chooseEntries(store, 3, ex::Choice::PersonAndChildren)), (std::vector<int>{3, 5}));
    EXPECT_TRUE(ex::chooseEntries(store, 2, ex::Choice::Children).empty());
    EXPECT_TRUE(ex::chooseEntries(store, 99, ex::Choice::ThisPerson).empty());

    const ex::Table table = ex::buildTable(store, children, ex::columnsFor(ex::chooseCategory(children)));
    EXPECT_EQ(table.rows.size(), 2u);
}

TEST_F(ExportTest, CategoriesAndCaptions)
{
    auto entries = [](const QStringList &types) {
        std::vector<ex::Entry> list;
        for (const QString &t : types)
            list.push_back({1, t});
        return list;
    };
    EXPECT_EQ(ex::chooseCategory(entries({Student, CivilServant})), CivilServant);
    EXPECT_EQ(ex::chooseCategory(entries({Student, QString(), CivilServant})), QString());
    EXPECT_EQ(ex::chooseCategory(entries({Student, QStringLiteral("部队")})), QStringLiteral("部队"));
    EXPECT_EQ(ex::chooseCategory(entries({QStringLiteral("工人")})), std::nullopt);
    EXPECT_EQ(ex::chooseCategory({}), std::nullopt);

    const auto position = [](const char *field) { return PersonRecord::indexOf(QString::fromUtf8(field)) + 1; };
    const struct {
        const char *field;
        const char *type;
        const char *caption;
    } captions[] = {
        {"出生日", "", "公历出生日"},
        {"出生日", "工人", "公历出生日"},
        {"单位邮编", "学生", "邮编"},
        {"单位名称", "", "单位名称"},
        {"单位名称", "学生", "学校名称"},
        {"单位名称", "打工者", "打工单位"},
        {"部门", "个体、自由职业", "业务范围"},
        {"办公室", "部队", "岗位"},
        {"同事", "部队", "同事/战友"},
        {"工作内容", "学生", "专业简介"},
        {"单位电话2", "农林牧渔业", "业务电话2"},
        {"单位电邮", "学生", "学校电邮"},
        {"单位主页", "个体、自由职业", "业务主页"},
        {"单位主页2", "学生", "学校主页2"},
        {"职业", "学生", "职业"},
        {"客服QQ", "学生", "客服QQ"},
        {"单位名称", "工人", ""},
        {"单位电话", "工人", ""},
        {"姓名", "工人", "姓名"},
    };
    for (const auto &c : captions)
        EXPECT_EQ(ex::caption(position(c.field), QString::fromUtf8(c.type)), QString::fromUtf8(c.caption))
            << c.field << " " << c.type;

    const auto columns = ex::columnsFor(Student);
    ASSERT_EQ(columns.size(), 54u);
    EXPECT_EQ(columns.front().caption, QStringLiteral("姓名"));
    EXPECT_EQ(columns.front().position, 11);
    EXPECT_EQ(columns.back().caption, QStringLiteral("职业备注"));
    EXPECT_EQ(columns.back().position, 64);
    EXPECT_TRUE(ex::columnsFor(std::nullopt).empty());
}

TEST_F(ExportTest, ValuesGoUnderTheCaptionsOfThePersonsOwnCareer)
{
    person(1, QStringLiteral("学 生"), Student,
           {{QStringLiteral("单位名称"), QStringLiteral("第一中学")},
            {QStringLiteral("单位邮编"), QStringLiteral("100001")}});
    person(2, QStringLiteral("公务员"), CivilServant,
           {{QStringLiteral("单位名称"), QStringLiteral("区政府")},
            {QStringLiteral("单位电话"), QStringLiteral("010-1")}});
    person(3, QStringLiteral("无类型"), QString(), {{QStringLiteral("单位名称"), QStringLiteral("某公司")}});
    person(1, QStringLiteral("重号"), CivilServant); // a later record with a taken number is not the one exported
    const std::vector<ex::Entry> entries = {{2, CivilServant}, {1, Student}, {42, QString()}, {3, QString()}};

    const auto category = ex::chooseCategory(entries);
    ASSERT_EQ(category, QString());
    const auto columns = ticked(category, {QStringLiteral("姓名"), QStringLiteral("单位名称"),
                                           QStringLiteral("单位电话"), QStringLiteral("邮编")});
    const ex::Table table = ex::buildTable(store, entries, columns);
    EXPECT_EQ(table.header, (QStringList{QStringLiteral("姓名"), QStringLiteral("单位名称"), QStringLiteral("邮编"),
                                         QStringLiteral("单位电话")}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0],
              (QStringList{QStringLiteral("公务员"), QStringLiteral("区政府"), QString(), QStringLiteral("010-1")}));
    // The student's "单位名称" is captioned "学校名称", which is no column.
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("学 生"), QString(), QStringLiteral("100001"), QString()}));
    EXPECT_EQ(table.rows[2], (QStringList{QStringLiteral("无类型"), QStringLiteral("某公司"), QString(), QString()}));

    // A long list is read in one pass over the store, with the same rows in the same order.
    std::vector<ex::Entry> many;
    for (int i = 0; i < 100; ++i)
        many.insert(many.end(), entries.begin(), entries.end());
    const ex::Table long_ = ex::buildTable(store, many, columns);
    ASSERT_EQ(long_.rows.size(), 300u);
    for (size_t i = 0; i < long_.rows.size(); ++i)
        ASSERT_EQ(long_.rows[i], table.rows[i % 3]) << i;

    // The same people under the civil-servant captions, as when nobody lacks a career type.
    const auto civil = ex::buildTable(store, {entries[0], entries[1]},
                                      ticked(CivilServant, {QStringLiteral("姓名"), QStringLiteral("单位名称")}));
    EXPECT_EQ(civil.rows.at(1), (QStringList{QStringLiteral("学 生"), QString()}));
    // Under the student captions the student's school is written and the civil servant's office is not.
    const auto school = ex::buildTable(store, {entries[0], entries[1]},
                                       ticked(Student, {QStringLiteral("姓名"), QStringLiteral("学校名称")}));
    EXPECT_EQ(school.rows.at(0), (QStringList{QStringLiteral("公务员"), QString()}));
    EXPECT_EQ(school.rows.at(1), (QStringList{QStringLiteral("学 生"), QStringLiteral("第一中学")}));
    EXPECT_TRUE(ex::buildTable(store, entries, {}).rows.empty());
}

// A person whose "姓名" is empty (older data, or named only in the tree) is written under the caption the tree
// shows, for a few people looked up one by one and for a long list read in one pass; a name that is there wins.
TEST_F(ExportTest, AnEmptyNameIsWrittenAsTheTreeCaption)
{
    person(1, QStringLiteral("有名"), QString());
    PersonRecord unnamed;
    unnamed.setValue(F::项目编号, 2);
    unnamed.setValue(F::项目名称, QStringLiteral("树上的名字"));
    unnamed.setValue(F::性别, Gender::Female);
    unnamed.setValue(QStringLiteral("个人电话"), QStringLiteral("13800000000"));
    ASSERT_TRUE(store.appendRecord(unnamed));
    const std::vector<ex::Entry> entries = {{1, QString()}, {2, QString()}};
    const auto columns = ticked(ex::chooseCategory(entries), {QStringLiteral("姓名"), QStringLiteral("个人电话")});
    const std::vector<QStringList> expected = {{QStringLiteral("有名"), QString()},
                                               {QStringLiteral("树上的名字"), QStringLiteral("13800000000")}};
    for (const size_t copies : {size_t(1), size_t(200)}) {
        std::vector<ex::Entry> list;
        for (size_t i = 0; i < copies; ++i)
            list.insert(list.end(), entries.begin(), entries.end());
        const ex::Table table = ex::buildTable(store, list, columns);
        ASSERT_EQ(table.rows.size(), list.size()) << copies;
        for (size_t i = 0; i < table.rows.size(); ++i)
            ASSERT_EQ(table.rows[i], expected[i % 2]) << copies << " " << i;
    }
}

TEST_F(ExportTest, TheWorkbookHasTheHeaderInRowZeroAndReportsFailures)
{
    person(1, QStringLiteral("张三"), QString(), {{QStringLiteral("个人电话"), QStringLiteral("13912345678")}});
    person(2, QStringLiteral("李四"), QString());
    const std::vector<ex::Entry> entries = {{1, QString()}, {2, QString()}};
    const auto table =
        ex::buildTable(store, entries, ticked(QString(), {QStringLiteral("姓名"), QStringLiteral("个人电话")}));

    for (BookFormat format : {BookFormat::Xls, BookFormat::Xlsx}) {
        const QString file = path(format == BookFormat::Xls ? QStringLiteral("名单.xls") : QStringLiteral("名单.xlsx"));
        const ex::Outcome done = ex::writeTable(table, file, format);
        EXPECT_TRUE(done.ok);
        EXPECT_EQ(done.message, QStringLiteral("导出完毕。"));
        QString error;
        const QJsonArray sheets = readWith(python(XlrdDump, {file}), &error);
        ASSERT_EQ(sheets.size(), 1) << error.toStdString();
        const CellMap cells = cellsOf(sheets.at(0).toObject());
        const CellMap expected = {{{0, 0}, QStringLiteral("姓名")},
                                  {{0, 1}, QStringLiteral("个人电话")},
                                  {{1, 0}, QStringLiteral("张三")},
                                  {{1, 1}, QStringLiteral("13912345678")},
                                  {{2, 0}, QStringLiteral("李四")}};
        EXPECT_EQ(cells, expected);

        const ex::Outcome failed = ex::writeTable(table, path(QStringLiteral("无此文件夹/名单.xls")), format);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.startsWith(QStringLiteral("导出失败："))) << failed.message.toStdString();
        EXPECT_TRUE(failed.message.contains(QStringLiteral("无此文件夹"))) << failed.message.toStdString();
    }

    // More people than an .xls sheet holds: refused before anything is written, pointing to .xlsx.
    ex::Table big{{QStringLiteral("姓名")}, std::vector<QStringList>(65536, QStringList{QStringLiteral("某")})};
    const ex::Outcome tooMany = ex::writeTable(big, path(QStringLiteral("大.xls")), BookFormat::Xls);
    EXPECT_FALSE(tooMany.ok);
    EXPECT_TRUE(tooMany.message.contains(QStringLiteral("xlsx"))) << tooMany.message.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("大.xls"))));
}

} // namespace
