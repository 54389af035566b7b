// The main window driven offscreen: start-up, page switching, layout, tray, menus, help and the ways to end.
#include "app/CommandBars.h"
#include "app/HelpFile.h"
#include "app/SettingsPage.h"
#include "app/TrayIcon.h"
#include "store/PersonStore.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "workspace/AppSettings.h"
#include "workspace/MainPage.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

QStringList visibleCaptions(QTabWidget *tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            captions << tabs->tabText(i);
    }
    return captions;
}

// A database with a password, made by the store directly.
QString makeDatabase(const QString &path, const QString &password)
{
    PersonStore store;
    store.create(path);
    store.open(path, {}, ShareMode::Shared);
    store.appendRecord(PersonRecord::rootRecord());
    if (!password.isEmpty())
        store.setPassword(password);
    store.close();
    return path;
}

void openDatabase(MainWindowHarness &h, const QString &path, const QString &password)
{
    h.dialogs.fileNames.push_back(path);
    if (!password.isEmpty())
        h.dialogs.passwords.push_back(password);
    h.window().openDatabase();
}

} // namespace

TEST(MainWindowStart, FirstStartWithoutSettingsFile)
{
    MainWindowHarness h;
    ASSERT_FALSE(QFileInfo::exists(h.run.settingsFolder()));
    MainWindow &w = h.start();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("我的缘网簿 V2.5"));
    EXPECT_TRUE(QFileInfo(h.run.settingsFolder()).isDir());
    const QStringList all = {"一般信息", "个人信息", "职业信息", "相关资料", "人际评估", "客户评估",
                             "事务处理", "搜索",     "设置",     "打印",     "工具",     "导出"};
    ASSERT_EQ(w.tabs()->count(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(w.tabs()->tabText(i), all[i]);
        EXPECT_EQ(w.page(i)->index(), i);
    }
    EXPECT_EQ(visibleCaptions(w.tabs()), all.mid(0, 7));
    EXPECT_EQ(w.tabs()->currentIndex(), 0);

    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(w.state().chooserShowing);
    EXPECT_TRUE(h.find<QCheckBox>(QStringLiteral("弹出登录窗选择框"))->isChecked());
    EXPECT_FALSE(w.state().databaseOpen);
    EXPECT_EQ(w.state().commonGroups, (QStringList{"亲人", "朋友", "同事"}));
    EXPECT_EQ(h.dialogs.messages.size(), 0u);

    // The deferred start-up work: the status bar and the collapse button appear, the exit button joins the toolbar.
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_TRUE(h.find<QPushButton>(QStringLiteral("开合按钮"))->isVisible());
    QList<QAction *> buttons = w.commandBars()->toolBar()->actions();
    ASSERT_EQ(buttons.size(), 12);
    EXPECT_EQ(buttons[11]->text(), QStringLiteral("退出"));
    EXPECT_EQ(buttons[11]->toolTip(), QStringLiteral("退出程序"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("新建一个缘网簿"));
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("隐藏到托盘"));
    EXPECT_TRUE(buttons[0]->isSeparator() && buttons[4]->isSeparator() && buttons[9]->isSeparator());
    EXPECT_NE(h.find<QWidget>(QStringLiteral("焦点框")), nullptr);
    EXPECT_TRUE(h.find<QWidget>(QStringLiteral("主树型框"))->isVisible());
    EXPECT_FALSE(h.find<QWidget>(QStringLiteral("次树型框"))->isVisible());
}

TEST(MainWindowStart, WithoutChooserSettingNoDatabaseAndNoChooser)
{
    MainWindowHarness h;
    h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
    MainWindow &w = h.start();
    EXPECT_EQ(MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")), nullptr);
    EXPECT_FALSE(w.state().chooserShowing);
    EXPECT_FALSE(w.state().databaseOpen);
    EXPECT_FALSE(w.store().isOpen());
    EXPECT_EQ(w.mainTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("弹出登录窗选择框"))->isChecked());
    EXPECT_TRUE(h.dialogs.fileDialogs.empty());
}

TEST(MainWindowStart, LowResolutionQuestion)
{
    {
        MainWindowHarness h;
        h.shell.screen = QSize(800, 600);
        h.dialogs.messageAnswers.push_back(MessageAnswer::No);
        MainWindow &w = h.start();
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("询问"));
        EXPECT_TRUE(h.dialogs.messages[0].text.startsWith(QStringLiteral("屏幕分辩率设置过低")));
        EXPECT_TRUE(w.hasEnded());
        EXPECT_EQ(MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")), nullptr);
        EXPECT_TRUE(h.dialogs.fileDialogs.empty());
    }
    {
        MainWindowHarness h;
        h.shell.screen = QSize(1280, 720);
        h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
        MainWindow &w = h.start();
        EXPECT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_FALSE(w.hasEnded());
        EXPECT_NE(MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")), nullptr);
    }
}

TEST(MainWindowPages, ShowPageRevealsHiddenPageUntilTheNextSwitch)
{
    MainWindowHarness h;
    MainWindow &w = h.start();
    QTabWidget *tabs = w.tabs();
    ASSERT_FALSE(tabs->isTabVisible(Page::Settings));

    h.action(QStringLiteral("工具条设置"))->trigger();
    EXPECT_TRUE(tabs->isTabVisible(Page::Settings));
    EXPECT_EQ(tabs->currentIndex(), Page::Settings);
    EXPECT_TRUE(w.page(Page::Settings)->isLaidOut());

    tabs->setCurrentIndex(Page::Personal);
    EXPECT_FALSE(tabs->isTabVisible(Page::Settings));
    EXPECT_TRUE(w.page(Page::Personal)->isFilled());

    // Each page button shows its own page.
    const std::pair<const char *, int> buttons[] = {
        {"工具条搜索", Page::Search}, {"工具条打印", Page::Print}, {"工具条工具", Page::Tools}};
    for (const auto &[name, page] : buttons) {
        h.action(QString::fromUtf8(name))->trigger();
        EXPECT_EQ(tabs->currentIndex(), page) << name;
        EXPECT_TRUE(tabs->isTabVisible(page));
    }
    h.action(QStringLiteral("搜索联系人"))->trigger();
    EXPECT_EQ(tabs->currentIndex(), Page::Search);
    EXPECT_FALSE(tabs->isTabVisible(Page::Tools));
}

TEST(MainWindowPages, ExportPageKeepsTheTreeViewOthersBringBackTheMainTree)
{
    MainWindowHarness h;
    MainWindow &w = h.start();
    w.currentPerson().setPathText(QStringLiteral("当前人员路径：我"));
    w.mainTree()->hide();
    w.secondaryTree()->show();
    w.setStatusText(0, QStringLiteral("提示"));

    w.showPage(Page::Export);
    EXPECT_TRUE(w.tabs()->isTabVisible(Page::Export));
    EXPECT_TRUE(w.secondaryTree()->isVisible());
    EXPECT_EQ(w.statusText(0), QStringLiteral("提示"));

    w.tabs()->setCurrentIndex(Page::General);
    EXPECT_FALSE(w.tabs()->isTabVisible(Page::Export));
    EXPECT_TRUE(w.mainTree()->isVisible());
    EXPECT_FALSE(w.secondaryTree()->isVisible());
    EXPECT_EQ(w.statusText(0), QStringLiteral("当前人员路径：我"));
}

TEST(MainWindowLayout, MinimumSizeAndIdleLayout)
{
    MainWindowHarness h;
    MainWindow &w = h.start();
    w.setWindowState(Qt::WindowNoState);
    w.resize(600, 400);
    settle();
    EXPECT_GE(w.frameGeometry().width(), 1020);
    EXPECT_GE(w.frameGeometry().height(), 735);

    w.resize(1300, 900);
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < Page::Count; ++i) {
            if (!w.page(i)->isLaidOut())
                return false;
        }
        return true;
    }));
}

TEST(MainWindowLayout, CollapseButtonWidensTheTreeAcrossResizes)
{
    MainWindowHarness h;
    MainWindow &w = h.start();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1200, 800);
    settle();
    auto *button = h.find<QPushButton>(QStringLiteral("开合按钮"));
    EXPECT_EQ(w.mainTree()->width(), 236);

    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isWideTree());
    EXPECT_FALSE(w.tabs()->isVisible());
    EXPECT_GT(w.mainTree()->width(), 1100);

    w.resize(1400, 900);
    settle();
    EXPECT_GT(w.mainTree()->width(), 1300);

    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_FALSE(w.isWideTree());
    EXPECT_TRUE(w.tabs()->isVisible());
    EXPECT_EQ(w.mainTree()->width(), 236);
}

class TrayTest : public ::testing::TestWithParam<bool>
{
};

// With a tray the window hides behind the tray icon; without one it waits minimised. Either way it only comes back
// with the database's password.
TEST_P(TrayTest, RoundTripAsksForThePassword)
{
    MainWindowHarness h;
    h.shell.tray = GetParam();
    h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
    MainWindow &w = h.start();
    openDatabase(h, makeDatabase(h.dataPath(QStringLiteral("t.edb")), QStringLiteral("pw1")), QStringLiteral("pw1"));
    ASSERT_TRUE(w.state().databaseOpen);
    h.dialogs.clearRecords();

    h.action(QStringLiteral("工具条隐藏"))->trigger();
    EXPECT_TRUE(w.isHiddenToTray());
    if (GetParam()) {
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.trayIcon()->isShown());
    } else {
        EXPECT_TRUE(w.isMinimized());
        EXPECT_FALSE(w.centralWidget()->isVisible());
    }

    h.dialogs.passwords.push_back(QStringLiteral("wrong"));
    w.showFromTray();
    EXPECT_TRUE(w.isHiddenToTray());
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages.empty());
    if (GetParam()) {
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.trayIcon()->isShown());
    } else {
        EXPECT_TRUE(w.isMinimized());
    }

    h.dialogs.passwords.push_back(QStringLiteral("pw1"));
    if (GetParam())
        Q_EMIT w.trayIcon()->icon()->activated(QSystemTrayIcon::Trigger);
    else
        w.setWindowState(Qt::WindowMaximized); // the user restores the minimised window
    EXPECT_TRUE(waitFor([&] { return !w.isHiddenToTray(); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.centralWidget()->isVisible());
    EXPECT_FALSE(w.trayIcon()->isShown());
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTray, TrayTest, ::testing::Values(true, false));

TEST(MainWindowTray, WithoutDatabaseNoPromptAndTheChooserFollows)
{
    MainWindowHarness h;
    MainWindow &w = h.start();
    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    ASSERT_NE(chooser, nullptr);

    h.action(QStringLiteral("隐藏到托盘"))->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(chooser->isVisible());

    h.window().trayIcon()->menu()->findChild<QAction *>(QStringLiteral("托盘显示"))->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(h.dialogs.passwordPrompts.empty());
}

TEST(MainWindowMenus, TodaysRemindersWithNothingDue)
{
    MainWindowHarness h;
    h.start();
    h.action(QStringLiteral("今日提醒"))->trigger();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(h.dialogs.messages[0].text, QStringLiteral("今日没有需要提醒的事务。"));
}

TEST(MainWindowMenus, HelpIsWrittenBesideTheProgramAndRenewedWhenChanged)
{
    MainWindowHarness h;
    h.start();
    const QString helpPath = h.run.filePath(HelpFile::fileName());

    h.action(QStringLiteral("使用帮助"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(helpPath));
    // The copy is for reading outside the program; the program shows the help itself and starts no browser.
    EXPECT_TRUE(h.shell.openedFiles.isEmpty());
    QFile written(helpPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray builtIn = written.readAll();
    written.close();
    EXPECT_EQ(builtIn, HelpFile::builtInCopy());
    EXPECT_TRUE(builtIn.contains("界面介绍") && builtIn.contains("使用方法"));

    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write("edited by someone");
    written.close();
    h.action(QStringLiteral("工具条帮助"))->trigger();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), HelpFile::builtInCopy());
    EXPECT_TRUE(h.shell.openedFiles.isEmpty());
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST(MainWindowMenus, AboutWindow)
{
    MainWindowHarness h;
    h.start();
    QString version;
    QTimer::singleShot(0, [&] {
        QWidget *about = MainWindowHarness::topLevel(QStringLiteral("关于"));
        ASSERT_NE(about, nullptr);
        version = about->findChild<QWidget *>(QStringLiteral("软件版本标签"))->property("text").toString();
        QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("关于按钮")), Qt::LeftButton);
    });
    h.action(QStringLiteral("关于"))->trigger();
    EXPECT_EQ(version, QStringLiteral("V2.5"));
}

// Every way out ends the program and leaves the database file free for others.
TEST(MainWindowEnd, EveryWayOutClosesTheDatabase)
{
    const std::function<void(MainWindowHarness &)> ways[] = {
        [](MainWindowHarness &h) { h.window().close(); },
        [](MainWindowHarness &h) { h.action(QStringLiteral("退出"))->trigger(); },
        [](MainWindowHarness &h) { h.action(QStringLiteral("工具条退出"))->trigger(); },
        [](MainWindowHarness &h) {
            h.window().hideToTray();
            h.window().trayIcon()->menu()->findChild<QAction *>(QStringLiteral("托盘退出"))->trigger();
        },
    };
    int way = 0;
    for (const auto &leave : ways) {
        SCOPED_TRACE(way++);
        MainWindowHarness h;
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        MainWindow &w = h.start();
        const QString path = makeDatabase(h.dataPath(QStringLiteral("e.edb")), {});
        openDatabase(h, path, {});
        ASSERT_TRUE(w.state().databaseOpen);
        QSignalSpy ended(&w, &MainWindow::programEnded);
        leave(h);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(w.hasEnded());
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.trayIcon()->isShown());
        PersonStore other;
        EXPECT_EQ(other.open(path, {}, ShareMode::Exclusive), OpenResult::Success);
    }
}
