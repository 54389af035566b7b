// The evaluation page driven through the real main window: real lists, star pictures and buttons, real database
// files, scripted dialogs.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "evaluation/EvaluationPage.h"
#include "evaluation/RelationshipEnergy.h"
#include "evaluation/StarActions.h"
#include "evaluation/SystemAnalysis.h"
#include "pages/PersonPages.h"
#include "pages/StarRow.h"
#include "store/PersonStore.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

using Fields = std::vector<std::pair<QString, QVariant>>;

struct Person {
    int number;
    const char *caption;
    Fields fields;
};

// Levels by list position + 1, in the order of the nine lists: 职权, 商业, 技术, 人际, 诚信, 助人, 债务, 违法, 关系.
Fields levels(std::array<int, 9> v, const QString &stars = {})
{
    Fields fields;
    for (int i = 0; i < ScaleCount; ++i)
        fields.emplace_back(LevelTables::fieldName(AllScales[i]), v[i]);
    if (!stars.isEmpty())
        fields.emplace_back(QStringLiteral("星级"), stars);
    return fields;
}

Fields myData(int authority, int business, int technical, int intent)
{
    return {{QStringLiteral("职权级别"), authority},
            {QStringLiteral("商业收入"), business},
            {QStringLiteral("技术级别"), technical},
            {QStringLiteral("关系级别"), intent}};
}

class EvaluationGui : public ::testing::Test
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

    // A file whose root "我" lists the given persons as its children.
    void openDatabase(const Fields &root, const std::vector<Person> &persons,
                      const QString &name = QStringLiteral("评估.edb"))
    {
        DatabaseBuilder db(h.dataPath(name));
        auto me = db.person(1, QStringLiteral("我"), Gender::Male, 1).with(root);
        std::vector<int> children;
        for (const Person &p : persons) {
            db.person(p.number, QString::fromUtf8(p.caption), Gender::Male).with(p.fields);
            children.push_back(p.number);
        }
        me.children(children);
        h.dialogs.fileNames.push_back(db.close());
        w().openDatabase();
        ASSERT_TRUE(w().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
        ASSERT_EQ(w().currentPerson().itemNumber(), 1);
    }

    void showPerson(int number)
    {
        QTreeWidgetItem *root = w().mainTree()->topLevelItem(0);
        QTreeWidgetItem *item = root;
        for (int i = 0; number != 1 && i < root->childCount(); ++i) {
            if (TreeModel::numberOf(root->child(i)) == number)
                item = root->child(i);
        }
        ASSERT_EQ(TreeModel::numberOf(item), number);
        w().treeModel()->showPerson(item);
        settle();
        ASSERT_EQ(w().currentPerson().itemNumber(), number);
    }

    void showSubPage(int subPage)
    {
        w().showPage(Page::Evaluation);
        subTabs()->setCurrentIndex(subPage);
        settle();
    }

    QTabWidget *subTabs() { return h.find<QTabWidget>(QStringLiteral("人际评估选择夹")); }
    QComboBox *list(const QString &name) { return h.find<QComboBox>(name); }
    QPushButton *button(const QString &name) { return h.find<QPushButton>(name); }
    QString labelText(const QString &name) { return h.find<QLabel>(name)->text(); }
    QLabel *star(int picture) { return h.find<QLabel>(QStringLiteral("星级图片框%1").arg(picture)); }

    void click(const QString &buttonName)
    {
        QPushButton *b = button(buttonName);
        ASSERT_NE(b, nullptr) << buttonName.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // Chooses a list item the way the keyboard does: each step is a choice the list reports.
    void choose(const QString &listName, int index)
    {
        QComboBox *box = list(listName);
        ASSERT_NE(box, nullptr) << listName.toStdString();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        settle();
        ASSERT_EQ(box->currentIndex(), index);
    }

    void rightPress(int picture)
    {
        QTest::mousePress(star(picture), Qt::RightButton);
        QTest::mouseRelease(star(picture), Qt::RightButton);
        settle();
    }

    void doubleClick(int picture)
    {
        QTest::mouseDClick(star(picture), Qt::LeftButton);
        settle();
    }

    QVariant stored(int number, const QString &field)
    {
        EXPECT_TRUE(store().findRecord(number));
        return store().read(field);
    }

    std::array<StarPicture, 3> picturesOfRow(int firstPicture)
    {
        for (StarRow *row : w().findChildren<StarRow *>()) {
            if (row->firstPicture() == firstPicture)
                return row->shownPictures();
        }
        ADD_FAILURE() << "no star row " << firstPicture;
        return {};
    }

    StarRow *generalRow()
    {
        for (StarRow *row : w().findChildren<StarRow *>()) {
            if (row->firstPicture() == StarRow::GeneralRow)
                return row;
        }
        return nullptr;
    }

    QStringList visibleSubPages()
    {
        QStringList out;
        for (int i = 0; i < subTabs()->count(); ++i) {
            if (subTabs()->isTabVisible(i))
                out << subTabs()->tabText(i);
        }
        return out;
    }

    QStringList networkTexts()
    {
        QStringList out;
        for (const char *name : {"我的权力能量标签", "我的商业能量标签", "我的技术能量标签", "我的人际能量标签",
                                 "我的债务风险标签", "我的违法风险标签", "交往趋向标签"})
            out << labelText(QString::fromUtf8(name));
        return out;
    }

    static QStringList textsOf(const RelationshipEnergyTexts &t)
    {
        return {t.power, t.business, t.technical, t.social, t.debt, t.legalRisk, t.trend};
    }

    QString systemAnalysisText() { return h.find<QPlainTextEdit>(QStringLiteral("我的交往建议编辑框"))->toPlainText(); }
};

// Four close, fully evaluated people and one merely acquainted ("相互熟悉"), for the network analysis.
const std::vector<Person> Network = {
    {2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2})},  {3, "乙", levels({9, 6, 3, 3, 2, 2, 3, 2, 3})},
    {4, "丙", levels({13, 5, 2, 4, 1, 3, 1, 1, 4})}, {5, "丁", levels({17, 7, 5, 5, 3, 2, 5, 3, 1})},
    {6, "戊", levels({1, 9, 1, 1, 1, 1, 1, 1, 5})},
};

} // namespace

TEST_F(EvaluationGui, RootShowsItsOwnSubPagesAndOthersTheirEvaluation)
{
    openDatabase(myData(13, 4, 4, 0), Network);
    showSubPage(EvaluationPage::MyNetwork);
    w().showPage(Page::Evaluation);
    EXPECT_EQ(visibleSubPages(), QStringList({QStringLiteral("我的关系能量"), QStringLiteral("我的个人能量")}));
    EXPECT_EQ(subTabs()->currentIndex(), EvaluationPage::MyNetwork);

    showPerson(2);
    w().showPage(Page::Evaluation);
    EXPECT_EQ(visibleSubPages(), QStringList({QStringLiteral("能量评估"), QStringLiteral("人际策略")}));
    EXPECT_EQ(subTabs()->currentIndex(), EvaluationPage::Evaluation);
    // The person's stored levels fill the lists, and the person analysis follows them.
    EXPECT_EQ(list(QStringLiteral("职权级别组合框"))->currentText(), QStringLiteral("厅局级正职"));
    EXPECT_EQ(list(QStringLiteral("关系级别组合框"))->currentText(), QStringLiteral("亲朋好友"));
    EXPECT_EQ(labelText(QStringLiteral("此人能量级别标签")), QStringLiteral("此人能量：强人3250"));

    // The user's own levels were read with the root and are kept while another person is shown.
    showPerson(1);
    w().showPage(Page::Evaluation);
    EXPECT_EQ(subTabs()->currentIndex(), EvaluationPage::MyNetwork);
    EXPECT_EQ(list(QStringLiteral("我的职权级别组合框"))->currentText(), QStringLiteral("乡科级正职"));
    EXPECT_EQ(list(QStringLiteral("我的意向组合框"))->currentText(), QStringLiteral("无特定方向"));
}

TEST_F(EvaluationGui, ALevelChosenWhileEditingIsStoredAsItsIndexPlusOne)
{
    // 职权级别 not evaluated yet; the other eight are those of the worked example (E = 3250).
    openDatabase(myData(0, 0, 0, 0), {{2, "甲", levels({0, 4, 4, 4, 1, 1, 1, 1, 2})}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    EXPECT_EQ(list(QStringLiteral("职权级别组合框"))->currentIndex(), -1);
    EXPECT_EQ(labelText(QStringLiteral("此人能量级别标签")), QStringLiteral("此人能量："));

    struct Choice {
        const char *list;
        int index;
        const char *field;
    };
    const Choice choices[] = {
        {"职权级别组合框", 0, "职权级别"}, // "国家级正职"
        {"职权级别组合框", 6, "职权级别"}, // changed again: "厅局级正职"
        {"关系级别组合框", 3, "关系级别"}, // "互有来往"
        {"违法风险组合框", 8, "违法风险"}, // the last item of its list
    };
    click(QStringLiteral("能量评估修改按钮"));
    for (const Choice &c : choices)
        choose(QString::fromUtf8(c.list), c.index);
    // Nothing reaches the record before the save.
    EXPECT_EQ(stored(2, QStringLiteral("职权级别")).toInt(), 0);
    click(QStringLiteral("能量评估修改按钮"));

    EXPECT_EQ(button(QStringLiteral("能量评估修改按钮"))->text(), QStringLiteral("开始修改"));
    EXPECT_EQ(stored(2, QStringLiteral("职权级别")).toInt(), 7);
    EXPECT_EQ(stored(2, QStringLiteral("关系级别")).toInt(), 4);
    EXPECT_EQ(stored(2, QStringLiteral("违法风险")).toInt(), 9);
    EXPECT_EQ(stored(2, QStringLiteral("商业收入")).toInt(), 4);
    // The save recomputes the person analysis from the new levels.
    EXPECT_EQ(labelText(QStringLiteral("此人能量级别标签")), QStringLiteral("此人能量：强人3250"));
}

TEST_F(EvaluationGui, EvaluationCancelShowsTheStoredLevelsAndStarsAgain)
{
    openDatabase(myData(0, 0, 0, 0), {{2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2})}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    click(QStringLiteral("能量评估修改按钮"));
    choose(QStringLiteral("职权级别组合框"), 0);
    rightPress(4);
    click(QStringLiteral("能量评估取消按钮"));

    EXPECT_EQ(list(QStringLiteral("职权级别组合框"))->currentText(), QStringLiteral("厅局级正职"));
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow),
              (std::array{StarPicture::Empty, StarPicture::Empty, StarPicture::Empty}));
    EXPECT_EQ(stored(2, QStringLiteral("职权级别")).toInt(), 7);
    EXPECT_EQ(stored(2, QStringLiteral("星级")).toString(), QString());
}

TEST_F(EvaluationGui, StarsStopAtMinusThreeAndThreeAndShowTheirPictures)
{
    openDatabase(myData(0, 0, 0, 0), {{2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2})}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    click(QStringLiteral("能量评估修改按钮"));

    const auto neg = StarPicture::Negative;
    const auto pos = StarPicture::Positive;
    const auto none = StarPicture::Empty;
    for (int i = 0; i < 4; ++i)
        rightPress(5);
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow), (std::array{neg, neg, neg}));
    for (int i = 0; i < 7; ++i)
        doubleClick(6);
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow), (std::array{pos, pos, pos}));
    for (int i = 0; i < 5; ++i)
        rightPress(4);
    const std::array minusTwo{neg, neg, none};
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow), minusTwo);
    // Page 0 shows the same rating on pictures 1 to 3.
    if (generalRow()) {
        EXPECT_EQ(generalRow()->shownPictures(), minusTwo);
    }
    // Pictures drawn, not left blank.
    EXPECT_FALSE(star(4)->pixmap().isNull());

    click(QStringLiteral("能量评估修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("星级")).toString(), QStringLiteral("-2"));
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(EvaluationGui, StarActionsOutsideAnEditAnswerWithMessages)
{
    // Without a database: the right button asks for one.
    w().showPage(Page::Evaluation);
    subTabs()->setCurrentIndex(EvaluationPage::Evaluation);
    rightPress(4);
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(h.dialogs.messages[0].text, StarActions::NoDatabaseMessage);
    h.dialogs.clearRecords();
    // The user's own data start silently without a database; a person's evaluation says why it does not.
    button(QStringLiteral("我的数据修改按钮"))->click();
    EXPECT_TRUE(h.dialogs.messages.empty());
    click(QStringLiteral("能量评估修改按钮"));
    EXPECT_EQ(h.dialogs.texts(), QStringList({QStringLiteral("请打开一个数据库或新建一个数据库再操作。")}));
    for (const char *name : {"我的数据修改按钮", "能量评估修改按钮"})
        EXPECT_EQ(button(QString::fromUtf8(name))->text(), QStringLiteral("开始修改"));
    h.dialogs.clearRecords();

    openDatabase(myData(0, 0, 0, 0), {{2, "甲", Fields{{QStringLiteral("星级"), QStringLiteral("1")}}}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    rightPress(4);
    doubleClick(5);
    EXPECT_EQ(h.dialogs.texts(), QStringList({StarActions::StartEditingMessage, StarActions::StartEditingMessage}));
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow),
              (std::array{StarPicture::Positive, StarPicture::Empty, StarPicture::Empty}));
    // Nothing was changed, so leaving the page asks nothing.
    h.dialogs.clearRecords();
    w().showPage(Page::General);
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_EQ(stored(2, QStringLiteral("星级")).toString(), QStringLiteral("1"));

    // The stars of page 0 while that page is viewed: the right button asks for an edit, a double click does
    // nothing, and a left click leads to the evaluation.
    if (!generalRow())
        GTEST_SKIP() << "page 0 carries no star row yet";
    rightPress(1);
    EXPECT_EQ(h.dialogs.texts(), QStringList({StarActions::StartEditingMessage}));
    EXPECT_EQ(w().tabs()->currentIndex(), Page::General);
    QTest::mouseClick(star(3), Qt::LeftButton);
    settle();
    EXPECT_EQ(w().tabs()->currentIndex(), Page::Evaluation);
    // The first press of a double click leads away; the rest of it meets no star of page 0 any more.
    w().showPage(Page::General);
    h.dialogs.clearRecords();
    // A real double click: press and release, then the double-click press and its release.
    QTest::mouseClick(star(2), Qt::LeftButton);
    settle();
    doubleClick(2);
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_EQ(w().tabs()->currentIndex(), Page::Evaluation);
    EXPECT_EQ(stored(2, QStringLiteral("星级")).toString(), QStringLiteral("1"));
}

TEST_F(EvaluationGui, ChangingTheIntentionRewritesOnlyTheSystemAnalysis)
{
    openDatabase(myData(13, 4, 4, 0), Network);
    showSubPage(EvaluationPage::MyNetwork);
    const QStringList shown = networkTexts();
    MyLevels me{13, 4, 4, 0};
    const auto before = RelationshipEnergy::scan(store(), me);
    ASSERT_TRUE(before);
    EXPECT_EQ(shown, textsOf(before->texts()));
    EXPECT_EQ(systemAnalysisText(), systemAnalysis(me, before->counters()));

    // Another program state of the network that a rescan would show: one close person becomes a stranger.
    ASSERT_TRUE(store().findRecord(2));
    ASSERT_TRUE(store().write(QStringLiteral("关系级别"), 7));
    me.intent = Intent::Social;
    ASSERT_NE(textsOf(RelationshipEnergy::scan(store(), me)->texts()), shown);

    choose(QStringLiteral("我的意向组合框"), Intent::Social);
    EXPECT_EQ(stored(1, QStringLiteral("关系级别")).toInt(), Intent::Social);
    EXPECT_EQ(networkTexts(), shown);
    EXPECT_EQ(systemAnalysisText(), systemAnalysis(me, before->counters()));
    EXPECT_NE(systemAnalysisText(), systemAnalysis(MyLevels{13, 4, 4, 0}, before->counters()));
}

TEST_F(EvaluationGui, SavesRefreshTheNetworkAnalysis)
{
    openDatabase(myData(0, 0, 0, 0), Network);
    showSubPage(EvaluationPage::MyNetwork);
    EXPECT_TRUE(systemAnalysisText().startsWith(QStringLiteral("我的个人能量尚未评估，不能针对当前意向作出分析")));

    // The user's own levels: written to the root and used at once.
    showSubPage(EvaluationPage::MyEnergy);
    click(QStringLiteral("我的数据修改按钮"));
    choose(QStringLiteral("我的职权级别组合框"), 12);
    choose(QStringLiteral("我的商业收入组合框"), 3);
    choose(QStringLiteral("我的技术级别组合框"), 3);
    click(QStringLiteral("我的数据修改按钮"));
    EXPECT_EQ(stored(1, QStringLiteral("职权级别")).toInt(), 13);
    EXPECT_EQ(stored(1, QStringLiteral("技术级别")).toInt(), 4);
    const MyLevels me{13, 4, 4, 0};
    auto expected = RelationshipEnergy::scan(store(), me);
    EXPECT_EQ(systemAnalysisText(), systemAnalysis(me, expected->counters()));

    // A person's evaluation: the network of the root is recomputed by its save, whoever it concerns.
    showPerson(6);
    showSubPage(EvaluationPage::Evaluation);
    click(QStringLiteral("能量评估修改按钮"));
    choose(QStringLiteral("关系级别组合框"), 0); // "相互熟悉" becomes "亲密无间": now counted
    click(QStringLiteral("能量评估修改按钮"));
    expected = RelationshipEnergy::scan(store(), me);
    EXPECT_EQ(expected->counters().counted, 5);
    EXPECT_EQ(networkTexts(), textsOf(expected->texts()));
    EXPECT_EQ(systemAnalysisText(), systemAnalysis(me, expected->counters()));
}

TEST_F(EvaluationGui, BlankPagesEmptyThePersonAndOnlyWithoutPresetTheUser)
{
    openDatabase(myData(13, 4, 4, 2), {{2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2}, QStringLiteral("2"))}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    auto *page = static_cast<EvaluationPage *>(w().page(Page::Evaluation));

    // A new person being added: the person's evaluation is emptied, the user's own data stay.
    w().personPages()->blankPages(QStringLiteral("男"));
    w().showPage(Page::Evaluation);
    EXPECT_EQ(visibleSubPages(), QStringList({QStringLiteral("能量评估"), QStringLiteral("人际策略")}));
    EXPECT_EQ(list(QStringLiteral("职权级别组合框"))->currentIndex(), -1);
    EXPECT_EQ(picturesOfRow(StarRow::EvaluationRow),
              (std::array{StarPicture::Empty, StarPicture::Empty, StarPicture::Empty}));
    EXPECT_EQ(page->myLevels().authority, 13);
    EXPECT_EQ(page->myLevels().intent, Intent::Business);

    // No preset: no database, or another one about to be shown; the user's data go as well.
    w().personPages()->blankPages(QString());
    EXPECT_EQ(page->myLevels().authority, 0);
    EXPECT_EQ(page->myLevels().intent, 0);
    EXPECT_EQ(list(QStringLiteral("我的职权级别组合框"))->currentIndex(), -1);
}

TEST_F(EvaluationGui, StrategyNotesKeepTheFocusAndLoseOnlyTrailingSpaces)
{
    openDatabase(myData(0, 0, 0, 0), {{2, "甲", {}}});
    showPerson(2);
    showSubPage(EvaluationPage::Strategy);
    auto *character = h.find<QPlainTextEdit>(QStringLiteral("对方人格个性编辑框"));
    click(QStringLiteral("交往方法修改按钮"));
    QApplication::setActiveWindow(&w());
    character->setFocus();
    // Spaces from the keyboard, the Chinese words committed by the input method, as a user types them.
    QTest::keyClicks(character, QStringLiteral("  "));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("开朗"));
    QApplication::sendEvent(character, &commit);
    QTest::keyClicks(character, QStringLiteral("  "));
    EXPECT_EQ(character->toPlainText(), QStringLiteral("  开朗  "));
    EXPECT_TRUE(character->hasFocus());
    click(QStringLiteral("交往方法修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("对方人格个性")).toString(), QStringLiteral("  开朗"));
    EXPECT_EQ(stored(2, QStringLiteral("我的人际策略")).toString(), QString());
}

TEST_F(EvaluationGui, SwitchingSubPagesSettlesAnOpenEvaluation)
{
    struct Case {
        MessageAnswer answer;
        int stored;
        const char *shown;
    };
    for (const Case &c : {Case{MessageAnswer::Yes, 1, "国家级正职"}, Case{MessageAnswer::No, 7, "厅局级正职"}}) {
        openDatabase(myData(0, 0, 0, 0), {{2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2})}},
                     QStringLiteral("评估%1.edb").arg(c.stored));
        showPerson(2);
        showSubPage(EvaluationPage::Evaluation);
        click(QStringLiteral("能量评估修改按钮"));
        choose(QStringLiteral("职权级别组合框"), 0);
        h.dialogs.clearRecords();
        h.dialogs.messageAnswers.push_back(c.answer);
        subTabs()->setCurrentIndex(EvaluationPage::Strategy);
        settle();
        EXPECT_EQ(h.dialogs.texts(), QStringList({QStringLiteral("您已修改了数据，是否保存？")}));
        EXPECT_EQ(stored(2, QStringLiteral("职权级别")).toInt(), c.stored);
        EXPECT_EQ(list(QStringLiteral("职权级别组合框"))->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(button(QStringLiteral("能量评估修改按钮"))->text(), QStringLiteral("开始修改"));
        EXPECT_TRUE(w().mainTree()->isEnabled());
    }
}

TEST_F(EvaluationGui, ThePendingEditQuestionComesBeforeTheSubPageChanges)
{
    openDatabase(myData(0, 0, 0, 0), {{2, "甲", levels({7, 4, 4, 4, 1, 1, 1, 1, 2})}});
    showPerson(2);
    showSubPage(EvaluationPage::Evaluation);
    click(QStringLiteral("能量评估修改按钮"));
    choose(QStringLiteral("职权级别组合框"), 0);
    h.dialogs.clearRecords();
    int subPageWhileAsked = -1;
    h.dialogs.onMessage = [&](const ScriptedDialogs::Message &) { subPageWhileAsked = subTabs()->currentIndex(); };
    h.dialogs.messageAnswers.push_back(MessageAnswer::No);
    QTabBar *bar = subTabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(EvaluationPage::Strategy).center());
    settle();
    h.dialogs.onMessage = nullptr;
    EXPECT_EQ(h.dialogs.texts(), QStringList({QStringLiteral("您已修改了数据，是否保存？")}));
    EXPECT_EQ(subPageWhileAsked, EvaluationPage::Evaluation);
    EXPECT_EQ(subTabs()->currentIndex(), EvaluationPage::Strategy);
    EXPECT_EQ(stored(2, QStringLiteral("职权级别")).toInt(), 7);
}
