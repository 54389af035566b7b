// The search rules over small stores: containment, the fields and exact tests of each scope, and the rows of a
// hit (every complete path, ordered), compared with a plain walk over the records.
#include "common/DateText.h"
#include "evaluation/LevelTables.h"
#include "pages/BirthdayBlock.h"
#include "pinyin/PinyinKey.h"
#include "platform/GbkCodec.h"
#include "search/SearchRules.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace yw;
using namespace yw::search;

namespace
{

const QDate Today(2024, 5, 20);

struct Rec {
    int number;
    QString caption;
    QString gender;
    int top;
    std::vector<int> children;
    std::vector<std::pair<QString, QVariant>> fields = {};
};

class SearchLogic : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    PersonStore store;

    void make(const std::vector<Rec> &records)
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("search.edb");
        ASSERT_TRUE(store.create(path));
        ASSERT_EQ(store.open(path, {}, ShareMode::Shared), OpenResult::Success);
        TreeStore tree(store);
        StoreTransaction transaction(store);
        for (const Rec &r : records) {
            ASSERT_TRUE(tree.addRecord(r.number, r.caption, r.gender, r.top));
            ASSERT_TRUE(tree.writeChildren(r.number, childlist::encode(r.children)));
            auto fields = r.fields;
            if (r.gender != "分组" &&
                std::none_of(fields.begin(), fields.end(), [](const auto &f) { return f.first == F::姓名; }))
                fields.push_back({F::姓名, r.caption});
            if (!fields.empty()) {
                ASSERT_TRUE(store.write(fields));
            }
        }
        ASSERT_TRUE(transaction.commit());
    }

    QList<ResultRow> find(SearchScope scope, const QString &keyword)
    {
        return Runner::all(store, scope, keyword, Today);
    }
    QStringList numbersFound(SearchScope scope, const QString &keyword)
    {
        QStringList out;
        for (const ResultRow &row : find(scope, keyword))
            out.append(row.pathNumbers);
        return out;
    }
};

// The rows the plain rule gives: for every parent found by walking all records, extend the path (copies for the
// second and later parents), cut cycles, drop paths that never reach the top, order by persons then length.
QList<ResultRow> walkRows(const std::vector<Rec> &records, int personIndex, const QString &name)
{
    struct P {
        QList<int> items;
        int persons;
        bool top;
    };
    QList<P> paths;
    std::function<void(qsizetype)> extend = [&](qsizetype p) {
        const int a = records[size_t(paths[p].items.last())].number;
        const P before = paths[p];
        bool first = true;
        for (int i = 0; i < int(records.size()); ++i) {
            const std::vector<int> &c = records[size_t(i)].children;
            if (std::find(c.begin(), c.end(), a) == c.end())
                continue;
            const bool onPath = std::any_of(before.items.begin(), before.items.end(), [&](int k) {
                return records[size_t(k)].number == records[size_t(i)].number;
            });
            if (onPath)
                continue;
            qsizetype target = p;
            if (!first) {
                paths.append(before);
                target = paths.size() - 1;
            }
            first = false;
            paths[target].items.append(i);
            if (records[size_t(i)].gender != "分组")
                ++paths[target].persons;
            if (records[size_t(i)].top >= 1)
                paths[target].top = true;
            else
                extend(target);
        }
    };
    paths.append({{personIndex}, 1, records[size_t(personIndex)].top >= 1});
    if (!paths[0].top)
        extend(0);
    QList<P> complete;
    for (const P &p : paths)
        if (p.top)
            complete.append(p);
    std::stable_sort(complete.begin(), complete.end(), [](const P &a, const P &b) {
        return a.persons != b.persons ? a.persons < b.persons : a.items.size() < b.items.size();
    });
    QList<ResultRow> rows;
    const Rec &person = records[size_t(personIndex)];
    for (const P &p : complete) {
        QStringList names, numbers;
        for (auto it = p.items.crbegin(); it != p.items.crend(); ++it) {
            names.append(records[size_t(*it)].caption);
            numbers.append(QString::number(records[size_t(*it)].number));
        }
        rows.append({person.number, person.caption, name, person.gender, names.join('/'), numbers.join('/')});
    }
    return rows;
}

// 我 (1, top) lists the group 亲人 (10) and 张三 (20); 亲人 lists the group 表亲 (11) and 王五 (30); 表亲 lists 李四
// (12), whom 张三 lists as well. 甲 (40) and 乙 (41) list each other and 甲 lists 李四 too: a cycle that never reaches
// the top.
std::vector<Rec> network()
{
    return {
        {1, "我", "男", 1, {10, 20}},  {10, "亲人", "分组", 0, {11, 30}}, {11, "表亲", "分组", 0, {12}},
        {12, "李四", "女", 0, {}},     {20, "张三", "男", 0, {12}},       {30, "王五", "未知", 0, {}},
        {40, "甲", "男", 0, {41, 12}}, {41, "乙", "男", 0, {40}},
    };
}

} // namespace

TEST(SearchRules, Containment)
{
    // Two Chinese characters whose GBK bytes, taken across their boundary, spell a third one.
    const QString pair = QStringLiteral("中文");
    const QByteArray bytes = GbkCodec::encode(pair);
    ASSERT_EQ(bytes.size(), 4);
    const QString across = GbkCodec::decode(bytes.mid(1, 2));
    ASSERT_EQ(across.size(), 1);

    struct Case {
        QString text;
        QString keyword;
        bool found;
    };
    const std::vector<Case> cases = {
        {"Hello World", "o w", true},
        {"Hello", "hELLO", true},
        {"hello", "HELLO", true},
        {"ＡＢＣ", "abc", false},
        {"ＡＢＣ", "ＡＢＣ", true},
        {"ａｂｃ", "ＡＢＣ", false},
        {"abc", "ＡＢＣ", false},
        {"Ä", "ä", false},
        {"x", "", true},
        {"", "", false},
        {"", "a", false},
        {"张三丰", "三丰", true},
        {pair, across, false},
        {"ab", "abc", false},
        {"[a]", "[A]", true},
        {"{`}", "[@]", false}, // only letters fold: no shift of punctuation
    };
    for (const Case &c : cases)
        EXPECT_EQ(contains(c.text, c.keyword), c.found) << c.text.toStdString() << " / " << c.keyword.toStdString();

    EXPECT_EQ(keyword("  张 三\t"), "张 三");
    EXPECT_EQ(keyword(QStringLiteral("\u3000ab\u3000")), "ab");
}

TEST_F(SearchLogic, EachScopeSearchesItsFieldsOnly)
{
    struct Case {
        SearchScope scope;
        QString field;
        bool found;
    };
    const std::vector<Case> cases = {
        {SearchScope::Names, "项目名称", true},       {SearchScope::Names, "一般备注", false},
        {SearchScope::General, "通讯地址", true},     {SearchScope::General, "客服QQ", true},
        {SearchScope::General, "家庭住址", false},    {SearchScope::Personal, "家庭住址", true},
        {SearchScope::Personal, "个人备注", true},    {SearchScope::Personal, "单位名称", false},
        {SearchScope::Career, "职业备注", true},      {SearchScope::Career, "同事", true},
        {SearchScope::Career, "个人备注", false},     {SearchScope::Evaluation, "我的人际策略", true},
        {SearchScope::Evaluation, "一般备注", false}, {SearchScope::Customer, "供货商品", true},
        {SearchScope::Customer, "客户特点", true},    {SearchScope::Customer, "对方人格个性", false},
        {SearchScope::Events, "历史事务", true},      {SearchScope::Events, "文字资料", false},
        {SearchScope::Materials, "影音资料", true},   {SearchScope::Materials, "当前事务", false},
    };
    std::vector<Rec> records = {{1, "我", "男", 1, {}}};
    for (int i = 0; i < int(cases.size()); ++i) {
        records.front().children.push_back(100 + i);
        QString caption = QStringLiteral("人%1").arg(i);
        if (cases[size_t(i)].field == "项目名称")
            caption = QStringLiteral("含Needle%1").arg(i);
        records.push_back({100 + i, caption, "男", 0, {}, {{F::姓名, caption}}});
        if (cases[size_t(i)].field != "项目名称")
            records.back().fields.push_back({cases[size_t(i)].field, QStringLiteral("前needle后")});
    }
    make(records);
    for (const SearchScope scope :
         {SearchScope::Names, SearchScope::General, SearchScope::Personal, SearchScope::Career, SearchScope::Evaluation,
          SearchScope::Customer, SearchScope::Events, SearchScope::Materials}) {
        const QStringList found = numbersFound(scope, "NEEDLE");
        for (int i = 0; i < int(cases.size()); ++i) {
            const Case &c = cases[size_t(i)];
            const bool expected = c.scope == scope && c.found;
            const bool listed = found.contains(QStringLiteral("1/%1").arg(100 + i));
            if (c.scope == scope) {
                EXPECT_EQ(listed, expected) << c.field.toStdString() << " in scope " << int(scope);
            }
        }
    }
}

TEST_F(SearchLogic, ExactTests)
{
    const QDate lateBorn(1990, 12, 31);
    const QDate summer(1990, 6, 1);
    make({
        {1, "我", "男", 1, {2, 3, 4, 5, 6}},
        {2, "晚生", "男", 0, {}, {{"出生日", text::dateText(lateBorn)}}},
        {3, "夏生", "女", 0, {}, {{"出生日", text::dateText(summer)}}},
        {4, "无生日", "女", 0, {}, {{"出生日", ""}}},
        {5, "评过", "男", 0, {}, {{LevelTables::fieldName(Scale::Trust), 2}, {"客户类别", "35"}}},
        {6, "乱日", "男", 0, {}, {{"出生日", "不详"}}},
    });
    auto numbers = [this](SearchScope scope, const QString &keyword) {
        QStringList out;
        for (const ResultRow &row : find(scope, keyword))
            out.append(QString::number(row.number));
        return out.join(',');
    };
    struct Case {
        SearchScope scope;
        QString keyword;
        QString found;
    };
    const std::vector<Case> cases = {
        // Calendar years: born on the last day of 1990, 34 from the first day of 2024.
        {SearchScope::General, "34岁", "2,3"},
        {SearchScope::General, "33岁", ""},
        {SearchScope::Personal, "农历" + BirthdayBlock::lunarText(summer), "3"},
        {SearchScope::Personal, "农历", ""},  // no birthday is no lunar birthday
        {SearchScope::Personal, "马", "2,3"}, // both in the year of the horse, 1990-02-04 to 1991-02-04
        {SearchScope::Personal, "羊", ""},
        {SearchScope::Personal, "双子座", "3"},
        {SearchScope::Personal, "魔羯座", "2"},
        {SearchScope::Personal, "摩羯座", ""},
        {SearchScope::Evaluation, LevelTables::itemText(Scale::Trust, 2), "5"},
        {SearchScope::Evaluation, LevelTables::itemText(Scale::Trust, 3), ""},
        {SearchScope::Customer, "潜在经销方", "5"},
        {SearchScope::Customer, "潜在供货方", "5"},
        {SearchScope::Customer, "需求方", ""},
        {SearchScope::General, "岁", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers(c.scope, c.keyword), c.found) << c.keyword.toStdString();
}

TEST_F(SearchLogic, EveryCompletePathInOrderGroupsOnlyInPaths)
{
    make(network());
    const QList<ResultRow> rows = find(SearchScope::Names, "李四");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (ResultRow{12, "李四", "李四", "女", "我/亲人/表亲/李四", "1/10/11/12"}));
    EXPECT_EQ(rows[1], (ResultRow{12, "李四", "李四", "女", "我/张三/李四", "1/20/12"}));

    // Groups are never found; the cycle of 甲 and 乙 ends and, never reaching the top, lists nothing.
    EXPECT_TRUE(find(SearchScope::Names, "亲").isEmpty());
    EXPECT_TRUE(find(SearchScope::Names, "甲").isEmpty());
    EXPECT_EQ(numbersFound(SearchScope::Names, "王"), QStringList{"1/10/30"});
}

TEST_F(SearchLogic, LatinLettersInTheNameScopeAreReadAsPinyin)
{
    std::vector<Rec> records = network();
    records.front().children.push_back(50);
    records.push_back({50, "老单", "男", 0, {}, {{F::姓名, "单田芳"}}});
    make(records);
    const struct {
        const char *keyword;
        QStringList paths;
    } cases[] = {
        {"zs", {"1/20"}},
        {"ZhangS", {"1/20"}},
        {"ls", {"1/10/11/12", "1/20/12"}},
        {"wangw", {"1/10/30"}},
        {"shantianfang", {"1/50"}}, // the surname's reading, from "姓名"
        {"laod", {"1/50"}},         // the caption's
        {"qin", {}},                // 亲人 is a group
        {"zx", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbersFound(SearchScope::Names, QString::fromUtf8(c.keyword)), c.paths) << c.keyword;
    // Other scopes read Latin letters as they are.
    EXPECT_TRUE(find(SearchScope::General, "zs").isEmpty());
}

TEST_F(SearchLogic, EmptyKeywordListsEveryNamedPerson)
{
    std::vector<Rec> records = network();
    records.front().children.push_back(50);
    records.push_back({50, "", "男", 0, {}, {{F::姓名, ""}}});
    records.front().children.push_back(51);
    records.push_back({51, "", "男", 0, {}, {{F::姓名, "只有姓名"}}});
    make(records);
    QStringList found;
    for (const ResultRow &row : find(SearchScope::Names, ""))
        found.append(row.pathNumbers);
    EXPECT_EQ(found, QStringList({"1", "1/10/11/12", "1/20/12", "1/20", "1/10/30", "1/51"}));
}

TEST_F(SearchLogic, ParentIndexGivesTheRowsOfThePlainWalk)
{
    // A random network: some persons under several parents, some cycles, groups, several top-level items, and more
    // records than one piece of the scan.
    QRandomGenerator random(20240520);
    std::vector<Rec> records;
    const int count = 1300;
    for (int i = 0; i < count; ++i) {
        const bool group = random.bounded(5) == 0;
        records.push_back({i + 1,
                           QStringLiteral("项%1").arg(i + 1),
                           group ? "分组" : "男",
                           i < 3 ? i + 1 : 0,
                           {},
                           {{F::姓名, QStringLiteral("人%1").arg(i + 1)}}});
    }
    for (int i = 3; i < count; ++i) {
        const int parents = 1 + (random.bounded(4) == 0 ? 1 + int(random.bounded(2)) : 0);
        for (int k = 0; k < parents; ++k) {
            // Mostly an earlier item (a tree), now and then a later one (a cycle).
            const int parent = random.bounded(10) == 0 ? int(random.bounded(count)) : int(random.bounded(i));
            if (parent != i)
                records[size_t(parent)].children.push_back(i + 1);
        }
    }
    make(records);
    const QList<ResultRow> rows = find(SearchScope::Names, "");
    QList<ResultRow> expected;
    for (int i = 0; i < count; ++i) {
        if (records[size_t(i)].gender != "分组")
            expected.append(walkRows(records, i, QStringLiteral("人%1").arg(i + 1)));
    }
    ASSERT_GT(expected.size(), count * 3 / 4);
    EXPECT_EQ(rows.size(), expected.size());
    EXPECT_TRUE(rows == expected);

    // In pieces as the page runs it, the same rows.
    LiveDirectory directory;
    Runner run(store, directory, SearchScope::Names, "", Today);
    QList<ResultRow> pieces;
    int steps = 0;
    while (run.proceed(QDeadlineTimer(0))) {
        pieces.append(run.takeRows());
        ++steps;
    }
    pieces.append(run.takeRows());
    EXPECT_GT(steps, 3);
    EXPECT_TRUE(pieces == expected);
    EXPECT_TRUE(run.finished());
    EXPECT_FALSE(run.failed());
}

// The page keeps its directory from one search to the next and reads only what the store logged as changed: after
// every kind of write the kept directory must give exactly the rows of a directory read afresh.
TEST_F(SearchLogic, KeptDirectoryFollowsEveryKindOfWrite)
{
    std::vector<Rec> records = {{1, "亲戚", "分组", 1, {3, 4, 5}}, {2, "同事", "分组", 2, {6, 7}}};
    for (int n = 3; n <= 40; ++n)
        records.push_back({n, QStringLiteral("人%1").arg(n), n % 2 ? "男" : "女", 0,
                           n + 2 <= 40 ? std::vector<int>{n + 2} : std::vector<int>{}});
    make(records);
    const QString path = store.filePath();
    LiveDirectory kept;
    auto same = [&](const char *step) {
        for (SearchScope scope : {SearchScope::Names, SearchScope::General}) {
            for (const QString &keyword :
                 {QString(), QStringLiteral("人1"), QStringLiteral("改"), QStringLiteral("gai")}) {
                Runner run(store, kept, scope, keyword, Today);
                while (run.proceed(QDeadlineTimer(0))) {
                }
                EXPECT_TRUE(run.takeRows() == Runner::all(store, scope, keyword, Today))
                    << step << " scope " << int(scope) << " keyword " << keyword.toStdString();
            }
        }
    };
    auto writeOf = [&](int number, const QString &field, const QString &value) {
        ASSERT_TRUE(store.findRecord(number));
        ASSERT_TRUE(store.write(field, value));
    };
    TreeStore tree(store);
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"first search", [] {}},
        {"caption", [&] { writeOf(5, F::项目名称, QStringLiteral("改名五")); }},
        {"name", [&] { writeOf(7, F::姓名, QStringLiteral("改姓七")); }},
        {"added under a group",
         [&] {
             ASSERT_TRUE(tree.addRecord(41, QStringLiteral("新人改"), QStringLiteral("男"), 0));
             ASSERT_TRUE(tree.writeChildren(2, childlist::encode({6, 7, 41})));
         }},
        {"moved to another parent",
         [&] {
             ASSERT_TRUE(tree.writeChildren(1, childlist::encode({3, 4})));
         }},
        {"purged",
         [&] {
             ASSERT_TRUE(store.findRecord(9));
             ASSERT_TRUE(store.markDeleted());
             ASSERT_TRUE(store.purgeDeleted());
         }},
        {"rolled back",
         [&] {
             ASSERT_TRUE(store.beginTransaction());
             writeOf(11, F::姓名, QStringLiteral("改了又撤"));
             Runner run(store, kept, SearchScope::Names, QStringLiteral("改"), Today); // reads the change
             while (run.proceed(QDeadlineTimer(0))) {
             }
             store.rollback();
         }},
        {"many rows by plain SQL",
         [&] {
             ASSERT_EQ(sqlite3_exec(store.handle(), "UPDATE \"缘网簿\" SET \"姓名\" = '改' || rowid", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
         }},
        {"reopened", [&] { ASSERT_EQ(store.open(path, {}, ShareMode::Shared), OpenResult::Success); }},
        {"another connection",
         [&] {
             sqlite3 *other = nullptr;
             ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "UPDATE \"缘网簿\" SET \"项目名称\" = '外改' WHERE rowid = 20", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
         }},
    };
    for (const auto &[name, step] : steps) {
        step();
        same(name);
    }
}

// Keys made away from the directory from copies of its texts (as after opening) are taken only while its rows are
// the ones they were made from; then the searches find by them as by keys made on the spot.
TEST_F(SearchLogic, KeysMadeElsewhereAreTakenOnlyForUnchangedRows)
{
    make({{1, "亲戚", "分组", 1, {2, 3}}, {2, "张三", "男", 0, {}}, {3, "李四", "女", 0, {}}});
    LiveDirectory directory;
    ASSERT_TRUE(directory.refresh(store));
    const auto makeAll = [&](quint64 *generation) {
        std::vector<QString> captions;
        std::vector<QString> names;
        *generation = directory.generation();
        directory.copyTexts(&captions, &names);
        std::vector<LiveDirectory::RowKeys> keys;
        for (size_t i = 0; i < captions.size(); ++i)
            keys.push_back(
                {true, pinyin::makeKey(captions[i]), pinyin::makeKey(names[i], pinyin::TextKind::PersonName)});
        return keys;
    };
    quint64 generation = 0;
    std::vector<LiveDirectory::RowKeys> stale = makeAll(&generation);
    ASSERT_TRUE(store.findRecord(2));
    ASSERT_TRUE(store.write(F::项目名称, QStringLiteral("王五")));
    ASSERT_TRUE(directory.refresh(store));
    EXPECT_FALSE(directory.takeKeys(generation, std::move(stale)));
    EXPECT_FALSE(directory.hasAllKeys());
    std::vector<LiveDirectory::RowKeys> fresh = makeAll(&generation);
    EXPECT_TRUE(directory.takeKeys(generation, std::move(fresh)));
    EXPECT_TRUE(directory.hasAllKeys());
    EXPECT_EQ(directory.captionKey(1).full(), QStringLiteral("wangwu"));
    for (const char *typed : {"ww", "ls", "zs"}) {
        Runner run(store, directory, SearchScope::Names, QString::fromUtf8(typed), Today);
        while (run.proceed(QDeadlineTimer(0))) {
        }
        EXPECT_TRUE(run.takeRows() == Runner::all(store, SearchScope::Names, QString::fromUtf8(typed), Today)) << typed;
    }
}
