// The customer page driven through the real main window: real boxes, chart and buttons, real database files,
// scripted dialogs.
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "customer/CustomerPage.h"
#include "customer/EvaluationChart.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

using Fields = std::vector<std::pair<QString, QVariant>>;

class CustomerGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(QStringLiteral("SYDLC"), QStringLiteral("假"));
        h.start();
    }

    MainWindow &w() { return h.window(); }
    PersonStore &store() { return w().store(); }

    // A file whose root "我" has one child, person 2, with the given fields; person 2 is shown on the customer
    // page.
    void openWithPerson(const Fields &fields)
    {
        const QString path = h.dataPath(QStringLiteral("客户.edb"));
        {
            PersonStore file;
            ASSERT_TRUE(file.create(path));
            ASSERT_EQ(file.open(path, {}, ShareMode::Shared), OpenResult::Success);
            TreeStore tree(file);
            ASSERT_TRUE(tree.addRecord(1, QStringLiteral("我"), QStringLiteral("男"), 1));
            ASSERT_TRUE(tree.addRecord(2, QStringLiteral("客户甲"), QStringLiteral("男")));
            ASSERT_TRUE(file.findRecord(2));
            ASSERT_TRUE(fields.empty() || file.write(fields));
            ASSERT_TRUE(tree.writeChildren(1, childlist::encode({2})));
        }
        h.dialogs.fileNames.push_back(path);
        w().openDatabase();
        ASSERT_TRUE(w().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
        w().treeModel()->showPerson(w().mainTree()->topLevelItem(0)->child(0));
        settle();
        ASSERT_EQ(w().state().currentItemNumber, 2);
        w().showPage(Page::Customer);
        settle();
    }

    QCheckBox *box(const char *name) { return h.find<QCheckBox>(QString::fromUtf8(name)); }
    EvaluationChart *chart() { return h.find<EvaluationChart>(QStringLiteral("客户评估柱状图控件")); }
    QLineEdit *valueBox() { return h.find<QLineEdit>(QStringLiteral("客户评估数值编辑框")); }

    void click(const char *name)
    {
        auto *b = h.find<QPushButton>(QString::fromUtf8(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    QString stored(const QString &field)
    {
        EXPECT_TRUE(store().findRecord(2));
        return store().read(field).toString();
    }

    // A click on the chart at a bar's middle and a height.
    void clickBar(int bar, int y)
    {
        const customer::ChartGeometry g(chart()->width());
        const int x = int(customer::ChartGeometry::Left + (bar - 0.5) * g.slot);
        QTest::mouseClick(chart(), Qt::LeftButton, {}, QPoint(x, y));
        settle();
    }
};

TEST_F(CustomerGui, CategoriesAreTickedInOrderAndSavedOnlyWhenChanged)
{
    openWithPerson({{QStringLiteral("客户概况"), QStringLiteral("老客户")}});
    click("客户概况修改按钮");
    ASSERT_TRUE(valueBox()->isVisible());
    h.clickBox(box("潜在供货选择框"));
    h.clickBox(box("需求选择框"));
    h.clickBox(box("潜在供货选择框"));
    click("客户概况修改按钮"); // 保存
    EXPECT_EQ(stored(QStringLiteral("客户类别")), "0");
    EXPECT_EQ(stored(QStringLiteral("客户评估")), "0■0■0■0■0■0■0■0■");
    EXPECT_EQ(stored(QStringLiteral("客户概况")), QStringLiteral("老客户"));
    EXPECT_FALSE(valueBox()->isVisible());
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("客户概况修改按钮"))->text(), QStringLiteral("开始修改"));
    EXPECT_TRUE(w().mainTree()->isEnabled());
    // Outside an edit the boxes take no clicks.
    h.clickBox(box("合作选择框"));
    EXPECT_FALSE(box("合作选择框")->isChecked());
}

TEST_F(CustomerGui, StoredCategoriesAndEvaluationAreReadLeniently)
{
    openWithPerson({{QStringLiteral("客户类别"), QStringLiteral("３１３")}, {QStringLiteral("客户评估"), "50■60■"}});
    EXPECT_TRUE(box("潜在需求选择框")->isChecked());
    EXPECT_TRUE(box("潜在经销选择框")->isChecked());
    EXPECT_FALSE(box("需求选择框")->isChecked());
    EXPECT_EQ(chart()->values(), (customer::Evaluation{50, 60, 0, 0, 0, 0, 0, 0}));
    click("客户概况修改按钮");
    h.clickBox(box("潜在经销选择框")); // the digit stored twice goes entirely
    click("客户概况修改按钮");
    EXPECT_EQ(stored(QStringLiteral("客户类别")), "1");
    EXPECT_EQ(stored(QStringLiteral("客户评估")), "50■60■0■0■0■0■0■0■");
}

TEST_F(CustomerGui, TheValueBoxAndTheChartEditTheEvaluation)
{
    openWithPerson({});
    click("客户概况修改按钮");
    valueBox()->setFocus();
    const std::pair<const char *, const char *> typed[] = {{"150", "100"}, {"-5", "0"}, {"42", "42"}};
    for (const auto &[keys, shown] : typed) {
        valueBox()->selectAll();
        QTest::keyClicks(valueBox(), QString::fromUtf8(keys));
        EXPECT_EQ(valueBox()->text(), QString::fromUtf8(shown)) << keys;
    }
    click("客户评估确定按钮");
    EXPECT_EQ(chart()->values()[0], 42);

    auto *items = h.find<QComboBox>(QStringLiteral("客户评估项目组合框"));
    items->setCurrentIndex(2);
    clickBar(3, 16);
    EXPECT_EQ(chart()->values()[2], 100);
    EXPECT_EQ(valueBox()->text(), "100");
    clickBar(3, 85);
    EXPECT_EQ(chart()->values()[2], 50);
    clickBar(3, chart()->height() - 1); // below the zero line
    EXPECT_EQ(chart()->values()[2], 0);
    clickBar(3, 85);
    click("客户概况修改按钮");
    EXPECT_EQ(stored(QStringLiteral("客户评估")), "42■0■50■0■0■0■0■0■");
}

TEST_F(CustomerGui, CancelRestoresChartBoxesAndOverview)
{
    openWithPerson({{QStringLiteral("客户类别"), "2"}, {QStringLiteral("客户评估"), "1■2■3■4■5■6■7■8■"}});
    click("客户概况修改按钮");
    h.clickBox(box("经销选择框"));
    h.clickBox(box("竞争选择框"));
    clickBar(5, 16);
    h.find<QPlainTextEdit>(QStringLiteral("客户概况编辑框"))->setPlainText(QStringLiteral("改过"));
    click("客户概况取消按钮");
    EXPECT_TRUE(box("经销选择框")->isChecked());
    EXPECT_FALSE(box("竞争选择框")->isChecked());
    EXPECT_EQ(chart()->values(), (customer::Evaluation{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(h.find<QPlainTextEdit>(QStringLiteral("客户概况编辑框"))->toPlainText().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("客户类别")), "2");
    // Bar clicks outside an edit change nothing.
    clickBar(5, 16);
    EXPECT_EQ(chart()->values()[4], 5);
}

TEST_F(CustomerGui, TheSwatchPicksTheChartColour)
{
    openWithPerson({});
    const customer::ChartGeometry g(chart()->width());
    h.dialogs.colours.push_back(0x00FF00u);
    h.dialogs.colours.push_back(0x0000FFu);
    QTest::mouseClick(chart(), Qt::LeftButton, {}, QPoint(int(8 * g.slot + 46), 16));
    settle();
    EXPECT_EQ(h.settings().readColour(QStringLiteral("ZZTS")), 0x00FF00);
    EXPECT_EQ(chart()->colour(), QColor(0, 255, 0));
    QTest::mouseClick(chart(), Qt::LeftButton, {}, QPoint(int(8 * g.slot + 46), 16));
    settle();
    EXPECT_EQ(h.settings().readColour(QStringLiteral("ZZTS")), 0xFF0000); // blue, written as 0x00BBGGRR
    EXPECT_EQ(chart()->colour(), QColor(0, 0, 255));
}

TEST_F(CustomerGui, StrategyTextsAndTheSubPageQuestion)
{
    openWithPerson({{QStringLiteral("客户特点"), QStringLiteral("爽快")}});
    auto *tabs = h.find<QTabWidget>(QStringLiteral("客户选择夹"));
    tabs->setCurrentIndex(CustomerPage::Strategy);
    settle();
    EXPECT_EQ(h.find<QPlainTextEdit>(QStringLiteral("客户特点编辑框"))->toPlainText(), QStringLiteral("爽快"));
    click("商业策略修改按钮");
    h.find<QPlainTextEdit>(QStringLiteral("我的策略编辑框"))->setPlainText(QStringLiteral("多联系  "));
    // Leaving the sub-page asks first; yes saves.
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    tabs->setCurrentIndex(CustomerPage::Profile);
    settle();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("您已修改了数据，是否保存？"));
    EXPECT_EQ(tabs->currentIndex(), int(CustomerPage::Profile));
    EXPECT_EQ(stored(QStringLiteral("我的策略")), QStringLiteral("多联系"));
    EXPECT_EQ(stored(QStringLiteral("客户特点")), QStringLiteral("爽快"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

} // namespace
