// The customer page driven through the real main window: real boxes, chart and buttons, real database files,
// scripted dialogs.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "common/ListSeparators.h"
#include "customer/CustomerPage.h"
#include "customer/EvaluationChart.h"
#include "customer/OrdersTab.h"
#include "customer/ProductsTab.h"
#include "files/FileActionsMenu.h"
#include "files/RelatedFiles.h"
#include "pages/GeneralPage.h"
#include "pages/ListEditor.h"
#include "store/PersonStore.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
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
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }

    MainWindow &w() { return h.window(); }
    PersonStore &store() { return w().store(); }

    // A file whose root "我" has one child, person 2, with the given fields; person 2 is shown on the customer
    // page.
    void openWithPerson(const Fields &fields)
    {
        DatabaseBuilder db(h.dataPath(QStringLiteral("客户.edb")));
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2});
        db.person(2, QStringLiteral("客户甲"), Gender::Male).with(fields);
        h.dialogs.fileNames.push_back(db.close());
        w().openDatabase();
        ASSERT_TRUE(w().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
        w().treeModel()->showPerson(w().mainTree()->topLevelItem(0)->child(0));
        settle();
        ASSERT_EQ(w().currentPerson().itemNumber(), 2);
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
        // A button on a page of the order editor tab is reached as a user reaches it: that page is shown first.
        if (auto *editors = h.find<QTabWidget>(QStringLiteral("订单编辑高级选择夹"))) {
            for (int page = 0; page < editors->count(); ++page) {
                if (editors->widget(page)->isAncestorOf(b) && editors->currentIndex() != page) {
                    editors->setCurrentIndex(page);
                    settle();
                }
            }
        }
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

TEST_F(CustomerGui, TheGeneralPageMarksACustomerAndLeadsToTheCustomerPage)
{
    openWithPerson({});
    auto *general = qobject_cast<GeneralPage *>(w().page(Page::General));
    ASSERT_NE(general, nullptr);
    EXPECT_FALSE(general->customerMarkerShowsCustomer());
    // Saving a category turns the marker; the root, with none, shows the other picture again.
    click("客户概况修改按钮");
    h.clickBox(box("经销选择框"));
    click("客户概况修改按钮");
    EXPECT_TRUE(general->customerMarkerShowsCustomer());
    w().treeModel()->showPerson(w().mainTree()->topLevelItem(0));
    settle();
    EXPECT_FALSE(general->customerMarkerShowsCustomer());
    w().treeModel()->showPerson(w().mainTree()->topLevelItem(0)->child(0));
    settle();
    EXPECT_TRUE(general->customerMarkerShowsCustomer());
    ASSERT_EQ(w().tabs()->currentIndex(), Page::General);
    QTest::mouseClick(general->customerMarker(), Qt::LeftButton);
    settle();
    EXPECT_EQ(w().tabs()->currentIndex(), Page::Customer);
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
    EXPECT_EQ(h.settings().readColour(SettingKey::ChartColour), 0x00FF00);
    EXPECT_EQ(chart()->colour(), QColor(0, 255, 0));
    QTest::mouseClick(chart(), Qt::LeftButton, {}, QPoint(int(8 * g.slot + 46), 16));
    settle();
    EXPECT_EQ(h.settings().readColour(SettingKey::ChartColour), 0xFF0000); // blue, written as 0x00BBGGRR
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

class ProductsGui : public CustomerGui
{
protected:
    ProductsTab *tab() { return qobject_cast<CustomerPage *>(w().page(Page::Customer))->products(); }

    void openProducts(const Fields &fields)
    {
        openWithPerson(fields);
        h.find<QTabWidget>(QStringLiteral("客户选择夹"))->setCurrentIndex(CustomerPage::Products);
        settle();
    }

    void type(const char *box, const QString &text) { h.find<QLineEdit>(QString::fromUtf8(box))->setText(text); }
    void chooseCategory(int index) { h.find<QComboBox>(QStringLiteral("商品类别组合框"))->setCurrentIndex(index); }
    QStringList names(int category)
    {
        QStringList out;
        for (const customer::ProductEntry &e : tab()->entries(category))
            out << e.name;
        return out;
    }
    QList<customer::ProductEntry> storedProducts(const char *field)
    {
        return customer::decodeProducts(stored(QString::fromUtf8(field)));
    }
    QString picturePath(const QString &name)
    {
        const QString path = h.run.filePath(name);
        QImage image(20, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(ProductsGui, AddingToAnotherCategorySwitchesTheDisplay)
{
    openProducts({{QStringLiteral("经销商品"), "J1■文具■■■■■■■◎"}});
    EXPECT_TRUE(h.find<QRadioButton>(QStringLiteral("经销商品单选框"))->isChecked());
    EXPECT_EQ(h.find<QRadioButton>(QStringLiteral("经销商品单选框"))->styleSheet(),
              "color: #0000ff;"); // 0xFF0000 as 0x00BBGGRR
    type("商品名称编辑框", QStringLiteral("纸张"));
    type("商品成本编辑框", "3");
    type("商品报价编辑框", "5");
    chooseCategory(2);
    click("商品加入按钮");
    EXPECT_EQ(tab()->displayed(), 2);
    EXPECT_TRUE(h.find<QRadioButton>(QStringLiteral("供货商品单选框"))->isChecked());
    EXPECT_EQ(tab()->current(2), 1);
    EXPECT_EQ(tab()->listEditor()->selectedRow(), 0);
    const QList<customer::ProductEntry> supplies = storedProducts("供货商品");
    ASSERT_EQ(supplies.size(), 1);
    EXPECT_EQ(supplies.first().name, QStringLiteral("纸张"));
    EXPECT_EQ(supplies.first().price, "5");
    EXPECT_EQ(supplies.first().cost, "3");
    EXPECT_EQ(storedProducts("经销商品").size(), 1);

    // A pasted separator never reaches the list: the rest of the paste goes in.
    for (const char *box : {"商品编号编辑框", "商品名称编辑框", "商品规格编辑框"}) {
        auto *edit = h.find<QLineEdit>(QString::fromUtf8(box));
        edit->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("甲■乙◎丙"));
        edit->paste();
        EXPECT_FALSE(listsep::containsSeparator(edit->text())) << box;
    }
    type("商品名称编辑框", QStringLiteral("胶水"));
    auto *description = h.find<QPlainTextEdit>(QStringLiteral("商品简介编辑框"));
    description->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("好■◇用"));
    description->paste();
    chooseCategory(2);
    click("商品加入按钮");
    const QList<customer::ProductEntry> after = storedProducts("供货商品");
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.last().description, QStringLiteral("好用"));
    EXPECT_EQ(after.last().name, QStringLiteral("胶水"));
}

TEST_F(ProductsGui, SavingWithAnotherCategoryCopiesAndNamesAreCheckedOnlyOnAdd)
{
    openProducts({{QStringLiteral("需求商品"), "X1■钢笔■■■■■■■◎"}});
    tab()->listEditor()->selectRow(0);
    settle();
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("商品名称编辑框"))->text(), QStringLiteral("钢笔"));
    type("商品规格编辑框", QStringLiteral("黑色"));
    chooseCategory(1);
    click("商品保存按钮");
    EXPECT_EQ(storedProducts("需求商品").first().spec, QString());
    ASSERT_EQ(storedProducts("经销商品").size(), 1);
    EXPECT_EQ(storedProducts("经销商品").first().spec, QStringLiteral("黑色"));
    EXPECT_EQ(tab()->displayed(), 1);

    // A name of spaces cannot be added, but an existing product saves with an empty name.
    type("商品名称编辑框", QStringLiteral("  　"));
    click("商品加入按钮");
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("商品名移不能为空。"));
    EXPECT_EQ(names(1).size(), 1);
    tab()->listEditor()->selectRow(0);
    settle();
    type("商品名称编辑框", QString());
    chooseCategory(1);
    click("商品保存按钮");
    EXPECT_EQ(storedProducts("经销商品").first().name, QString());
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(ProductsGui, PicturesAreCopiedOnceIntoTheRelatedFilesFolder)
{
    openProducts({});
    const QString outside = picturePath(QStringLiteral("样品.png"));
    for (const char *name : {"甲", "乙"}) {
        h.dialogs.fileNames.push_back(outside);
        click("商品图片按钮");
        type("商品名称编辑框", QString::fromUtf8(name));
        chooseCategory(0);
        click("商品加入按钮");
    }
    const QList<customer::ProductEntry> needs = storedProducts("需求商品");
    ASSERT_EQ(needs.size(), 2);
    EXPECT_TRUE(needs[0].picture.startsWith(QStringLiteral("⊙"))) << needs[0].picture.toStdString();
    EXPECT_EQ(needs[0].picture, needs[1].picture);
    const QString folder = w().relatedFiles().folder();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    // A picture already in the folder is taken as it is.
    const QString inside = folder + QStringLiteral("已有.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(inside));
    h.dialogs.fileNames.push_back(inside);
    click("商品图片按钮");
    type("商品名称编辑框", QStringLiteral("丙"));
    chooseCategory(0);
    click("商品加入按钮");
    EXPECT_EQ(storedProducts("需求商品").last().picture, QStringLiteral("⊙已有.png"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(h.find<ProductPicture>(QStringLiteral("商品图片框"))->tag(), inside);
}

TEST_F(ProductsGui, SavingWithTheCategoryClearedSavesNothing)
{
    openProducts({{QStringLiteral("需求商品"), "X1■钢笔■■■■■■■◎"}});
    tab()->listEditor()->selectRow(0);
    settle();
    type("商品规格编辑框", QStringLiteral("黑色"));
    chooseCategory(-1);
    h.dialogs.messages.clear();
    click("商品保存按钮");
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages.back().text, QStringLiteral("请设置商品的类别。"));
    EXPECT_EQ(h.dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(stored(QStringLiteral("需求商品")), QStringLiteral("X1■钢笔■■■■■■■◎"));
    for (const char *field : {"经销商品", "供货商品"})
        EXPECT_EQ(stored(QString::fromUtf8(field)), QString()) << field;
    EXPECT_EQ(tab()->entries(0).first().spec, QString());
    EXPECT_EQ(tab()->displayed(), 0);
}

TEST_F(ProductsGui, ThePictureMenuActsOnThePicture)
{
    openProducts({});
    auto *picture = h.find<ProductPicture>(QStringLiteral("商品图片框"));
    auto *menu = tab()->findChild<FileActionsMenu *>();
    ASSERT_TRUE(menu);
    // The default picture has no file: no menu.
    QTest::mouseClick(picture, Qt::RightButton);
    settle();
    EXPECT_FALSE(menu->isVisible());

    h.dialogs.fileNames.push_back(picturePath(QStringLiteral("样品.png")));
    click("商品图片按钮");
    type("商品名称编辑框", QStringLiteral("纸张"));
    chooseCategory(0);
    click("商品加入按钮");
    const QString copy = picture->tag();
    ASSERT_EQ(copy, w().relatedFiles().folder() + QStringLiteral("样品.png"));
    const auto choose = [&](const QString &entry) {
        QTest::mouseClick(picture, Qt::RightButton);
        settle();
        ASSERT_TRUE(menu->isVisible()) << entry.toStdString();
        EXPECT_EQ(menu->title(), QStringLiteral("资料操作"));
        QAction *action = menu->findChild<QAction *>(entry);
        ASSERT_TRUE(action) << entry.toStdString();
        action->trigger();
        menu->close();
        settle();
    };

    choose(QStringLiteral("打开"));
    EXPECT_EQ(h.shell.openedFiles, QStringList{copy});
    h.dialogs.fileNames.push_back(QStringLiteral("/usr/bin/看图"));
    choose(QStringLiteral("打开方式"));
    ASSERT_EQ(h.shell.runPrograms.size(), 1);
    EXPECT_EQ(h.shell.runPrograms[0].first, QStringLiteral("/usr/bin/看图"));
    EXPECT_EQ(h.shell.runPrograms[0].second, copy);
    const QString saved = h.run.filePath(QStringLiteral("另存"));
    h.dialogs.fileNames.push_back(saved);
    choose(QStringLiteral("另存为"));
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral(".png")));
    EXPECT_TRUE(QFile::exists(copy));

    // "删除" marks the file for deletion and shows the default picture; the stored product keeps its reference
    // until it is saved.
    choose(QStringLiteral("删除"));
    EXPECT_EQ(w().relatedFiles().pendingDeletion(), QStringList{copy});
    EXPECT_TRUE(picture->tag().isEmpty());
    EXPECT_EQ(storedProducts("需求商品").first().picture, QStringLiteral("⊙样品.png"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(ProductsGui, APersonWhoseRecordVanishedKeepsTheChangeOnScreen)
{
    openProducts({});
    ASSERT_TRUE(store().findRecord(2));
    ASSERT_TRUE(store().write(QStringLiteral("项目编号"), 99));
    type("商品名称编辑框", QStringLiteral("纸张"));
    chooseCategory(0);
    click("商品加入按钮");
    EXPECT_EQ(names(0), QStringList{QStringLiteral("纸张")});
    EXPECT_EQ(tab()->listEditor()->rowCount(), 1);
    ASSERT_TRUE(store().findRecord(99));
    EXPECT_TRUE(store().read(QStringLiteral("需求商品")).toString().isEmpty());
}

class OrdersGui : public CustomerGui
{
protected:
    OrdersTab *tab() { return qobject_cast<CustomerPage *>(w().page(Page::Customer))->orders(); }

    void openOrders(const Fields &fields)
    {
        openWithPerson(fields);
        h.find<QTabWidget>(QStringLiteral("客户选择夹"))->setCurrentIndex(CustomerPage::Orders);
        settle();
    }

    void type(const char *box, const QString &text) { h.find<QLineEdit>(QString::fromUtf8(box))->setText(text); }

    void addOrder(const QString &title, QDate date, int list)
    {
        click("订单清空按钮");
        type("订单标题编辑框", title);
        h.find<QDateEdit>(QStringLiteral("订单时间日期框"))->setDate(date);
        h.find<QComboBox>(QStringLiteral("订单类别组合框"))->setCurrentIndex(list);
        click("订单加入按钮");
    }

    QString titles(int list)
    {
        QString out;
        for (const customer::OrderEntry &o : tab()->orders(list))
            out += o.title;
        return out;
    }
};

TEST_F(OrdersGui, EachEditorPageHoldsItsButtons)
{
    openOrders({});
    auto *editors = h.find<QTabWidget>(QStringLiteral("订单编辑高级选择夹"));
    ASSERT_TRUE(editors);
    ASSERT_EQ(editors->count(), 2);
    EXPECT_EQ(editors->tabText(0), QStringLiteral("订单概要编辑"));
    EXPECT_EQ(editors->tabText(1), QStringLiteral("订单商品编辑"));
    const struct {
        const char *name;
        int page;
    } widgets[] = {{"订单加入按钮", 0},   {"订单保存按钮", 0},    {"订单删除按钮", 0}, {"订单清空按钮", 0},
                   {"订商加入按钮", 1},   {"订商保存按钮", 1},    {"订商删除按钮", 1}, {"订商清空按钮", 1},
                   {"订单类别组合框", 0}, {"订单商品注释标签", 1}};
    for (const auto &c : widgets) {
        QWidget *widget = h.find<QWidget>(QString::fromUtf8(c.name));
        ASSERT_TRUE(widget) << c.name;
        EXPECT_TRUE(editors->widget(c.page)->isAncestorOf(widget)) << c.name;
    }
}

TEST_F(OrdersGui, OpenOrdersOldestFirstClosedNewestFirst)
{
    openOrders({});
    for (int list : {0, 1}) {
        addOrder("A", QDate(2024, 5, 1), list);
        addOrder("B", QDate(2023, 1, 2), list);
        addOrder("C", QDate(2024, 1, 1), list);
        EXPECT_EQ(tab()->displayed(), list);
        EXPECT_EQ(tab()->current(list), 2); // "C" sits in the middle either way
        EXPECT_EQ(tab()->orderList()->selectedRow(), 1);
    }
    EXPECT_EQ(titles(0), "BCA");
    EXPECT_EQ(titles(1), "ACB");
    const QList<customer::OrderEntry> open = customer::decodeOrders(stored(QStringLiteral("未结订单")));
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open.first().date, QStringLiteral("2023年1月2日"));
    EXPECT_TRUE(stored(QStringLiteral("未结订单")).endsWith(QStringLiteral("■■◎")));
}

TEST_F(OrdersGui, GoodsLinesNeedAMarkedOrderAndMoveWithTheirOrder)
{
    openOrders({});
    click("订商加入按钮");
    ASSERT_FALSE(h.dialogs.messages.empty());
    EXPECT_EQ(h.dialogs.messages.back().text, QStringLiteral("只能对勾选的订单进行商品编辑，当前无订单被勾选。"));
    EXPECT_EQ(h.dialogs.messages.back().title, QStringLiteral("错误"));
    EXPECT_EQ(h.dialogs.messages.back().icon, MessageIcon::Stop);

    addOrder(QStringLiteral("春季进货"), QDate(2024, 3, 1), 0);
    type("订商名称编辑框", QStringLiteral("铅笔"));
    type("订商总额编辑框", "30");
    click("订商加入按钮");
    type("订商名称编辑框", QStringLiteral("橡皮"));
    click("订商加入按钮");
    EXPECT_EQ(tab()->lines(0).size(), 2);
    EXPECT_EQ(tab()->currentLine(0), 2);
    const QString lines = customer::decodeOrders(stored(QStringLiteral("未结订单"))).first().goods;
    EXPECT_EQ(lines, QStringLiteral("◇铅笔◇◇◇◇◇30◇□◇橡皮◇◇◇◇◇30◇□"));

    // Saving the order keeps its lines; saving it as closed moves it with them, into the empty closed list.
    type("订单卖方编辑框", QStringLiteral("我"));
    click("订单保存按钮");
    EXPECT_EQ(customer::decodeOrders(stored(QStringLiteral("未结订单"))).first().goods, lines);
    h.find<QComboBox>(QStringLiteral("订单类别组合框"))->setCurrentIndex(1);
    click("订单保存按钮");
    EXPECT_TRUE(stored(QStringLiteral("未结订单")).isEmpty());
    const QList<customer::OrderEntry> closed = customer::decodeOrders(stored(QStringLiteral("已结订单")));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().goods, lines);
    EXPECT_EQ(closed.first().seller, QStringLiteral("我"));
    EXPECT_EQ(tab()->displayed(), 1);
    EXPECT_TRUE(h.find<QRadioButton>(QStringLiteral("已结订单单选框"))->isChecked());
    EXPECT_EQ(tab()->current(1), 1);
    EXPECT_EQ(tab()->goodsList()->rowCount(), 2);
    EXPECT_EQ(tab()->orderList()->selectedRow(), 0);

    // Deleting the line and then the order.
    tab()->goodsList()->selectRow(0);
    settle();
    click("订商删除按钮");
    EXPECT_EQ(customer::decodeLines(customer::decodeOrders(stored(QStringLiteral("已结订单"))).first().goods).size(),
              1);
    click("订单删除按钮");
    EXPECT_TRUE(stored(QStringLiteral("已结订单")).isEmpty());
    click("订单保存按钮");
    ASSERT_FALSE(h.dialogs.messages.empty());
    EXPECT_EQ(h.dialogs.messages.back().text, QStringLiteral("只能修改被勾选的订单，当前无订单被勾选。"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(OrdersGui, ShowingAPersonPicksTheListAndMarksTheFirstOrder)
{
    openOrders({{QStringLiteral("已结订单"), QStringLiteral("1■旧单■2020年1月1日■■■■■◇笔◇◇◇◇◇◇◇□■◎")}});
    EXPECT_EQ(tab()->displayed(), 1);
    EXPECT_EQ(tab()->current(1), 1);
    EXPECT_EQ(tab()->currentLine(1), 1);
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("订单标题编辑框"))->text(), QStringLiteral("旧单"));
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("订商名称编辑框"))->text(), QStringLiteral("笔"));
    click("订单清空按钮");
    EXPECT_EQ(tab()->current(1), 0);
    EXPECT_EQ(tab()->goodsList()->rowCount(), 0);
    click("订单加入按钮");
    ASSERT_FALSE(h.dialogs.messages.empty());
    EXPECT_EQ(h.dialogs.messages.back().text, QStringLiteral("请在订单概要编辑中选择一种订单类别。"));
    EXPECT_EQ(h.dialogs.messages.back().icon, MessageIcon::None);
}

} // namespace
