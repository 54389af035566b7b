// Creating, opening and protecting database files through the main window, with real files in a temporary folder.
#include "app/NewPasswordWindow.h"
#include "app/SettingsPage.h"
#include "store/PersonStore.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "tree/TreeItems.h"
#include "workspace/AppSettings.h"

#include <sqlite3.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString WrongPassword = QStringLiteral("密码错误，或文件已损坏。");

QString makeDatabaseFile(const QString &path)
{
    PersonStore store;
    store.create(path);
    store.open(path, {}, ShareMode::Shared);
    store.appendRecord(PersonRecord::rootRecord());
    store.close();
    return path;
}

class DatabaseFiles : public ::testing::Test
{
protected:
    explicit DatabaseFiles(const QString &base = {}) : h(base) {}
    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }
    MainWindow &w() { return h.window(); }

    bool create(const QString &chosen)
    {
        h.dialogs.fileNames.push_back(chosen);
        h.window().createDatabase();
        return h.window().state().databaseOpen;
    }
    bool open(const QString &path, std::optional<QString> password = std::nullopt)
    {
        h.dialogs.fileNames.push_back(path);
        if (password)
            h.dialogs.passwords.push_back(*password);
        h.window().openDatabase();
        return h.window().state().databaseOpen;
    }
    QWidget *passwordWindow() { return MainWindowHarness::topLevel(QStringLiteral("是否为新数据库设置密码")); }
    template <typename T> T *inPasswordWindow(const QString &name) { return passwordWindow()->findChild<T *>(name); }
    void choosePassword(const QString &first, const QString &second)
    {
        QTest::mouseClick(inPasswordWindow<QLineEdit>(QStringLiteral("输入密码编辑框")), Qt::LeftButton);
        inPasswordWindow<QLineEdit>(QStringLiteral("输入密码编辑框"))->setText(first);
        inPasswordWindow<QLineEdit>(QStringLiteral("再次确认编辑框"))->setText(second);
        QTest::mouseClick(inPasswordWindow<QPushButton>(QStringLiteral("确定按钮")), Qt::LeftButton);
    }
    QString label(const QString &name) { return h.find<QLabel>(name)->text(); }

    MainWindowHarness h;
};

} // namespace

TEST_F(DatabaseFiles, CreateLowerCasesTheNameOnlyAndWritesTheRootRecord)
{
    QDir(h.dataPath({})).mkpath(QStringLiteral("MyFolder"));
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("MyFolder/MyFriends"))));

    const QString expected = h.dataPath(QStringLiteral("MyFolder/myfriends.edb"));
    const auto &dialog = h.dialogs.fileDialogs.at(0);
    EXPECT_EQ(dialog.kind, QStringLiteral("save"));
    EXPECT_EQ(dialog.title, QStringLiteral("新建人际数据库"));
    EXPECT_EQ(dialog.folder, h.run.path() + QStringLiteral("/"));
    EXPECT_TRUE(dialog.filter.contains(QStringLiteral("*.edb")));

    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_TRUE(QFileInfo(h.dataPath(QStringLiteral("MyFolder/相关资料"))).isDir());
    EXPECT_EQ(w().state().databasePath, expected);
    EXPECT_EQ(w().state().relatedFilesFolder, h.dataPath(QStringLiteral("MyFolder/相关资料/")));
    EXPECT_EQ(label(QStringLiteral("数据库路径文本标签")), expected);
    EXPECT_EQ(label(QStringLiteral("资料目录文本标签")), w().state().relatedFilesFolder);
    EXPECT_EQ(h.settings().readSetting(SettingKey::DatabaseFolder), h.dataPath(QStringLiteral("MyFolder/")));

    // The root record "我", with the common groups under it.
    ASSERT_EQ(w().store().recordCount(), 4);
    ASSERT_TRUE(w().store().goTo(1));
    PersonRecord rootRecord = PersonRecord::rootRecord();
    rootRecord.setValue(F::子项编号数据, QByteArray("\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00", 12));
    EXPECT_EQ(w().store().readRecord(), rootRecord);
    ASSERT_EQ(w().mainTree()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = w().mainTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("我"));
    EXPECT_EQ(TreeItems::value(root), 12); // its children, the common groups, are loaded
    EXPECT_EQ(TreeItems::imageOf(root), TreeImage::Male);

    // The next dialog starts in the folder just used.
    ASSERT_FALSE(create(QString()));
    EXPECT_EQ(h.dialogs.fileDialogs.at(1).folder, h.dataPath(QStringLiteral("MyFolder/")));
}

TEST_F(DatabaseFiles, CreateKeepsAnExtensionTypedInCapitalsAndAsksBeforeReplacing)
{
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("Book.EDB"))));
    EXPECT_EQ(w().state().databasePath, h.dataPath(QStringLiteral("book.edb")));
    QDir data(h.dataPath({}));
    EXPECT_EQ(data.entryList({QStringLiteral("*.edb")}, QDir::Files), QStringList{QStringLiteral("book.edb")});
    passwordWindow()->close();

    // "BOOK" becomes the existing "book.edb": the user is asked, and No keeps the file.
    h.dialogs.messageAnswers.push_back(MessageAnswer::No);
    EXPECT_FALSE(create(h.dataPath(QStringLiteral("BOOK"))));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("询问"));
    PersonStore check;
    ASSERT_EQ(check.open(h.dataPath(QStringLiteral("book.edb")), {}, ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(check.recordCount(), 4);
}

TEST_F(DatabaseFiles, CancellingTheDialogLeavesNoDatabase)
{
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("a"))));
    passwordWindow()->close();
    EXPECT_FALSE(open(QString()));
    EXPECT_FALSE(w().store().isOpen());
    EXPECT_EQ(w().mainTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(w().state().databasePath.isEmpty());
    EXPECT_TRUE(label(QStringLiteral("数据库路径文本标签")).isEmpty());
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(DatabaseFiles, NewDatabaseWithPasswordOpensOnlyWithIt)
{
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("secret"))));
    ASSERT_NE(passwordWindow(), nullptr);
    EXPECT_EQ(inPasswordWindow<QLineEdit>(QStringLiteral("输入密码编辑框"))->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(inPasswordWindow<QRadioButton>(QStringLiteral("不设密码单选框"))->isChecked());

    // Two different entries: the window stays with both fields empty.
    choosePassword(QStringLiteral("abc"), QStringLiteral("abd"));
    ASSERT_NE(passwordWindow(), nullptr);
    EXPECT_TRUE(inPasswordWindow<QRadioButton>(QStringLiteral("要设密码单选框"))->isChecked());
    EXPECT_TRUE(inPasswordWindow<QLineEdit>(QStringLiteral("输入密码编辑框"))->text().isEmpty());
    EXPECT_TRUE(inPasswordWindow<QLineEdit>(QStringLiteral("再次确认编辑框"))->text().isEmpty());

    choosePassword(QStringLiteral("abc"), QStringLiteral("abc"));
    EXPECT_TRUE(waitFor([&] { return passwordWindow() == nullptr; }));
    EXPECT_TRUE(w().store().matchesPassword(QStringLiteral("abc")));
    const QString path = w().state().databasePath;
    EXPECT_TRUE(PersonStore::isProtected(path));

    ASSERT_TRUE(open(path, QStringLiteral("abc")));
    EXPECT_EQ(h.dialogs.fileDialogs.back().title, QStringLiteral("打开人际数据库"));
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u);
    EXPECT_EQ(w().statusText(1), QStringLiteral("无提醒"));
    EXPECT_EQ(w().store().recordCount(), 4);
    EXPECT_TRUE(h.dialogs.messages.empty());

    for (const std::optional<QString> &wrong :
         {std::optional<QString>(QStringLiteral("abd")), std::optional<QString>()}) {
        h.dialogs.clearRecords();
        if (!wrong)
            h.dialogs.passwords.push_back(std::nullopt); // the prompt cancelled
        EXPECT_FALSE(open(path, wrong));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(h.dialogs.messages[0].text, WrongPassword);
        EXPECT_FALSE(w().store().isOpen());
    }
}

TEST_F(DatabaseFiles, NoPasswordChosenLeavesTheDatabaseOpenWithoutProtection)
{
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("plain"))));
    QTest::mouseClick(inPasswordWindow<QPushButton>(QStringLiteral("确定按钮")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return passwordWindow() == nullptr; }));
    EXPECT_FALSE(PersonStore::isProtected(w().state().databasePath));
    ASSERT_TRUE(open(w().state().databasePath));
    EXPECT_TRUE(h.dialogs.passwordPrompts.empty());
}

TEST_F(DatabaseFiles, ClosingTheDatabaseClosesItsPasswordWindow)
{
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("first"))));
    const QString first = w().state().databasePath;
    ASSERT_NE(passwordWindow(), nullptr);
    ASSERT_TRUE(open(makeDatabaseFile(h.dataPath(QStringLiteral("second.edb")))));
    EXPECT_EQ(passwordWindow(), nullptr);
    EXPECT_FALSE(PersonStore::isProtected(first));
}

TEST_F(DatabaseFiles, RefusedFiles)
{
    // A table of a version before 2.5 has no "顶层位置号".
    const QString old = h.dataPath(QStringLiteral("old.edb"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(old.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"缘网簿\" (\"项目名称\" VARCHAR(30), \"项目编号\" INTEGER);"
                           "INSERT INTO \"缘网簿\" VALUES ('我', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Someone else's SQL in the file: a trigger that would delete a record at the next rename.
    const QString rigged = makeDatabaseFile(h.dataPath(QStringLiteral("rigged.edb")));
    ASSERT_EQ(sqlite3_open(rigged.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER spy AFTER UPDATE ON \"缘网簿\" BEGIN DELETE FROM \"缘网簿\"; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(h.dataPath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString junk = write("junk.edb", QByteArray(4096, 'x'));
    const QString empty = write("empty.edb", {});
    QFile source(makeDatabaseFile(h.dataPath(QStringLiteral("whole.edb"))));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    ASSERT_GE(whole.size(), 8192);
    const QString cut = write("cut.edb", whole.left(whole.size() - 1000));
    QByteArray badHeader = whole;
    badHeader[16] = 0x03; // a page size of 0x03xx bytes
    const QString damaged = write("header.edb", badHeader);
    sqlite3 *other = nullptr;
    const QString foreign = h.dataPath(QStringLiteral("foreign.edb"));
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    auto named = [](const QString &path) { return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path)); };

    const std::pair<QString, QString> cases[] = {
        {old, QStringLiteral("很抱歉，本软件再不支持2.5版以前的数据库。")},
        {rigged,
         QStringLiteral("此数据库文件含有触发器、视图等缘网簿从不建立的内容，为安全起见未打开。文件未作任何改动。")},
        {junk, QStringLiteral("未能打开此数据库文件：%1不是缘网簿数据库文件。").arg(named(junk))},
        {empty, QStringLiteral("未能打开此数据库文件：%1是空文件（0字节），其中没有任何数据。").arg(named(empty))},
        {cut, QStringLiteral("未能打开此数据库文件：%1不完整，可能在复制、下载或保存时被截断。").arg(named(cut))},
        {damaged, QStringLiteral("未能打开此数据库文件：%1的文件头已损坏。").arg(named(damaged))},
        {foreign, QStringLiteral("未能打开此数据库文件：%1是一个数据库，但不是缘网簿数据库，或者其内容已损坏。")
                      .arg(named(foreign))},
        {h.dataPath(QStringLiteral("missing.edb")),
         QStringLiteral("找不到数据库文件%1。").arg(named(h.dataPath(QStringLiteral("missing.edb"))))},
    };
    for (const auto &[path, text] : cases) {
        h.dialogs.clearRecords();
        EXPECT_FALSE(open(path)) << path.toStdString();
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_TRUE(h.dialogs.passwordPrompts.empty()) << path.toStdString();
        EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(h.dialogs.messages[0].text, text);
        EXPECT_FALSE(w().store().isOpen());
        EXPECT_EQ(w().mainTree()->topLevelItemCount(), 0);
    }
}

TEST_F(DatabaseFiles, AnEmptyTableReceivesTheRootRecord)
{
    const QString path = h.dataPath(QStringLiteral("empty.edb"));
    PersonStore store;
    ASSERT_TRUE(store.create(path));
    ASSERT_TRUE(open(path));
    EXPECT_EQ(w().store().recordCount(), 4);
    ASSERT_EQ(w().mainTree()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = w().mainTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("我"));
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("亲人"));
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("同事"));
    EXPECT_EQ(w().currentPerson().itemNumber(), 1);
    EXPECT_EQ(MainWindowHarness::topLevel(QStringLiteral("数据正读入…")), nullptr);
}

TEST_F(DatabaseFiles, ChangePassword)
{
    auto field = [&](const char *name) { return h.find<QLineEdit>(QString::fromUtf8(name)); };
    auto change = [&](const QString &old, const QString &fresh, const QString &again) {
        h.dialogs.clearRecords();
        field("原密码编辑框")->setText(old);
        field("新密码编辑框")->setText(fresh);
        field("重密码编辑框")->setText(again);
        QTest::mouseClick(h.find<QPushButton>(QStringLiteral("确定数据库密码按钮")), Qt::LeftButton);
        return h.dialogs.lastText();
    };

    EXPECT_EQ(change({}, {}, {}), QStringLiteral("请打开一个数据库或新建一个数据库再操作。"));

    ASSERT_TRUE(create(h.dataPath(QStringLiteral("pw"))));
    passwordWindow()->close();
    const QString path = w().state().databasePath;
    EXPECT_EQ(field("新密码编辑框")->echoMode(), QLineEdit::Password);

    EXPECT_EQ(change(QStringLiteral("x"), QStringLiteral("n1"), QStringLiteral("n1")),
              QStringLiteral("您输入的数据库原密码不正确。"));
    EXPECT_TRUE(field("原密码编辑框")->text().isEmpty());
    EXPECT_EQ(field("新密码编辑框")->text(), QStringLiteral("n1"));

    EXPECT_EQ(change({}, QStringLiteral("n1"), QStringLiteral("n2")),
              QStringLiteral("您输入的新密码前后不同，请重新输入"));
    EXPECT_TRUE(field("新密码编辑框")->text().isEmpty());
    EXPECT_TRUE(field("重密码编辑框")->text().isEmpty());
    EXPECT_FALSE(PersonStore::isProtected(path));

    EXPECT_EQ(change({}, QStringLiteral("n1"), QStringLiteral("n1")), QStringLiteral("数据库密码设置成功。"));
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(PersonStore::isProtected(path));
    EXPECT_TRUE(w().store().matchesPassword(QStringLiteral("n1")));
    for (const char *name : {"原密码编辑框", "新密码编辑框", "重密码编辑框"})
        EXPECT_TRUE(field(name)->text().isEmpty()) << name;
    // Now only the new password is the old one.
    for (const QString &wrong : {QString(), QStringLiteral("n2")})
        EXPECT_EQ(change(wrong, QStringLiteral("n3"), QStringLiteral("n3")),
                  QStringLiteral("您输入的数据库原密码不正确。"));

    // An empty new password removes the protection.
    EXPECT_EQ(change(QStringLiteral("n1"), {}, {}), QStringLiteral("数据库密码设置成功。"));
    EXPECT_FALSE(PersonStore::isProtected(path));
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(h.dialogs.passwordPrompts.empty());
}

TEST_F(DatabaseFiles, ChooserButtonsHideItWhileTheDialogIsUpAndGoOnSuccess)
{
    h.window().settings().writeLogical(SettingKey::ShowStartChooser, true);
    h.destroyWindow();
    h.start();
    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    ASSERT_NE(chooser, nullptr);

    std::vector<bool> visibleDuringDialog;
    h.dialogs.onFileDialog = [&](const ScriptedDialogs::FileDialog &) {
        visibleDuringDialog.push_back(chooser->isVisible());
    };
    h.dialogs.fileNames.push_back({});
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("打开按钮")), Qt::LeftButton);
    EXPECT_TRUE(chooser->isVisible());

    h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("fromchooser")));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("新建按钮")), Qt::LeftButton);
    EXPECT_TRUE(w().state().databaseOpen);
    EXPECT_TRUE(waitFor([] { return MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")) == nullptr; }));
    EXPECT_FALSE(w().state().chooserShowing);
    EXPECT_EQ(visibleDuringDialog, (std::vector<bool>{false, false}));
}

TEST_F(DatabaseFiles, ChooserBoxTurnsTheChooserOff)
{
    h.window().settings().writeLogical(SettingKey::ShowStartChooser, true);
    h.destroyWindow();
    h.start();
    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    auto *box = chooser->findChild<QCheckBox *>(QStringLiteral("不要登录窗选择框"));
    MainWindowHarness::clickBox(box);
    EXPECT_EQ(h.settings().readSetting(SettingKey::ShowStartChooser), QStringLiteral("假"));
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("弹出登录窗选择框"))->isChecked());
    MainWindowHarness::clickBox(box);
    EXPECT_EQ(h.settings().readSetting(SettingKey::ShowStartChooser), QStringLiteral("真"));
    EXPECT_TRUE(h.find<QCheckBox>(QStringLiteral("弹出登录窗选择框"))->isChecked());
}

// A program folder on its own volume stores the remembered folder relative to that volume's root.
class DatabaseFilesOnAMountedVolume : public DatabaseFiles
{
protected:
    DatabaseFilesOnAMountedVolume() : DatabaseFiles(QStringLiteral("/dev/shm")) {}
};

TEST_F(DatabaseFilesOnAMountedVolume, RememberedFolderUsesTheVolumeMark)
{
    if (AppSettings::driveRootFor(h.run.path()).isEmpty())
        GTEST_SKIP() << "/dev/shm is not a volume of its own here";
    ASSERT_TRUE(create(h.dataPath(QStringLiteral("Vol"))));
    const QString root = AppSettings::driveRootFor(h.run.path());
    const QString stored = h.settings().read(SettingKey::DatabaseFolder, SettingKey::Entry);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("▲"))) << stored.toStdString();
    EXPECT_EQ(QString(stored).replace(QStringLiteral("▲"), root), h.dataPath({}));
}
