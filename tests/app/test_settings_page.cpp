// The settings page: every change is written at once and takes effect on the main window.
#include "app/CommonGroups.h"
#include "app/SettingsPage.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "workspace/AppSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

class SettingsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        h.window().showPage(Page::Settings);
    }
    template <typename T = QCheckBox> T *control(const char *name) { return h.find<T>(QString::fromUtf8(name)); }
    void click(QWidget *widget, QPoint at = {})
    {
        if (at.isNull() && qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QPushButton *>(widget))
            at = QPoint(6, widget->height() / 2);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    QString setting(const QString &key) { return h.settings().readSetting(key); }

    MainWindowHarness h;
};

} // namespace

TEST_F(SettingsPageTest, StartValuesComeFromTheSettings)
{
    EXPECT_FALSE(control("隐藏人际评估选择框")->isChecked());
    EXPECT_TRUE(control("隐藏搜索选择框")->isChecked());
    EXPECT_TRUE(control("隐藏设置选择框")->isChecked());
    EXPECT_TRUE(control("显示提醒选择框")->isChecked());
    EXPECT_FALSE(control("登录只提醒一次选择框")->isChecked());
    EXPECT_TRUE(control("默认分组选择框")->isChecked());
    EXPECT_FALSE(control("自定义分组选择框")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("默认色单选框")->isChecked());
}

TEST_F(SettingsPageTest, VisibilityBoxesHideAndShowPagesAtOnce)
{
    QTabWidget *tabs = h.window().tabs();
    const std::tuple<const char *, QString, int> boxes[] = {
        {"隐藏人际评估选择框", SettingKey::HideEvaluation, Page::Evaluation},
        {"隐藏客户评估选择框", SettingKey::HideCustomer, Page::Customer},
        {"隐藏事务处理选择框", SettingKey::HideEvents, Page::Events},
        {"隐藏搜索选择框", SettingKey::HideSearch, Page::Search},
        {"隐藏打印选择框", SettingKey::HidePrint, Page::Print},
        {"隐藏工具选择框", SettingKey::HideTools, Page::Tools},
    };
    for (const auto &[name, key, page] : boxes) {
        QCheckBox *box = control(name);
        const bool hiddenBefore = box->isChecked();
        click(box);
        EXPECT_EQ(setting(key), hiddenBefore ? QStringLiteral("假") : QStringLiteral("真")) << name;
        EXPECT_EQ(tabs->isTabVisible(page), hiddenBefore) << name;
        click(box);
        EXPECT_EQ(tabs->isTabVisible(page), !hiddenBefore) << name;
    }

    // Hiding the settings page itself waits for the next page switch.
    click(control("隐藏设置选择框"));
    click(control("隐藏设置选择框"));
    ASSERT_TRUE(control("隐藏设置选择框")->isChecked());
    EXPECT_TRUE(tabs->isTabVisible(Page::Settings));
    EXPECT_EQ(tabs->currentIndex(), Page::Settings);
    tabs->setCurrentIndex(Page::General);
    EXPECT_FALSE(tabs->isTabVisible(Page::Settings));

    h.window().showPage(Page::Settings);
    click(control("隐藏设置选择框"));
    EXPECT_EQ(setting(SettingKey::HideSettings), QStringLiteral("假"));
    tabs->setCurrentIndex(Page::General);
    EXPECT_TRUE(tabs->isTabVisible(Page::Settings));
}

TEST_F(SettingsPageTest, InterfaceColourFromTheStripAndBackToDefault)
{
    auto *strip = control<QLabel>("彩条标签");
    const QImage picture = h.window().settingsPage()->colourStrip();
    ASSERT_FALSE(picture.isNull());
    const QPoint at(120, 12);
    click(strip, at);
    const QColor picked = picture.pixelColor(at);
    const qint64 value = picked.red() + picked.green() * 256 + qint64(picked.blue()) * 65536;
    EXPECT_EQ(setting(SettingKey::InterfaceColour), QString::number(value));
    EXPECT_TRUE(control<QRadioButton>("自定色单选框")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("默认色单选框")->isChecked());
    EXPECT_EQ(h.window().tabs()->palette().color(QPalette::Window), picked);
    EXPECT_EQ(h.find<QWidget>(QStringLiteral("主状态条"))->palette().color(QPalette::Window), picked);

    // The colour is applied again at the next start.
    h.destroyWindow();
    h.start();
    EXPECT_EQ(h.window().palette().color(QPalette::Window), picked);
    EXPECT_TRUE(control<QRadioButton>("自定色单选框")->isChecked());

    h.window().showPage(Page::Settings);
    click(control<QWidget>("默认色外形框"));
    EXPECT_TRUE(setting(SettingKey::InterfaceColour).isEmpty());
    EXPECT_TRUE(control<QRadioButton>("默认色单选框")->isChecked());
    EXPECT_EQ(h.window().palette().color(QPalette::Window), QPalette().color(QPalette::Window));
}

TEST_F(SettingsPageTest, CommonGroupTexts)
{
    const struct {
        QString typed;
        QString stored; // empty: refused
        QStringList groups;
    } cases[] = {
        {QStringLiteral("、、同学、、老乡、"), QStringLiteral("同学、老乡"), {"同学", "老乡"}},
        {QStringLiteral("同学 、 老 乡"), QStringLiteral("同学、老乡"), {"同学", "老乡"}},
        {QStringLiteral("战友"), QStringLiteral("战友"), {"战友"}},
        {QStringLiteral("、 、　"), {}, {}},
        {QStringLiteral("同学，老乡"), {}, {}},
        {QStringLiteral("同学/老乡"), {}, {}},
        {QStringLiteral("a.b"), {}, {}},
    };
    auto *edit = control<QLineEdit>("自定义分组编辑框");
    auto *confirm = control<QPushButton>("确定自定义分组按钮");
    const QString before = QStringLiteral("战友");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        h.writeSetting(SettingKey::CommonGroups, before);
        h.window().state().commonGroups = {before};
        h.dialogs.clearRecords();
        edit->setText(c.typed);
        click(confirm);
        EXPECT_TRUE(control("自定义分组选择框")->isChecked());
        EXPECT_FALSE(control("默认分组选择框")->isChecked());
        if (c.stored.isEmpty()) {
            ASSERT_EQ(h.dialogs.messages.size(), 1u);
            EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
            EXPECT_EQ(h.dialogs.messages[0].text, QStringLiteral("填写自定义分组格式有误。"));
            EXPECT_TRUE(edit->text().isEmpty());
            EXPECT_EQ(setting(SettingKey::CommonGroups), before);
            EXPECT_EQ(h.window().state().commonGroups, QStringList{before});
        } else {
            EXPECT_TRUE(h.dialogs.messages.empty());
            EXPECT_EQ(edit->text(), c.stored);
            EXPECT_EQ(setting(SettingKey::CommonGroups), c.stored);
            EXPECT_EQ(h.window().state().commonGroups, c.groups);
        }
    }

    click(control("默认分组选择框"));
    EXPECT_TRUE(control("默认分组选择框")->isChecked());
    EXPECT_FALSE(control("自定义分组选择框")->isChecked());
    EXPECT_TRUE(setting(SettingKey::CommonGroups).isEmpty());
    EXPECT_EQ(h.window().state().commonGroups, (QStringList{"亲人", "朋友", "同事"}));
}

TEST_F(SettingsPageTest, StoredCustomGroupsAreShownAtStart)
{
    h.writeSetting(SettingKey::CommonGroups, QStringLiteral("同学、老乡"));
    h.destroyWindow();
    h.start();
    EXPECT_TRUE(control("自定义分组选择框")->isChecked());
    EXPECT_EQ(control<QLineEdit>("自定义分组编辑框")->text(), QStringLiteral("同学、老乡"));
    EXPECT_EQ(h.window().state().commonGroups, (QStringList{"同学", "老乡"}));
}

TEST_F(SettingsPageTest, LoginAndReminderBoxes)
{
    click(control("弹出登录窗选择框"));
    EXPECT_EQ(setting(SettingKey::ShowStartChooser), QStringLiteral("真"));

    click(control("登录只提醒一次选择框"));
    ASSERT_TRUE(control("登录只提醒一次选择框")->isChecked());
    click(control("显示提醒选择框"));
    EXPECT_FALSE(control("显示提醒选择框")->isChecked());
    EXPECT_FALSE(control("登录只提醒一次选择框")->isChecked());
    EXPECT_EQ(setting(SettingKey::AutoReminder), QStringLiteral("假"));
    EXPECT_EQ(setting(SettingKey::ReminderOncePerDay), QStringLiteral("假"));

    click(control("登录只提醒一次选择框"));
    EXPECT_EQ(setting(SettingKey::ReminderOncePerDay), QStringLiteral("真"));
    click(control("显示提醒选择框"));
    EXPECT_EQ(setting(SettingKey::AutoReminder), QStringLiteral("真"));
    EXPECT_TRUE(control("登录只提醒一次选择框")->isChecked());
}
