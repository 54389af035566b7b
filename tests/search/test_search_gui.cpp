// The search page driven through the real main window: real database files, scripted dialogs and a fixed clock.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "search/SearchPage.h"
#include "store/PersonStore.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QDate Today(2024, 5, 20);

class SearchGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.writeSetting(SettingKey::AutoReminder, QStringLiteral("假"));
        h.clock.set(QDateTime(Today, QTime(9, 0)));
        h.start();
    }

    // 我 (1) lists the group 亲人 (10) and 张三 (20); 亲人 lists the group 表亲 (11), which lists 李四 (12); 张三
    // lists 李四 as well.
    void openNetwork()
    {
        struct Rec {
            int number;
            const char *caption;
            const char *gender;
            int top;
            std::vector<int> children;
        };
        const std::vector<Rec> records = {
            {1, "我", "男", 1, {10, 20}}, {10, "亲人", "分组", 0, {11}}, {11, "表亲", "分组", 0, {12}},
            {12, "李四", "女", 0, {}},    {20, "张三", "男", 0, {12}},
        };
        DatabaseBuilder db(h.dataPath("search.edb"));
        for (const Rec &r : records) {
            db.person(r.number, QString::fromUtf8(r.caption), QString::fromUtf8(r.gender), r.top)
                .children(r.children)
                .with(F::姓名, QString::fromUtf8(r.caption) + "名");
        }
        open(db.close());
    }

    // Many persons, each a top-level item of its own, so that every one of them is a row.
    void openLarge(int persons)
    {
        DatabaseBuilder db(h.dataPath("large.edb"));
        {
            StoreTransaction transaction(db.store());
            for (int i = 1; i <= persons; ++i)
                db.person(i, QStringLiteral("人%1").arg(i), Gender::Male, i);
            ASSERT_TRUE(transaction.commit());
        }
        open(db.close());
    }

    void open(const QString &path)
    {
        h.dialogs.fileNames.push_back(path);
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    SearchPage *page() { return qobject_cast<SearchPage *>(h.window().page(Page::Search)); }
    QTreeWidget *results() { return h.find<QTreeWidget>("搜索超级列表框"); }
    QPushButton *searchButton() { return h.find<QPushButton>("搜索按钮"); }

    // Opens the page from the toolbar, types the keyword and clicks "搜索".
    void search(const QString &keyword, const QString &scope = "搜人员姓名单选框")
    {
        h.window().showPage(Page::Search);
        ASSERT_EQ(h.window().tabs()->currentIndex(), Page::Search);
        h.find<QRadioButton>(scope)->click();
        QLineEdit *box = h.find<QLineEdit>("搜索编辑框");
        box->clear();
        for (QChar c : keyword) // as a keyboard or an input method delivers it
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        searchButton()->click();
    }
    bool waitUntilIdle()
    {
        return waitFor([&] { return !page()->isRunning(); });
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int i = 0; i < results()->topLevelItemCount(); ++i)
            out.append(results()->topLevelItem(i)->text(c));
        return out;
    }
};

} // namespace

TEST_F(SearchGui, ListsEveryPathAndGoesToTheChosenOne)
{
    openNetwork();
    search("  四 ");
    EXPECT_EQ(searchButton()->text(), "停止");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(searchButton()->text(), "搜索");
    QTreeWidget *list = results();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(column(3), QStringList({"我/亲人/表亲/李四", "我/张三/李四"}));
    EXPECT_EQ(column(4), QStringList({"1/10/11/12", "1/20/12"}));
    QTreeWidgetItem *first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), "李四");
    EXPECT_EQ(first->text(1), "李四名");
    EXPECT_EQ(first->text(2), "女");
    EXPECT_EQ(first->data(0, Qt::UserRole).toInt(), 12);
    EXPECT_FALSE(first->icon(0).isNull());
    EXPECT_EQ(list->columnWidth(3), 450);
    EXPECT_TRUE(list->headerItem()->text(0) == "人际树项目名");

    // The groups 亲人 and 表亲 are not loaded yet; a click on the row reveals 李四 three levels deep.
    const QRect r = list->visualItemRect(first);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(40, r.center().y()));
    ASSERT_TRUE(waitFor([&] { return h.window().currentPerson().itemNumber() == 12; }));
    QTreeWidgetItem *current = h.window().mainTree()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(TreeModel::numberOf(current), 12);
    ASSERT_TRUE(current->parent() && current->parent()->parent());
    EXPECT_EQ(TreeModel::numberOf(current->parent()), 11);
    EXPECT_EQ(TreeModel::numberOf(current->parent()->parent()), 10);
    EXPECT_EQ(h.window().tabs()->currentIndex(), Page::General);

    // The second path goes through 张三.
    search("李四");
    ASSERT_TRUE(waitUntilIdle());
    results()->topLevelItem(1)->setSelected(true);
    results()->setCurrentItem(results()->topLevelItem(1));
    ASSERT_TRUE(waitFor([&] {
        QTreeWidgetItem *c = h.window().mainTree()->currentItem();
        return c && c->parent() && TreeModel::numberOf(c->parent()) == 20;
    }));

    h.window().showPage(Page::Search);
    h.find<QPushButton>("清空搜索按钮")->click();
    EXPECT_EQ(results()->topLevelItemCount(), 0);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(SearchGui, PinyinFindsNamesTypedAsLetters)
{
    openNetwork();
    for (const char *typed : {"ls", "lisi", "LiS"}) {
        search(typed);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(column(3), QStringList({"我/亲人/表亲/李四", "我/张三/李四"})) << typed;
    }
    // The same letters in another scope are only letters.
    search("ls", "搜一般信息单选框");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(results()->topLevelItemCount(), 0);
}

TEST_F(SearchGui, ASearchWithoutHitsSaysSoInTheResultArea)
{
    openNetwork();
    QLabel *nothing = h.find<QLabel>("搜索无结果标签");
    search("无此人");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(results()->topLevelItemCount(), 0);
    EXPECT_TRUE(nothing->isVisible());
    EXPECT_TRUE(nothing->text().startsWith("没有找到"));
    // A search with hits, and clearing the list, take the words away.
    search("李四");
    EXPECT_FALSE(nothing->isVisible());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(nothing->isVisible());
    search("无此人");
    ASSERT_TRUE(waitUntilIdle());
    h.find<QPushButton>("清空搜索按钮")->click();
    EXPECT_FALSE(nothing->isVisible());
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(SearchGui, StopEndsALargeSearchAndLeavingThePageToo)
{
    openLarge(20000);
    search(""); // every person is a row: many slices
    QCoreApplication::processEvents();
    ASSERT_TRUE(page()->isRunning());
    searchButton()->click();
    EXPECT_FALSE(page()->isRunning());
    EXPECT_EQ(searchButton()->text(), "搜索");
    const int listed = results()->topLevelItemCount();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(results()->topLevelItemCount(), listed);

    // Slices are short, so the window answers while it runs; a full run lists everyone.
    search("");
    ASSERT_TRUE(waitFor([&] { return !page()->isRunning(); }, 30000));
    EXPECT_EQ(results()->topLevelItemCount(), 20000);
    EXPECT_LT(page()->longestSlice(), 200);

    // Leaving the page stops a running search.
    search("人1");
    ASSERT_TRUE(page()->isRunning());
    h.window().tabs()->setCurrentIndex(Page::General);
    EXPECT_FALSE(page()->isRunning());
    EXPECT_EQ(searchButton()->text(), "搜索");
}

TEST_F(SearchGui, WithoutDatabaseTellsTheUser)
{
    search("张");
    EXPECT_FALSE(page()->isRunning());
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, "提示");
    EXPECT_EQ(h.dialogs.messages[0].text, "请打开一个数据库或新建一个数据库再操作。");
    EXPECT_EQ(searchButton()->text(), "搜索");
}
