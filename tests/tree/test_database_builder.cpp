// The fixtures' database builder: what it writes is what the store reads back, and a step that fails fails the test.
#include "support/DatabaseBuilder.h"

#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

class DatabaseBuilderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    PersonStore reader;

    QString path(const QString &name) const { return dir.filePath(name); }
    void readBack(const QString &file, const QString &password = {})
    {
        ASSERT_EQ(reader.open(file, password, ShareMode::Shared), OpenResult::Success);
    }
};

TEST_F(DatabaseBuilderTest, RecordsAreWrittenInOrderWithTheirTreeFieldsChildrenAndFields)
{
    const QByteArray torn("\x07\x00\x00\x00\x05\x00", 6);
    DatabaseBuilder db(path(QStringLiteral("新建/子/a.edb"))); // folders that are not there yet
    db.person(1, QStringLiteral("我"), Gender::Male, 1).children({5, 7, 99});
    db.group(7, QStringLiteral("同学"), 2).rawChildren(torn);
    db.person(5, QStringLiteral("张三"), Gender::Female)
        .with(F::出生日, QStringLiteral("1990年1月1日"))
        .with({{F::姓名, QStringLiteral("张三")}, {F::生日准确, true}});
    db.person(3, QStringLiteral("某"), Gender::Unknown);
    db.record(1).with(F::个人电话, QStringLiteral("139"));
    const QString file = db.close();
    EXPECT_EQ(file, path(QStringLiteral("新建/子/a.edb")));
    EXPECT_FALSE(db.store().isOpen());

    readBack(file);
    struct Expected {
        int number;
        QString caption;
        QString gender;
        int top;
        QByteArray children;
    };
    const std::vector<Expected> expected = {
        {1, QStringLiteral("我"), Gender::Male, 1, childlist::encode({5, 7, 99})},
        {7, QStringLiteral("同学"), Gender::Group, 2, torn},
        {5, QStringLiteral("张三"), Gender::Female, 0, {}},
        {3, QStringLiteral("某"), Gender::Unknown, 0, {}},
    };
    ASSERT_EQ(reader.recordCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        const Expected &e = expected[i];
        ASSERT_TRUE(reader.goTo(i + 1));
        EXPECT_EQ(reader.read(F::项目编号).toInt(), e.number) << i;
        EXPECT_EQ(reader.read(F::项目名称).toString(), e.caption) << i;
        EXPECT_EQ(reader.read(F::性别).toString(), e.gender) << i;
        EXPECT_EQ(reader.read(F::顶层位置号).toInt(), e.top) << i;
        EXPECT_EQ(reader.read(F::子项编号数据).toByteArray(), e.children) << i;
    }
    ASSERT_TRUE(reader.findRecord(5));
    EXPECT_EQ(reader.read(F::出生日).toString(), QStringLiteral("1990年1月1日"));
    EXPECT_EQ(reader.read(F::姓名).toString(), QStringLiteral("张三"));
    EXPECT_TRUE(reader.read(F::生日准确).toBool());
    EXPECT_TRUE(reader.read(F::个人电话).toString().isEmpty());
    ASSERT_TRUE(reader.findRecord(1));
    EXPECT_EQ(reader.read(F::个人电话).toString(), QStringLiteral("139"));
    // Records go in the way the program adds them: the file knows the highest number handed out.
    EXPECT_EQ(TreeStore(reader).highestNumber(), 7);
}

TEST_F(DatabaseBuilderTest, AFileIsReplacedReopenedAndProtected)
{
    const QString file = path(QStringLiteral("b.edb"));
    {
        DatabaseBuilder first(file);
        first.person(1, QStringLiteral("旧"), Gender::Male, 1);
    }
    DatabaseBuilder db(file); // a new file over the old one
    db.person(2, QStringLiteral("新"), Gender::Female, 1);
    db.close();
    {
        DatabaseBuilder again = DatabaseBuilder::reopen(file);
        again.record(2).with(F::姓名, QStringLiteral("新人"));
        again.protect(QStringLiteral("密码"));
    }
    EXPECT_TRUE(PersonStore::isProtected(file));
    EXPECT_NE(reader.open(file, {}, ShareMode::Shared), OpenResult::Success);
    readBack(file, QStringLiteral("密码"));
    EXPECT_EQ(reader.recordCount(), 1);
    ASSERT_TRUE(reader.findRecord(2));
    EXPECT_EQ(reader.read(F::姓名).toString(), QStringLiteral("新人"));
}

TEST_F(DatabaseBuilderTest, AStepThatFailsFailsTheTestNamingIt)
{
    const QString file = path(QStringLiteral("c.edb"));
    {
        DatabaseBuilder db(file);
        db.person(1, QStringLiteral("我"), Gender::Male, 1);
        EXPECT_NONFATAL_FAILURE(db.record(9), "record 9: finding the record");
        EXPECT_NONFATAL_FAILURE(db.record(1).with({{QStringLiteral("无此字段"), 1}}), "record 1: writing the fields");
    }
    ASSERT_TRUE(QFile(path(QStringLiteral("文件"))).open(QIODevice::WriteOnly));
    EXPECT_NONFATAL_FAILURE(DatabaseBuilder(path(QStringLiteral("文件/d.edb"))), "cannot create the database");
    EXPECT_NONFATAL_FAILURE(DatabaseBuilder::reopen(path(QStringLiteral("没有.edb"))), "cannot open the database");
    // Nothing written once the file is closed goes unnoticed either.
    DatabaseBuilder closed(file);
    closed.close();
    EXPECT_NONFATAL_FAILURE(closed.person(2, QStringLiteral("晚"), Gender::Male), "record 2: adding the record");
}

} // namespace
