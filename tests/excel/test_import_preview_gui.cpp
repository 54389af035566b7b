// The window "导入预览" driven through the real main window: a workbook imported into a database that already holds
// some of its people, the group and row choices, the refusal of an update without its person, a cancel, and the
// tree, pages and database afterwards.
#include "support/DatabaseBuilder.h"
#include "support/ImportPreview.h"
#include "support/MainWindowHarness.h"
#include "support/PlainTextChecks.h"
#include "support/WaitFor.h"
#include "support/Workbooks.h"

#include "app/MainWindow.h"
#include "excel/WorkbookBridge.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;
using matching::MatchKind;

namespace
{

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

std::string s(const QString &text)
{
    return text.toStdString();
}

// 我 (1) lists 朋友 (2) and 同事 (3). 朋友 lists 张三 (10, with his child 小张 20 and an event), 李四 (11) and 王五
// (12, gender unknown); 同事 lists another 王五 (13).
class ImportPreviewGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        DatabaseBuilder db(h.dataPath(QStringLiteral("名单.edb")));
        db.person(1, u("我"), Gender::Male, 1).children({2, 3}).with(F::姓名, u("我"));
        db.group(2, u("朋友")).children({10, 11, 12});
        db.group(3, u("同事")).children({13});
        db.person(10, u("张三"), Gender::Male)
            .children({20})
            .with({{F::姓名, u("张三")},
                   {F::个人电话, u("13800000001")},
                   {F::个人电话2, u("13800000002")},
                   {F::单位名称, u("甲公司")},
                   {F::当前事务, u("聚会■内容■◎")}});
        db.person(11, u("李四"), Gender::Female)
            .with({{F::姓名, u("李四")}, {F::个人电话, u("13900000001")}, {F::个人电邮, u("li@example.com")}});
        db.person(12, u("王五"), Gender::Unknown).with({{F::姓名, u("王五")}, {F::个人电话, u("13700000001")}});
        db.person(13, u("王五"), Gender::Male).with({{F::姓名, u("王五")}, {F::个人电话, u("13700000002")}});
        db.person(20, u("小张"), Gender::Male).with(F::姓名, u("小张"));
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << s(h.dialogs.lastText());
        ASSERT_TRUE(h.waitUntilActive());
    }

    void TearDown() override { EXPECT_EQ(h.dialogs.unexpected, 0); }

    RelationTreeWidget *tree() { return h.window().mainTree(); }
    TreeModel &model() { return *h.window().treeModel(); }
    PersonStore &store() { return h.window().store(); }

    QTreeWidgetItem *itemOf(int number)
    {
        const QList<QTreeWidgetItem *> items = model().instancesOf(number);
        return items.isEmpty() ? nullptr : items.last();
    }

    std::vector<int> storedChildren(int number)
    {
        const auto r = TreeStore(store()).record(number);
        return r ? childlist::decode(r->children) : std::vector<int>{-1};
    }

    QString storedText(int number, FieldId field)
    {
        store().goFirst();
        return store().find(F::项目编号, number) ? store().read(field).toString() : QStringLiteral("<none>");
    }

    std::vector<PersonRecord> everyRecord()
    {
        std::vector<PersonRecord> records;
        for (int i = 1; i <= store().recordCount(); ++i) {
            EXPECT_TRUE(store().goTo(i));
            records.push_back(store().readRecord().value_or(PersonRecord()));
        }
        return records;
    }

    // Starts "从Excel导入" on the item and returns the preview it opens.
    ImportPreviewWindow *startImport(QTreeWidgetItem *at, bool asChildren, const QString &book)
    {
        tree()->setCurrentItem(at);
        h.dialogs.fileNames.push_back(book);
        QAction *entry =
            h.window().treeEditor()->action(asChildren ? u("添加子级项目/从Excel导入") : u("添加同级项目/从Excel导入"));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        h.window().treeEditor()->updateMenuState();
        entry->trigger();
        settle();
        return importPreview();
    }

    // The list as it was exported, with 张三's second phone changed, his unit moved and a home phone added.
    QString reexported()
    {
        return writeBook(h.dataPath(QStringLiteral("再导入.xlsx")),
                         {{u("姓名"), u("性别"), u("手机"), u("手机2"), u("单位名称"), u("家庭电话")},
                          {u("张三"), u("男"), u("13800000001"), u("13800000099"), u("乙公司"), u("010-1234")},
                          {u("李四"), u("女"), u("13900000001"), u(""), u(""), u("")}});
    }
};

} // namespace

// A list exported and imported again under another group, with one phone changed: the preview shows both persons
// as matching with what differs; with the file's values chosen for the group, no one is doubled, the changed
// values are written, and both stay where they were.
TEST_F(ImportPreviewGui, AReimportedListUpdatesInsteadOfDoubling)
{
    const int recordsBefore = store().recordCount();
    ImportPreviewWindow *preview = startImport(itemOf(3), true, reexported());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), u("导入预览"));
    EXPECT_TRUE(preview->isModal());
    EXPECT_EQ(preview->tabs()->tabText(0), u("新增（0）"));
    EXPECT_EQ(preview->tabs()->tabText(1), u("匹配（2）"));
    EXPECT_EQ(preview->tabs()->tabText(2), u("可能匹配（0）"));
    EXPECT_EQ(preview->tabs()->currentIndex(), 1);
    QTableView *table = preview->table(MatchKind::Match);
    ASSERT_EQ(table->model()->rowCount(), 2);
    auto cell = [&](int row, int column) { return table->model()->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, ImportPlanModel::NameColumn), u("张三"));
    EXPECT_EQ(cell(0, ImportPlanModel::ActionColumn), u("更新已有人员"));
    EXPECT_EQ(cell(0, ImportPlanModel::ModeColumn), u("只填空白字段"));
    EXPECT_TRUE(cell(0, ImportPlanModel::ContentColumn).contains(u("个人电话2：13800000002 → 13800000099")));
    EXPECT_EQ(cell(0, ImportPlanModel::WritesColumn), u("家庭电话"));
    EXPECT_EQ(cell(1, ImportPlanModel::ContentColumn), u("与已有人员相同"));
    EXPECT_TRUE(preview->detailsBox()->toPlainText().contains(u("单位名称：甲公司 → 乙公司（保留原值）")));
    EXPECT_EQ(preview->countsLabel()->text(), u("将新增0人、更新1人、跳过0人；1人没有需要填写或更改的内容。"));

    // The file's values win for the whole group.
    pick(preview->groupMode(MatchKind::Match), u("以导入值为准"));
    EXPECT_EQ(cell(0, ImportPlanModel::ModeColumn), u("以导入值为准"));
    EXPECT_EQ(cell(0, ImportPlanModel::WritesColumn), u("个人电话2、家庭电话、单位名称"));
    click(preview->importButton());

    EXPECT_FALSE(previewShown());
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, u("新增0人、更新1人、跳过0人。另有1人没有需要填写或更改的内容。"));
    EXPECT_EQ(store().recordCount(), recordsBefore);
    EXPECT_EQ(storedText(10, F::个人电话), u("13800000001"));
    EXPECT_EQ(storedText(10, F::个人电话2), u("13800000099"));
    EXPECT_EQ(storedText(10, F::单位名称), u("乙公司"));
    EXPECT_EQ(storedText(10, F::家庭电话), u("010-1234"));
    EXPECT_EQ(storedText(10, F::当前事务), u("聚会■内容■◎"));
    EXPECT_EQ(storedChildren(10), std::vector<int>{20});
    EXPECT_EQ(storedChildren(2), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(storedChildren(3), std::vector<int>{13});
    EXPECT_EQ(itemOf(3)->childCount(), 1);

    // The same file once more: nothing left to change.
    h.dialogs.clearRecords();
    preview = startImport(itemOf(3), true, reexported());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->countsLabel()->text(), u("将新增0人、更新0人、跳过0人；2人没有需要填写或更改的内容。"));
    click(preview->importButton());
    EXPECT_EQ(h.dialogs.lastText(), u("新增0人、更新0人、跳过0人。另有2人没有需要填写或更改的内容。"));
    EXPECT_EQ(store().recordCount(), recordsBefore);
}

// "取消" and Esc close the preview with the database, the tree and the numbering exactly as they were, and
// without a message.
TEST_F(ImportPreviewGui, CancelInThePreviewWritesNothing)
{
    const QString book =
        writeBook(h.dataPath(QStringLiteral("新旧.xlsx")), {{u("姓名"), u("手机"), u("家庭电话")},
                                                            {u("张三"), u("13800000001"), u("010-1234")},
                                                            {u("孙七"), u("13600000001"), u("")}});
    const std::vector<PersonRecord> before = everyRecord();
    const int highest = TreeStore(store()).highestNumber();
    const int shownUnderFriends = itemOf(2)->childCount();
    for (const char *way : {"button", "Esc"}) {
        SCOPED_TRACE(way);
        ImportPreviewWindow *preview = startImport(itemOf(2), true, book);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->plan().size(), 2);
        if (QString::fromUtf8(way) == u("button"))
            click(preview->cancelButton());
        else {
            QTest::keyClick(preview, Qt::Key_Escape);
            settle();
        }
        EXPECT_FALSE(previewShown());
        EXPECT_TRUE(h.dialogs.messages.empty());
        EXPECT_EQ(everyRecord(), before);
        EXPECT_EQ(TreeStore(store()).highestNumber(), highest);
        EXPECT_EQ(itemOf(2)->childCount(), shownUnderFriends);
        EXPECT_EQ(tree()->currentItem(), itemOf(2));
    }
}

// Two persons share the name of one in the file: an update is refused until the user picks one of them in the
// row, and then the chosen one is updated: his unknown gender and empty home phone are filled, his tree images
// follow, and the pages that show him show the new values. The new person of the file is added beside him.
TEST_F(ImportPreviewGui, SeveralNamesakesAskWhichToUpdate)
{
    const QString book = writeBook(
        h.dataPath(QStringLiteral("同名.xlsx")),
        {{u("姓名"), u("性别"), u("家庭电话")}, {u("王五"), u("男"), u("010-5555")}, {u("孙七"), u("女"), u("")}});
    ASSERT_TRUE(h.window().goToPath({1, 2, 12}));
    ASSERT_EQ(h.window().currentPerson().itemNumber(), 12);
    ASSERT_EQ(TreeModel::imageOf(itemOf(12)), TreeImage::Unknown);
    ImportPreviewWindow *preview = startImport(itemOf(12), false, book);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->tabs()->tabText(0), u("新增（1）"));
    EXPECT_EQ(preview->tabs()->tabText(2), u("可能匹配（1）"));
    QTableView *table = preview->table(MatchKind::Possible);
    const QModelIndex target = table->model()->index(0, ImportPlanModel::TargetColumn);
    EXPECT_EQ(table->model()->index(0, ImportPlanModel::ActionColumn).data().toString(), u("添加为新人员"));
    EXPECT_EQ(target.data().toString(), u("（同名2位）"));

    // The group is to be updated, but whom to update in 王五's row is not known yet.
    pick(preview->groupAction(MatchKind::Possible), u("更新已有人员"));
    EXPECT_EQ(target.data().toString(), u("（请选择要更新的人员）"));
    EXPECT_TRUE(preview->countsLabel()->text().contains(u("1人还没有选定要更新哪一位已有人员")));
    preview->tabs()->setCurrentIndex(0);
    click(preview->importButton());
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.startsWith(u("有1人选了“更新已有人员”"))) << s(h.dialogs.messages[0].text);
    ASSERT_TRUE(previewShown());
    EXPECT_EQ(preview->tabs()->currentIndex(), 2);
    EXPECT_EQ(table->currentIndex(), target);
    EXPECT_TRUE(preview->detailsBox()->toPlainText().contains(u("编号12：13700000001")));
    EXPECT_TRUE(preview->detailsBox()->toPlainText().contains(u("编号13：13700000002")));

    // The row's own list of the namesakes.
    table->edit(target);
    auto *box = table->viewport()->findChild<QComboBox *>(QStringLiteral("导入预览选择框"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    pick(box, u("编号12：13700000001"));
    EXPECT_EQ(target.data().toString(), u("编号12：13700000001"));
    EXPECT_EQ(table->model()->index(0, ImportPlanModel::WritesColumn).data().toString(), u("性别、家庭电话"));
    h.dialogs.clearRecords();
    click(preview->importButton());

    EXPECT_FALSE(previewShown());
    EXPECT_EQ(h.dialogs.lastText(), u("新增1人、更新1人、跳过0人。"));
    EXPECT_EQ(storedText(12, F::性别), Gender::Male);
    EXPECT_EQ(storedText(12, F::家庭电话), u("010-5555"));
    EXPECT_EQ(storedText(13, F::家庭电话), QString());
    EXPECT_EQ(storedChildren(2), (std::vector<int>{10, 11, 12, 21}));
    EXPECT_EQ(TreeModel::imageOf(itemOf(12)), TreeImage::Male);
    EXPECT_EQ(itemOf(21)->text(0), u("孙七"));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 12);
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("家话编辑框1"))->text(), u("010-5555"));
}

// Ten thousand persons: one table row each in a model, not a widget each; the group's choice reaches every row.
TEST_F(ImportPreviewGui, TenThousandPersonsInOneTable)
{
    std::vector<QStringList> rows{{u("姓名"), u("手机")}};
    for (int i = 0; i < 10000; ++i)
        rows.push_back({u("客户%1").arg(i), u("1350%1").arg(i, 7, 10, QLatin1Char('0'))});
    const QString book = writeBook(h.dataPath(QStringLiteral("万人.xlsx")), rows);
    const int recordsBefore = store().recordCount();
    ImportPreviewWindow *preview = startImport(itemOf(3), true, book);
    ASSERT_NE(preview, nullptr);
    QTableView *table = preview->table(MatchKind::New);
    ASSERT_EQ(table->model()->rowCount(), 10000);
    EXPECT_LT(preview->findChildren<QWidget *>().size(), 200);
    EXPECT_EQ(table->model()->index(9999, ImportPlanModel::NameColumn).data().toString(), u("客户9999"));

    pick(preview->groupAction(MatchKind::New), u("跳过"));
    EXPECT_EQ(table->model()->index(9999, ImportPlanModel::ActionColumn).data().toString(), u("跳过"));
    EXPECT_EQ(preview->countsLabel()->text(), u("将新增0人、更新0人、跳过10000人。"));
    // One of them is added after all.
    table->model()->setData(table->model()->index(5000, ImportPlanModel::ActionColumn), 0);
    click(preview->importButton());
    EXPECT_EQ(h.dialogs.lastText(), u("新增1人、更新0人、跳过9999人。"));
    EXPECT_EQ(store().recordCount(), recordsBefore + 1);
    EXPECT_EQ(storedChildren(3), (std::vector<int>{13, 21}));
    EXPECT_EQ(storedText(21, F::姓名), u("客户5000"));
}

// Names and values that look like HTML are shown as typed in every part of the preview.
TEST_F(ImportPreviewGui, MarkupInTheFileIsShownAsTyped)
{
    // Without spaces: the workbook import takes them out of every cell.
    const QStringList markup = {u("<b>粗</b>"), u("<i>斜</i>"), u("<u>线</u>")};
    const QString book = writeBook(h.dataPath(QStringLiteral("标记.xlsx")), {{u("姓名"), u("手机"), u("单位名称")},
                                                                             {u("张三"), u("13800000001"), markup[2]},
                                                                             {markup[0], u("13600000001"), markup[1]}});
    ImportPreviewWindow *preview = startImport(itemOf(2), true, book);
    ASSERT_NE(preview, nullptr);
    // The new person named in markup, and 张三 whose unit arrives in markup.
    for (const auto &[tab, shown] : {std::pair{0, markup[0]}, std::pair{1, markup[2]}}) {
        preview->tabs()->setCurrentIndex(tab);
        settle();
        EXPECT_EQ(richLabelsShowing({preview}, markup).toStdString(), "");
        EXPECT_EQ(richToolTipsShowing({preview}, markup).toStdString(), "");
        EXPECT_TRUE(preview->detailsBox()->toPlainText().contains(shown)) << s(preview->detailsBox()->toPlainText());
    }
    EXPECT_EQ(preview->table(MatchKind::New)->model()->index(0, ImportPlanModel::NameColumn).data().toString(),
              markup[0]);
    click(preview->cancelButton());
}
