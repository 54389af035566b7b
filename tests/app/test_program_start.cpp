// Starting the program with a database file, and later starts handing their file to the window already open:
// the same ProgramStart steps main() runs, with the real window, real files and scripted dialogs.
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "app/StartChooser.h"
#include "store/PersonStore.h"
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString CannotOpen = QStringLiteral("密码错误，或文件已损坏。");
const QString PendingEdit = QStringLiteral("您已修改了数据，是否保存？");

class ProgramStartGui : public ::testing::Test
{
protected:
    QTemporaryDir sockets;
    // Each test has its own socket, so that tests never meet a real program or each other.
    QString serverName() const { return sockets.filePath(QStringLiteral("yw.socket")); }
    MainWindowHarness h;
    std::unique_ptr<ProgramStart> first;

    // A database with the root "我" and the person 2 "张三"; protected when a password is given.
    QString makeDatabase(const QString &name, const QString &password = {})
    {
        DatabaseBuilder db(h.dataPath(name));
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2});
        db.person(2, QStringLiteral("张三"), Gender::Male);
        if (!password.isEmpty())
            db.protect(password);
        return db.close();
    }

    // The first start: nobody takes the file, so this start is the program and opens it.
    MainWindow &startWith(const QString &file)
    {
        first = std::make_unique<ProgramStart>(serverName());
        EXPECT_FALSE(first->handOver(file));
        MainWindow &window = h.start([&](MainWindow &w) { first->serve(w, file); });
        EXPECT_TRUE(first->isServing());
        return window;
    }

    // A later start with the file: true when the running program took it.
    bool startAgainWith(const QString &file)
    {
        ProgramStart later(serverName());
        return later.handOver(file);
    }

    bool isOpen(const QString &path)
    {
        return h.window().state().databaseOpen && h.window().state().databasePath == path;
    }
    bool chooserShown() { return h.window().startChooser() && h.window().startChooser()->isVisible(); }

    // Starts editing person 2's general page and changes "与己关系".
    void openEdit(const QString &typed)
    {
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(2);
        ASSERT_FALSE(items.isEmpty());
        QTreeWidget *tree = h.window().mainTree();
        const QRect r = tree->visualItemRect(items.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
        QTest::mouseClick(h.find<QPushButton>(QStringLiteral("一般信息修改按钮")), Qt::LeftButton);
        auto *box = h.find<QLineEdit>(QStringLiteral("与己关系编辑框"));
        ASSERT_TRUE(box);
        box->selectAll();
        QTest::keyClicks(box, typed);
    }

    static QString storedRelation(const QString &path)
    {
        PersonStore store;
        EXPECT_EQ(store.open(path, {}, ShareMode::Shared), OpenResult::Success);
        EXPECT_TRUE(store.findRecord(2));
        return store.read(QStringLiteral("与己关系")).toString();
    }
};

TEST_F(ProgramStartGui, FileOnTheCommandLineOpensInsteadOfTheChooser)
{
    struct Case {
        const char *name;
        QString password;             // of the file; empty: not protected
        std::optional<QString> typed; // the answer to the password prompt
        bool opens;
    };
    const std::vector<Case> cases = {
        {"plain", {}, std::nullopt, true},
        {"protected", QStringLiteral("秘密"), QStringLiteral("秘密"), true},
        {"wrong password", QStringLiteral("秘密"), QStringLiteral("错"), false},
        {"prompt cancelled", QStringLiteral("秘密"), std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeDatabase(QStringLiteral("start.edb"), c.password);
        if (!c.password.isEmpty())
            h.dialogs.passwords.push_back(c.typed);
        startWith(path);
        EXPECT_EQ(isOpen(path), c.opens);
        EXPECT_EQ(h.dialogs.passwordPrompts.size(), c.password.isEmpty() ? 0u : 1u);
        if (c.opens) {
            EXPECT_TRUE(h.dialogs.messages.empty()) << h.dialogs.lastText().toStdString();
            EXPECT_FALSE(chooserShown());
        } else {
            // The open failed as it does from the menu; the chooser the settings ask for comes afterwards.
            EXPECT_EQ(h.dialogs.texts(), QStringList{CannotOpen});
            EXPECT_TRUE(chooserShown());
        }
        h.destroyWindow();
        first.reset();
        h.dialogs.clearRecords();
        h.dialogs.passwords.clear();
    }
}

TEST_F(ProgramStartGui, MissingFileIsReportedAndTheChooserFollows)
{
    const QString path = h.dataPath(QStringLiteral("没有这个文件.edb"));
    startWith(path);
    EXPECT_FALSE(h.window().state().databaseOpen);
    EXPECT_EQ(h.dialogs.texts(), QStringList{QStringLiteral("找不到数据库文件“%1”。").arg(path)});
    EXPECT_TRUE(chooserShown());
    EXPECT_FALSE(QFile::exists(path)); // nothing was created in its place
}

TEST_F(ProgramStartGui, LaterStartHandsItsFileToTheWindowWhichSettlesTheOpenEditFirst)
{
    const QString a = makeDatabase(QStringLiteral("a.edb"));
    const QString b = makeDatabase(QStringLiteral("b.edb"), QStringLiteral("乙"));
    startWith(a);
    ASSERT_TRUE(isOpen(a));
    openEdit(QStringLiteral("classmate"));

    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    h.dialogs.passwords.push_back(QStringLiteral("乙"));
    bool firstStillOpenWhenAsked = false;
    h.dialogs.onMessage = [&](const ScriptedDialogs::Message &) { firstStillOpenWhenAsked = isOpen(a); };
    ASSERT_TRUE(startAgainWith(b));
    ASSERT_TRUE(waitFor([&] { return isOpen(b); })) << h.dialogs.lastText().toStdString();
    h.dialogs.onMessage = nullptr;

    EXPECT_EQ(h.dialogs.texts(), QStringList{PendingEdit});
    EXPECT_TRUE(firstStillOpenWhenAsked);
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u);
    EXPECT_EQ(h.dialogs.unexpected, 0);
    EXPECT_EQ(storedRelation(a), QStringLiteral("classmate"));
}

TEST_F(ProgramStartGui, HandedFileWaitsWhileTheWindowIsBusy)
{
    const QString a = makeDatabase(QStringLiteral("a.edb"));
    const QString b = makeDatabase(QStringLiteral("b.edb"));
    startWith(a);
    // Long work shows the wait cursor; a new open flow must not start inside it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ASSERT_TRUE(startAgainWith(b));
    settle();
    EXPECT_FALSE(waitFor([&] { return isOpen(b); }, 500));
    EXPECT_TRUE(isOpen(a));
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(waitFor([&] { return isOpen(b); }));
}

TEST_F(ProgramStartGui, HiddenWindowOpensAHandedFileOnlyAfterThePassword)
{
    const QString a = makeDatabase(QStringLiteral("a.edb"), QStringLiteral("甲"));
    const QString b = makeDatabase(QStringLiteral("b.edb"));
    h.dialogs.passwords.push_back(QStringLiteral("甲"));
    startWith(a);
    ASSERT_TRUE(isOpen(a));
    h.window().hideToTray();
    ASSERT_TRUE(h.window().isHiddenToTray());

    // The wrong password leaves the window hidden and the open database as it is.
    h.dialogs.passwords.push_back(QStringLiteral("错"));
    ASSERT_TRUE(startAgainWith(b));
    ASSERT_TRUE(waitFor([&] { return h.dialogs.passwordPrompts.size() == 2; }));
    settle();
    EXPECT_TRUE(h.window().isHiddenToTray());
    EXPECT_TRUE(isOpen(a));

    h.dialogs.passwords.push_back(QStringLiteral("甲"));
    ASSERT_TRUE(startAgainWith(b));
    ASSERT_TRUE(waitFor([&] { return isOpen(b); }));
    EXPECT_FALSE(h.window().isHiddenToTray());
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(ProgramStartGui, TheOpenFileHandedAgainOrNoFileOnlyBringsTheWindowForward)
{
    const QString a = makeDatabase(QStringLiteral("a.edb"));
    startWith(a);
    openEdit(QStringLiteral("x"));
    h.window().showMinimized();
    for (const QString &file : {a, QString()}) {
        ASSERT_TRUE(startAgainWith(file));
        ASSERT_TRUE(waitFor([&] { return !h.window().isMinimized(); }));
        settle();
        EXPECT_TRUE(isOpen(a));
        h.window().showMinimized();
    }
    // The edit is still open: nothing asked about it.
    EXPECT_TRUE(h.dialogs.messages.empty()) << h.dialogs.lastText().toStdString();
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("一般信息修改按钮"))->text(), QStringLiteral("保存"));
}

TEST_F(ProgramStartGui, SocketLeftBehindIsReplaced)
{
    QFile leftover(serverName());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    startWith({});
    EXPECT_TRUE(first->isServing());
    EXPECT_TRUE(startAgainWith({}));
}

} // namespace
