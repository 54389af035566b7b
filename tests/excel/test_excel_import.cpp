// Reading people from a workbook and adding them to the store.
#include "StoreFixture.h"
#include "TableBook.h"
#include "WorkbookTools.h"

#include "excel/ExcelImport.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;
using Status = excelimport::ImportSheet::Status;

namespace
{

// A fixed current date keeps the age tests independent of the day they run: 30 years before it is
// 20 May 1994.
const QDate Today(2024, 5, 20);

// Builds one table row from UTF-8 literals. An empty literal still takes its place as an empty
// cell, so the cells after it keep their column numbers.
QStringList row(std::initializer_list<const char *> cells)
{
    QStringList r;
    for (const char *c : cells)
        r.append(QString::fromUtf8(c));
    return r;
}

// The nesting is sheets, then rows, then cells. The book lives only for this call, and the tests
// use the returned ImportSheet after it is gone.
excelimport::ImportSheet read(std::vector<std::vector<QStringList>> sheets)
{
    TableBook book(std::move(sheets));
    return excelimport::readSheet(&book, Today);
}

QString field(const excelimport::ImportRow &r, const char *name)
{
    for (const auto &[f, text] : r.fields)
        if (f == QString::fromUtf8(name))
            return text;
    return QStringLiteral("<none>");
}

QStringList names(const excelimport::ImportSheet &sheet)
{
    QStringList list;
    for (const auto &r : sheet.rows)
        list.append(r.name);
    return list;
}

TEST(ImportRules, HeadersCareersAndGenders)
{
    // An empty target means the header maps to nothing. The comparison is exact: "姓名 " with a
    // trailing space and "EMAIL" in capitals both fail, so readSheet has to take the spaces out of
    // a header before it is looked up.
    const struct {
        const char *header;
        const char *target;
    } headers[] = {
        {"姓名", "姓名"},
        {"客户姓名", "姓名"},
        {"手机", "个人电话"},
        {"手机号码2", "个人电话2"},
        {"E-mail", "个人电邮"},
        {"备用邮箱", "个人电邮2"},
        {"岁", "年龄"},
        {"身份证号码", "身份证"},
        {"出生年月日", "出生日"},
        {"学校名称", "单位名称"},
        {"届/系", "部门"},
        {"车间主任", "领导"},
        {"学校主页2", "单位主页2"},
        {"序号", ""},
        {"姓名 ", ""},
        {"EMAIL", ""},
    };
    for (const auto &h : headers)
        EXPECT_EQ(excelimport::targetOfHeader(QString::fromUtf8(h.header)), QString::fromUtf8(h.target)) << h.header;

    // Several everyday words fold into one stored career type, and a stored type such as "学生" maps
    // to itself. A word outside the table gives an empty string, not the original text.
    const struct {
        const char *text;
        const char *stored;
    } careers[] = {
        {"教师", "企业事业单位人员"},
        {"城管", "政府机关单位人员"},
        {"渔民", "农林牧渔业"},
        {"商人", "个体、自由职业"},
        {"临时工", "打工者"},
        {"军人", "部队"},
        {"小学生", "学生"},
        {"学生", "学生"},
        {"工人", ""},
        {"", ""},
    };
    for (const auto &c : careers)
        EXPECT_EQ(excelimport::normalisedCareerType(QString::fromUtf8(c.text)), QString::fromUtf8(c.stored)) << c.text;

    // Whole words are matched, not first characters: "男士" begins with "男" and still counts as
    // unknown. An empty cell also gives "未知", never an empty gender.
    const struct {
        const char *text;
        const char *gender;
    } genders[] = {{"男", "男"},  {"男性", "男"}, {"女", "女"},    {"女性", "女"},
                   {"M", "未知"}, {"", "未知"},   {"男士", "未知"}};
    for (const auto &g : genders)
        EXPECT_EQ(excelimport::normalisedGender(QString::fromUtf8(g.text)), QString::fromUtf8(g.gender)) << g.text;
}

TEST(ImportRules, BirthdaySources)
{
    // An empty QDate marks text that must be refused. Two entries carry a time directly behind the
    // day, as remains once spaces are removed: "1990-03-0710:30:00" must be read as day 07
    // followed by 10:30:00. Mixed separators, a missing day and 30 February give no date.
    const struct {
        const char *text;
        QDate date;
    } dates[] = {
        {"1990年3月7日", {1990, 3, 7}},
        {"1990-3-7", {1990, 3, 7}},
        {"1990/03/07", {1990, 3, 7}},
        {"1990.3.7", {1990, 3, 7}},
        {"19900307", {1990, 3, 7}},
        {"1990-03-0710:30:00", {1990, 3, 7}},
        {"1990年3月7日8:05", {1990, 3, 7}},
        {"1990-02-30", {}},
        {"1990-3", {}},
        {"三月七日", {}},
        {"", {}},
        {"1990-3/7", {}},
    };
    for (const auto &d : dates)
        EXPECT_EQ(excelimport::parseDate(QString::fromUtf8(d.text)), d.date) << d.text;

    // The birthday is in characters 7 to 14: 110101, then 19900307, then 123X. The final letter
    // does not matter to the date.
    EXPECT_EQ(excelimport::birthdayOfIdNumber(QStringLiteral("11010119900307123X"), Today), QDate(1990, 3, 7));
    // The length is right, but characters 7 to 14 read 19900230, which is no calendar date.
    EXPECT_EQ(excelimport::birthdayOfIdNumber(QStringLiteral("110101199002301234"), Today), QDate());
    EXPECT_EQ(excelimport::birthdayOfIdNumber(QStringLiteral("110101"), Today), QDate());
    // An old 15-digit number would name the year 9003.
    EXPECT_EQ(excelimport::birthdayOfIdNumber(QStringLiteral("110101900307123"), Today), QDate());
    // An ID number stored as a number has lost its digits.
    EXPECT_EQ(excelimport::birthdayOfIdNumber(QStringLiteral("1.10101199003071e+17"), Today), QDate());

    // The whole years are taken off Today, so month and day stay 20 May. The unit after the number
    // is ignored, and a fraction is cut, not rounded: 30.9 counts as 30.
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("30岁"), Today), QDate(1994, 5, 20));
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("30"), Today), QDate(1994, 5, 20));
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("30.9"), Today), QDate(1994, 5, 20));
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("30周岁"), Today), QDate(1994, 5, 20));
    // Without a number no birthday results (not today's date).
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral(""), Today), QDate());
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("岁"), Today), QDate());
    EXPECT_EQ(excelimport::birthdayOfAge(QStringLiteral("不详"), Today), QDate());
}

TEST(ImportSheet, ColumnsAreRecognisedBySpaceFreeHeaders)
{
    // The cells hold both ordinary and full-width spaces, in the name header, the names, an
    // address and a phone number. All of them must disappear, and the marks ■ and ◎ must go from
    // the note.
    const auto sheet = read({{
        row({"序号", "姓 名", "手机", "性别", "住址", "职业类型", "备注"}),
        row({"1", "张 三", "13912345678", "男性", "北京市 海淀区　中关村", "教师", "■欠款◎两千"}),
        row({"2", "　李四", "", "女", "", "工人", ""}),
        row({"3", "王五", "139 1234 5678", "未知者", "", "", ""}),
    }});
    ASSERT_EQ(sheet.status, Status::Ready);
    // This has to be an ASSERT: the lines below index rows 0 to 2, which would be undefined
    // behaviour on a shorter list.
    ASSERT_EQ(sheet.rows.size(), 3u);
    const auto &zhang = sheet.rows[0];
    EXPECT_EQ(zhang.name, QStringLiteral("张三"));
    EXPECT_EQ(zhang.gender, QStringLiteral("男"));
    EXPECT_EQ(field(zhang, "个人电话"), QStringLiteral("13912345678"));
    EXPECT_EQ(field(zhang, "居住地址"), QStringLiteral("北京市海淀区中关村"));
    EXPECT_EQ(field(zhang, "职业类型"), QStringLiteral("企业事业单位人员"));
    EXPECT_EQ(field(zhang, "一般备注"), QStringLiteral("欠款两千"));
    // The serial number column has no target, so it leaves no field at all, unlike a mapped column
    // with an empty cell.
    EXPECT_EQ(field(zhang, "序号"), QStringLiteral("<none>"));
    // The sheet has no birthday, ID number or age column, so nothing can supply a date.
    EXPECT_TRUE(zhang.birthday.isEmpty());
    EXPECT_EQ(sheet.rows[1].name, QStringLiteral("李四"));
    EXPECT_EQ(sheet.rows[1].gender, QStringLiteral("女"));
    // Mapped fields are written even when empty; a career outside the table is stored empty.
    EXPECT_EQ(field(sheet.rows[1], "个人电话"), QString());
    EXPECT_EQ(field(sheet.rows[1], "职业类型"), QString());
    // "未知者" is not one of the recognised gender words and falls back to unknown, as any such text
    // does.
    EXPECT_EQ(sheet.rows[2].gender, QStringLiteral("未知"));
    EXPECT_EQ(field(sheet.rows[2], "个人电话"), QStringLiteral("13912345678"));
}

TEST(ImportSheet, FiveEmptyCellsEndTheHeaderAndTheList)
{
    // Rows 1 to 3, five empty rows, a name in row 9: only the first three are read. A row without a name between
    // named ones is skipped.
    auto sheet = read({{row({"姓名"}), row({"甲"}), row({"乙"}), row({"丙"}), row({""}), row({""}), row({""}),
                        row({""}), row({""}), row({"丁"})}});
    EXPECT_EQ(names(sheet), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    // Four nameless rows stand between the two names, one fewer than the five that end the list.
    // The cell with a single space counts as empty too.
    sheet = read({{row({"姓名"}), row({"甲"}), row({""}), row({" "}), row({""}), row({""}), row({"乙"})}});
    EXPECT_EQ(names(sheet), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));

    // The name header after five empty header cells is not found; after four it is.
    EXPECT_EQ(read({{row({"序号", "", "", "", "", "", "姓名"}), row({"1", "", "", "", "", "", "甲"})}}).status,
              Status::NoNameHeader);
    sheet = read({{row({"序号", "", "", "", "", "姓名"}), row({"1", "", "", "", "", "甲"})}});
    EXPECT_EQ(names(sheet), QStringList{QStringLiteral("甲")});
    // Columns after five empty header cells are not mapped either.
    sheet = read({{row({"姓名", "", "", "", "", "", "手机"}), row({"甲", "", "", "", "", "", "123"})}});
    // The marker, not an empty string, is expected here: the phone column was never mapped,
    // although its cell holds 123.
    EXPECT_EQ(field(sheet.rows.at(0), "个人电话"), QStringLiteral("<none>"));

    // A name header with nobody below it has its own status, apart from a book without such a
    // header.
    EXPECT_EQ(read({{row({"姓名", "手机"})}}).status, Status::HeaderOnly);
    // The five empty rows end the list before 甲 is reached, so the result is the same as for a
    // sheet with no rows below the header.
    EXPECT_EQ(read({{row({"姓名"}), row({""}), row({""}), row({""}), row({""}), row({""}), row({"甲"})}}).status,
              Status::HeaderOnly);
    // A book without sheets and a null book both give the status of a missing name header, so a
    // caller needs no separate check for them.
    EXPECT_EQ(read({}).status, Status::NoNameHeader);
    EXPECT_EQ(excelimport::readSheet(nullptr, Today).status, Status::NoNameHeader);
}

TEST(ImportSheet, TheFirstSheetWithANameHeaderAndTheRightmostColumn)
{
    // The first sheet contains "姓名" only as part of a longer sentence, which must not pass for a
    // header. Reading moves on to the second sheet, whose index is 1 because sheets are counted
    // from 0.
    const auto sheet = read({
        {row({"说明"}), row({"姓名在第二页"})},
        {row({"姓名", "手机", "电话号码", "名字"}), row({"甲", "111", "222", "乙"})},
    });
    ASSERT_EQ(sheet.status, Status::Ready);
    EXPECT_EQ(sheet.sheet, 1);
    ASSERT_EQ(sheet.rows.size(), 1u);
    // "名字" also names the name column and stands further right; "电话号码" wins over "手机".
    EXPECT_EQ(sheet.rows[0].name, QStringLiteral("乙"));
    EXPECT_EQ(field(sheet.rows[0], "个人电话"), QStringLiteral("222"));
}

TEST(ImportSheet, OnlyTheFirstBirthdaySourceWithAColumnIsTried)
{
    // All three sources have a column, and the birthday column comes first. For 甲 it gives 1985
    // although the ID number says 1990. For 乙 it is unreadable, and the birthday stays empty:
    // neither the ID number nor the age steps in.
    auto sheet =
        read({{row({"姓名", "身份证号", "生日", "年龄"}), row({"甲", "110101199003071234", "1985-1-2", "30岁"}),
               row({"乙", "110101199003071234", "不详", "30岁"})}});
    EXPECT_EQ(sheet.rows.at(0).birthday, QStringLiteral("1985年1月2日"));
    EXPECT_EQ(sheet.rows.at(1).birthday, QString());
    // "出生日" is the birthday, never copied as text.
    EXPECT_EQ(field(sheet.rows.at(0), "出生日"), QStringLiteral("<none>"));

    // Without a birthday column the ID number is the source, even with the age column to its left.
    // The ID "12" yields nothing, and the age of 30 is not used in its place.
    sheet =
        read({{row({"姓名", "年龄", "身份证"}), row({"甲", "30岁", "110101199003071234"}), row({"乙", "30岁", "12"})}});
    EXPECT_EQ(sheet.rows.at(0).birthday, QStringLiteral("1990年3月7日"));
    EXPECT_EQ(sheet.rows.at(1).birthday, QString());

    // Age is used when it is the sole source: 30 years before Today is 20 May 1994. An empty age
    // leaves the birthday empty.
    sheet = read({{row({"姓名", "岁数"}), row({"甲", "30岁"}), row({"乙", ""})}});
    EXPECT_EQ(sheet.rows.at(0).birthday, QStringLiteral("1994年5月20日"));
    EXPECT_EQ(sheet.rows.at(1).birthday, QString());
}

// Rows that hold something for the import but no name, and named rows after the end of the list, are counted and
// the first few named with their reason; rows with nothing the import takes (a serial number only) are no entries.
TEST(ImportSheet, SkippedRowsAreCountedAndTheFirstNamed)
{
    // Row numbers in the messages count from 1 and include the header, so serial number 2 is in
    // row 3. Rows 6 to 10 are the five nameless ones that end the list, which leaves 丙 in row 11
    // outside it. Row 4 holds just a serial number and is not counted.
    const auto sheet = read({{
        row({"序号", "姓名", "手机"}),
        row({"1", "甲", "138"}),
        row({"2", "", "139"}),
        row({"3", "", ""}),
        row({"4", "乙", ""}),
        row({"5", "", ""}),
        row({"6", "", ""}),
        row({"7", "", ""}),
        row({"8", "", ""}),
        row({"9", "", ""}),
        row({"10", "丙", "137"}),
        row({"", "", "合计2人"}),
    }});
    ASSERT_EQ(sheet.status, Status::Ready);
    EXPECT_EQ(names(sheet), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // The three are row 3, row 11 and the total line in row 12. The total line is reported for its
    // missing name, although it also lies after the end of the list.
    EXPECT_EQ(sheet.skipped, 3);
    EXPECT_EQ(sheet.skippedDetail, (QStringList{QStringLiteral("第3行：没有姓名"),
                                                QStringLiteral("第11行：在连续5行没有姓名之后，名单已在此前结束"),
                                                QStringLiteral("第12行：没有姓名")}));
    // The four counts stand for added, updated, unchanged and skipped. The skipped count in the
    // first sentence comes from them, while the rows left out of the file come from the sheet and
    // are reported separately.
    EXPECT_EQ(excelimport::summaryText(sheet, {2, 0, 0, 0}),
              QStringLiteral("新增2人、更新0人、跳过0人。\n文件中另有3项没有导入：\n第3行：没有姓名\n"
                             "第11行：在连续5行没有姓名之后，名单已在此前结束\n第12行：没有姓名"));

    // Only the first few are named.
    std::vector<QStringList> many = {row({"姓名", "手机"})};
    // Named and nameless rows alternate, so the run of nameless rows never exceeds one and the
    // list does not end early. The nameless ones are rows 3, 5 and so on up to 17, eight in all.
    for (int i = 0; i < 8; ++i)
        many.push_back({QStringLiteral("人%1").arg(i), QString()}), many.push_back({QString(), QStringLiteral("1")});
    const auto long_ = read({many});
    EXPECT_EQ(long_.skipped, 8);
    // The count covers all eight rows, but the detail list stops at its limit. The summary shows
    // the difference with a closing line of dots.
    EXPECT_EQ(long_.skippedDetail.size(), excelimport::SkippedDetailCount);
    EXPECT_TRUE(
        excelimport::summaryText(long_, {6, 1, 0, 1})
            .startsWith(QStringLiteral("新增6人、更新1人、跳过1人。\n文件中另有8项没有导入：\n第3行：没有姓名\n")));
    EXPECT_TRUE(excelimport::summaryText(long_, {8, 0, 0, 0}).endsWith(QStringLiteral("\n……")));
    // Nothing left out of the file: the counts alone; an update with nothing to write is counted apart.
    EXPECT_EQ(excelimport::summaryText(read({{row({"姓名"}), row({"甲"})}}), {1, 0, 0, 0}),
              QStringLiteral("新增1人、更新0人、跳过0人。"));
    EXPECT_EQ(excelimport::summaryText(read({{row({"姓名"}), row({"甲"})}}), {0, 2, 3, 1}),
              QStringLiteral("新增0人、更新2人、跳过1人。另有3人没有需要填写或更改的内容。"));
}

// A set cancel flag ends the reading of a long sheet with nothing to import.
TEST(ImportSheet, ACancelledReadingGivesNoRows)
{
    // The flag is already set when reading starts, and the sheet is long, so a reader that checks
    // the flag only now and then still has to notice it. No partial list may come back.
    std::vector<QStringList> rows = {row({"姓名"})};
    for (int i = 0; i < 10000; ++i)
        rows.push_back({QStringLiteral("人%1").arg(i)});
    TableBook book({rows});
    const std::atomic<bool> cancel = true;
    const auto sheet = excelimport::readSheet(&book, Today, &cancel);
    EXPECT_EQ(sheet.status, Status::Unreadable);
    EXPECT_TRUE(sheet.rows.empty());
}

class ImportStoreTest : public StoreFixture
{
protected:
    // The base class constructs the store before this member, so it can be bound here. The tests
    // write through the store and check the result through the tree.
    TreeStore tree{store};

    void SetUp() override
    {
        // The store must be created and open before any record is added. The records are added out
        // of numerical order, and the highest number, 20, decides that the next person gets 21.
        createOpen();
        // A root item 1 at top position 1 with children 5 and 20, a group 7 at top position 2.
        ASSERT_TRUE(tree.addRecord(1, QStringLiteral("我"), Gender::Male, 1));
        ASSERT_TRUE(tree.addRecord(20, QStringLiteral("乙"), Gender::Female));
        ASSERT_TRUE(tree.addRecord(5, QStringLiteral("甲"), Gender::Male));
        ASSERT_TRUE(tree.addRecord(7, QStringLiteral("组"), Gender::Group, 2));
        // The tree is held in the parent's encoded list of child numbers. Records 5 and 20 become
        // children of item 1 through this write, in the order given here.
        ASSERT_TRUE(tree.writeChildren(1, childlist::encode({5, 20})));
    }

    // Makes predictable people: even indexes are male, odd ones female, and only the first has a
    // birthday. The career field is present but empty, so that writing an empty value is covered
    // as well.
    std::vector<excelimport::ImportRow> rows(int count)
    {
        std::vector<excelimport::ImportRow> list;
        for (int i = 0; i < count; ++i)
            list.push_back({QStringLiteral("人%1").arg(i),
                            i % 2 ? Gender::Female : Gender::Male,
                            i == 0 ? QStringLiteral("1990年3月7日") : QString(),
                            {{QStringLiteral("个人电话"), QStringLiteral("1390000000%1").arg(i)},
                             {QStringLiteral("职业类型"), QString()}}});
        return list;
    }

    PersonRecord recordOf(int number)
    {
        // Going to the first record before the search keeps the lookup independent of where
        // earlier calls left the store. A failed search is reported with its number but does not
        // stop the test.
        store.goFirst();
        EXPECT_TRUE(store.find(F::项目编号, number)) << number;
        return store.readRecord().value_or(PersonRecord());
    }
};

TEST_F(ImportStoreTest, ChildrenAreNumberedOnAndAppendedInOneWrite)
{
    const auto result = excelimport::writeRows(store, rows(3), 1);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.people.size(), 3u);
    // The highest number in use is 20, so the three people get 21 to 23 in row order.
    EXPECT_EQ(result.people[0].number, 21);
    EXPECT_EQ(result.people[2].number, 23);
    EXPECT_EQ(result.people[1].name, QStringLiteral("人1"));
    EXPECT_EQ(result.people[1].gender, QStringLiteral("女"));
    // The existing children keep their order and the new ones follow. A replaced list would cut 5
    // and 20 off from the tree.
    EXPECT_EQ(childlist::decode(tree.record(1)->children), (std::vector<int>{5, 20, 21, 22, 23}));

    const PersonRecord first = recordOf(21);
    EXPECT_EQ(first.text(F::项目名称), QStringLiteral("人0"));
    EXPECT_EQ(first.text(F::姓名), QStringLiteral("人0"));
    EXPECT_EQ(first.text(F::性别), QStringLiteral("男"));
    EXPECT_EQ(first.text(QStringLiteral("出生日")), QStringLiteral("1990年3月7日"));
    EXPECT_EQ(first.text(QStringLiteral("个人电话")), QStringLiteral("13900000000"));
    // Position 0 marks a record that is not at the top level. A child with a real position would
    // appear in the tree twice, which the count of two top-level records below also rules out.
    EXPECT_EQ(first.integer(F::顶层位置号), 0);
    EXPECT_EQ(recordOf(22).text(QStringLiteral("出生日")), QString());
    EXPECT_EQ(tree.topLevelRecords().size(), 2u);
    // The numbers handed out stay taken, even once their records are gone.
    EXPECT_EQ(tree.highestNumber(), 23);
    EXPECT_EQ(tree.allocateItemNumber(), 24);
}

TEST_F(ImportStoreTest, TopLevelPeopleTakeConsecutivePositionsAfterTheLast)
{
    // An empty parent means the top level. Positions 1 and 2 are taken, so the three people get 3,
    // 4 and 5, and the child list of item 1 stays untouched.
    const auto result = excelimport::writeRows(store, rows(3), std::nullopt);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    std::vector<int> top;
    for (const TreeRecord &r : tree.topLevelRecords())
        top.push_back(r.number);
    EXPECT_EQ(top, (std::vector<int>{1, 7, 21, 22, 23}));
    EXPECT_EQ(recordOf(23).integer(F::顶层位置号), 5);
    EXPECT_EQ(childlist::decode(tree.record(1)->children), (std::vector<int>{5, 20}));
}

TEST_F(ImportStoreTest, AFailureHalfWayLeavesTheStoreAsItWas)
{
    const int before = store.recordCount();
    auto list = rows(5);
    // The fourth row cannot be written.
    list[3].fields.emplace_back(QStringLiteral("无此字段"), QStringLiteral("x"));
    int reported = 0;
    const auto result = excelimport::writeRows(store, list, 1, [&](int done, int) { reported = done; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.people.empty());
    EXPECT_EQ(store.recordCount(), before);
    EXPECT_EQ(childlist::decode(tree.record(1)->children), (std::vector<int>{5, 20}));
    // Progress has not been reported by the time the fourth of five rows fails. The successful run
    // below reports 5.
    EXPECT_EQ(reported, 0);

    // A parent that has gone: nothing is written, no record is left that no item reaches.
    EXPECT_FALSE(excelimport::writeRows(store, rows(2), 99).ok);
    EXPECT_EQ(store.recordCount(), before);

    // The same import without the fault goes through afterwards.
    list[3].fields.pop_back();
    EXPECT_TRUE(excelimport::writeRows(store, list, 1, [&](int done, int) { reported = done; }).ok);
    EXPECT_EQ(reported, 5);
    EXPECT_EQ(store.recordCount(), before + 5);
}

// A cancel while the rows are written, or before, rolls the one transaction back.
TEST_F(ImportStoreTest, ACancelRollsTheImportBack)
{
    const int before = store.recordCount();
    const int highest = tree.highestNumber();
    // 0 sets the flag before the call, 256 sets it from a progress report midway, and 1000 sets it
    // from the report after the last row. The last case demands that the flag is looked at once
    // more before the commit.
    for (const int cancelAt : {0, 256, 1000}) {
        SCOPED_TRACE(cancelAt);
        std::atomic<bool> cancel = cancelAt == 0;
        int reported = 0;
        // All three passes use the same store, so anything a rollback left behind would also upset
        // the counts of the next pass.
        const auto result = excelimport::writeRows(
            store, rows(1000), 1,
            [&](int done, int) {
                reported = done;
                if (done >= cancelAt)
                    cancel = true;
            },
            &cancel);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.people.empty());
        // No report may follow the one that set the flag. With a flag set from the start the
        // callback is never called.
        EXPECT_EQ(reported, cancelAt == 0 ? 0 : cancelAt);
        EXPECT_EQ(store.recordCount(), before);
        EXPECT_EQ(childlist::decode(tree.record(1)->children), (std::vector<int>{5, 20}));
        // The numbers handed out during the cancelled import are given back, unlike those of a
        // completed import, which stay taken.
        EXPECT_EQ(tree.highestNumber(), highest);
    }
}

// A process that dies in the middle of an import leaves the file as it was.
TEST_F(ImportStoreTest, ACrashHalfWayLeavesTheFileAsItWas)
{
    const int before = store.recordCount();
    // The probe is a separate process working on the same file, so the store is closed first and
    // reopened afterwards to see what is on disk.
    store.close();
    // The arguments are the file, the number of people and the point at which the probe ends
    // itself with exit code 9. The second run passes 99999, beyond the 2000 people, and so
    // finishes normally.
    ToolRun run = runTool(QStringLiteral(IMPORT_PROBE), {path(), QStringLiteral("2000"), QStringLiteral("1024")});
    EXPECT_EQ(run.exitCode, 9) << run.err.constData();
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), before);
    EXPECT_EQ(childlist::decode(tree.record(1)->children), (std::vector<int>{5, 20}));
    store.close();
    run = runTool(QStringLiteral(IMPORT_PROBE), {path(), QStringLiteral("2000"), QStringLiteral("99999")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), before + 2000);
    // The two children from the set-up and the 2000 new ones make 2002.
    EXPECT_EQ(childlist::count(tree.record(1)->children), 2002);
}

// The whole way from files made by other programs: numbers typed into a phone column, real dates in a birthday
// column, a spaced name header.
TEST_F(ImportStoreTest, WorkbooksFromOtherProgramsImportAsShown)
{
    const QString xlsx = path(QStringLiteral("名单.xlsx"));
    const QString xls = path(QStringLiteral("名单.xls"));
    // The first phone and the QQ number are numeric cells and the first birthday is a real date,
    // while the second person has a text phone and a text date. Both kinds must end up as the same
    // sort of stored text.
    ToolRun run = python(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['序号', '姓 名', '手机', 'QQ', '出生日期', '性别', '职业类型'])
ws.append([1, '张 三', 13912345678, 12345, datetime.date(1990, 3, 7), '男性', '教师'])
ws.append([2, '李四', '13800000000', None, '1985-1-2', '女', '工人'])
wb.save(sys.argv[1])
)",
                         {xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // The same table in the older format. A date there is a number whose cell format marks it as a
    // date, hence the explicit yyyy-mm-dd format.
    run = perl(R"(
use utf8;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $ws = $wb->add_worksheet();
my $date = $wb->add_format(num_format => 'yyyy-mm-dd');
$ws->write_row(0, 0, ['序号', '姓 名', '手机', 'QQ', '出生日期', '性别', '职业类型']);
$ws->write_number(1, 0, 1); $ws->write_string(1, 1, '张 三'); $ws->write_number(1, 2, 13912345678);
$ws->write_number(1, 3, 12345); $ws->write_date_time(1, 4, '1990-03-07T', $date);
$ws->write_string(1, 5, '男性'); $ws->write_string(1, 6, '教师');
$ws->write_number(2, 0, 2); $ws->write_string(2, 1, '李四'); $ws->write_string(2, 2, '13800000000');
$ws->write_string(2, 4, '1985-1-2'); $ws->write_string(2, 5, '女'); $ws->write_string(2, 6, '工人');
$wb->close;
)",
               {xls});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    // Both files go into the same store under group 7, and the same values are expected from each.
    // The new numbers differ between the passes, so the records are looked up by the numbers in
    // the result.
    for (const QString &file : {xlsx, xls}) {
        QString error;
        const auto book = WorkbookBridge::standard().open(file, &error);
        ASSERT_TRUE(book) << error.toStdString();
        const auto sheet = excelimport::readSheet(book.get(), Today);
        ASSERT_EQ(sheet.status, Status::Ready) << file.toStdString();
        const auto result = excelimport::writeRows(store, sheet.rows, 7);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_EQ(result.people.size(), 2u);
        const PersonRecord zhang = recordOf(result.people[0].number);
        EXPECT_EQ(zhang.text(F::姓名), QStringLiteral("张三"));
        // A number cell with eleven digits must come out as plain digits, with no exponent or
        // decimal part.
        EXPECT_EQ(zhang.text(QStringLiteral("个人电话")), QStringLiteral("13912345678"));
        EXPECT_EQ(zhang.text(QStringLiteral("QQ号")), QStringLiteral("12345"));
        EXPECT_EQ(zhang.text(QStringLiteral("出生日")), QStringLiteral("1990年3月7日"));
        EXPECT_EQ(zhang.text(F::性别), QStringLiteral("男"));
        EXPECT_EQ(zhang.text(QStringLiteral("职业类型")), QStringLiteral("企业事业单位人员"));
        const PersonRecord li = recordOf(result.people[1].number);
        EXPECT_EQ(li.text(QStringLiteral("个人电话")), QStringLiteral("13800000000"));
        EXPECT_EQ(li.text(QStringLiteral("出生日")), QStringLiteral("1985年1月2日"));
        EXPECT_EQ(li.text(QStringLiteral("职业类型")), QString());
    }
    // Two people from each of the two files: the second import adds to the group's list and does
    // not replace the first.
    EXPECT_EQ(childlist::count(tree.record(7)->children), 4);
}

} // namespace
