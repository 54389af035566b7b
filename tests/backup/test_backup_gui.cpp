// Backups through the real main window: "备份数据库…" with an edit pending, "从备份恢复…" through the normal open
// flow (password prompt included), refusals that leave the folders as they were, and the automatic backup at each
// close with its settings frame.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "backup/BackupSettings.h"
#include "store/PersonStore.h"
#include "workspace/AppSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString PendingQuestion = QStringLiteral("您已修改了数据，是否保存？");

class BackupGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.writeSetting(SettingKey::AutoReminder, QStringLiteral("假"));
        h.clock.set(QDateTime(QDate(2026, 12, 13), QTime(21, 30)));
    }

    // A database of persons 2..count+1 under the root "我", with a related file, optionally protected.
    QString makeDatabase(const QString &path, int count, const QString &password = {})
    {
        DatabaseBuilder db(path);
        std::vector<int> children;
        for (int i = 0; i < count; ++i)
            children.push_back(i + 2);
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children(children);
        for (int n : children)
            db.person(n, QStringLiteral("人%1").arg(n), Gender::Female).with(F::姓名, QStringLiteral("人%1").arg(n));
        if (!password.isEmpty())
            db.protect(password);
        db.close();
        const QString related = QFileInfo(path).absolutePath() + QStringLiteral("/相关资料/");
        QDir().mkpath(related);
        QFile file(related + QStringLiteral("合影.jpg"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'p'));
        return path;
    }

    void open(const QString &path, const QString &password = {})
    {
        if (!password.isEmpty())
            h.dialogs.passwords.push_back(password);
        h.dialogs.fileNames.push_back(path);
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    QString nameOf(int number)
    {
        EXPECT_TRUE(h.window().store().findRecord(number));
        return h.window().store().read(F::姓名).toString();
    }

    void trigger(const QString &action)
    {
        QAction *a = h.action(action);
        ASSERT_TRUE(a) << action.toStdString();
        a->trigger();
        settle();
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(BackupGui, BackupWithAnEditPendingRestoresThroughTheOpenFlowWithEveryRecord)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 30);
    open(db);
    // An edit of the first person is under way when the backup is asked for.
    h.window().tabs()->setCurrentIndex(0);
    settle();
    auto *edit = h.find<QAbstractButton>(QStringLiteral("一般信息修改按钮"));
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    auto *name = h.find<QLineEdit>(QStringLiteral("姓名编辑框1"));
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Wang"));
    const int shown = h.window().currentPerson().itemNumber();

    const QString archive = h.run.filePath(QStringLiteral("保管/家人备份.zip"));
    QDir().mkpath(QFileInfo(archive).absolutePath());
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes); // save the edit
    h.dialogs.fileNames.push_back(archive);
    h.dialogs.clearRecords();
    trigger(QStringLiteral("备份数据库…"));
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(h.dialogs.fileDialogs[0].folder.endsWith(QStringLiteral("/data/家人-备份-2026年12月13日.zip")))
        << h.dialogs.fileDialogs[0].folder.toStdString();
    ASSERT_EQ(
        h.dialogs.texts(),
        (QStringList{PendingQuestion, QStringLiteral("数据库已备份到“%1”。").arg(QDir::toNativeSeparators(archive))}));
    EXPECT_EQ(h.settings().read(backup::SettingKey::BackupFolder, SettingKey::Entry),
              QFileInfo(archive).absolutePath());
    EXPECT_EQ(entries(QFileInfo(archive).absolutePath()), QStringList{QStringLiteral("家人备份.zip")});

    // Restored beside a new name in another folder: opened through the open flow, every record there.
    const QString restored = h.run.filePath(QStringLiteral("恢复/家人.edb"));
    QDir().mkpath(QFileInfo(restored).absolutePath());
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(archive);
    h.dialogs.fileNames.push_back(restored);
    trigger(QStringLiteral("从备份恢复…"));
    ASSERT_TRUE(h.waitUntilActive());
    EXPECT_EQ(h.dialogs.unexpected, 0) << h.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(h.dialogs.fileDialogs[0].folder, QFileInfo(archive).absolutePath()); // remembered
    ASSERT_EQ(h.window().state().databasePath, restored);
    EXPECT_EQ(h.window().store().recordCount(), 31);
    EXPECT_EQ(nameOf(shown), QStringLiteral("Wang"));
    EXPECT_EQ(nameOf(31), QStringLiteral("人31"));
    EXPECT_TRUE(QFileInfo(h.run.filePath(QStringLiteral("恢复/相关资料/合影.jpg"))).isFile());
    EXPECT_EQ(entries(h.run.filePath(QStringLiteral("恢复"))),
              (QStringList{QStringLiteral("家人.edb"), QStringLiteral("相关资料")}));
}

TEST_F(BackupGui, ProtectedDatabaseAsksForItsPasswordWhenRestored)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("密.edb")), 3, QStringLiteral("pw123"));
    open(db, QStringLiteral("pw123"));
    const QString archive = h.run.filePath(QStringLiteral("密.zip"));
    h.dialogs.fileNames.push_back(archive);
    trigger(QStringLiteral("备份数据库…"));
    ASSERT_TRUE(QFileInfo(archive).isFile()) << h.dialogs.lastText().toStdString();

    h.dialogs.clearRecords();
    h.dialogs.passwordPrompts.clear();
    h.dialogs.fileNames.push_back(archive);
    h.dialogs.fileNames.push_back(h.run.filePath(QStringLiteral("别处/密.edb")));
    QDir().mkpath(h.run.filePath(QStringLiteral("别处")));
    h.dialogs.passwords.push_back(QStringLiteral("pw123"));
    trigger(QStringLiteral("从备份恢复…"));
    ASSERT_TRUE(h.waitUntilActive());
    EXPECT_EQ(h.dialogs.passwordPrompts.size(), 1u);
    EXPECT_EQ(h.window().state().databasePath, h.run.filePath(QStringLiteral("别处/密.edb")));
    EXPECT_TRUE(h.window().state().databaseOpen);
    EXPECT_EQ(h.window().store().recordCount(), 4);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(BackupGui, RefusedRestoresLeaveEverythingAsItWas)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 3);
    open(db);
    const QString archive = h.run.filePath(QStringLiteral("家人.zip"));
    h.dialogs.fileNames.push_back(archive);
    trigger(QStringLiteral("备份数据库…"));
    ASSERT_TRUE(QFileInfo(archive).isFile());

    // Over the open database: refused, nothing written.
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(archive);
    h.dialogs.fileNames.push_back(db);
    trigger(QStringLiteral("从备份恢复…"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.lastText().startsWith(QStringLiteral("不能恢复到正在使用的数据库")));
    EXPECT_EQ(entries(h.dataPath({})), (QStringList{QStringLiteral("家人.edb"), QStringLiteral("相关资料")}));
    EXPECT_EQ(h.window().state().databasePath, db);

    // A damaged archive: refused before a target is even asked for.
    const QString damaged = h.run.filePath(QStringLiteral("坏.zip"));
    QFile::copy(archive, damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf(QByteArray(64, 'p')); // inside the stored picture
        ASSERT_GT(at, 0);
        bytes[at + 10] = 'q';
        f.seek(0);
        f.write(bytes);
    }
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(damaged);
    trigger(QStringLiteral("从备份恢复…"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("已损坏"))) << h.dialogs.lastText().toStdString();
    EXPECT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(h.window().state().databasePath, db);

    // An existing file of the same name elsewhere: replaced only after the question, and then kept aside.
    const QString other = makeDatabase(h.run.filePath(QStringLiteral("旧/家人.edb")), 1);
    const QByteArray before = [&] {
        QFile f(other);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        h.dialogs.clearRecords();
        h.dialogs.fileNames.push_back(archive);
        h.dialogs.fileNames.push_back(other);
        h.dialogs.messageAnswers.push_back(answer);
        trigger(QStringLiteral("从备份恢复…"));
        ASSERT_FALSE(h.dialogs.messages.empty());
        EXPECT_TRUE(h.dialogs.messages[0].text.contains(QStringLiteral("家人.edb")))
            << h.dialogs.messages[0].text.toStdString();
        EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("询问"));
    }
    ASSERT_TRUE(h.waitUntilActive());
    EXPECT_EQ(h.window().state().databasePath, other);
    EXPECT_EQ(h.window().store().recordCount(), 4);
    // The database replaced is kept in a folder of the backup folder, not beside the restored one, where it would
    // be opened by mistake.
    const QString folderOfOther = QFileInfo(other).absolutePath();
    EXPECT_EQ(QDir(folderOfOther).entryList({QStringLiteral("*.edb")}, QDir::Files),
              QStringList{QStringLiteral("家人.edb")});
    QFile f(folderOfOther + QStringLiteral("/备份/恢复前 2026-12-13 21.30.00/家人.edb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The picture there had the same content: left as it was, not kept twice.
    EXPECT_EQ(entries(h.run.filePath(QStringLiteral("旧/相关资料"))), QStringList{QStringLiteral("合影.jpg")});
}

TEST_F(BackupGui, AutomaticBackupsAtEachCloseKeepTheNewestN)
{
    h.start();
    auto *box = h.find<QCheckBox>(QStringLiteral("关闭时自动备份选择框"));
    auto *keep = h.find<QSpinBox>(QStringLiteral("保留份数数值框"));
    ASSERT_TRUE(box && keep);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(keep->value(), 10);
    h.window().showPage(Page::Settings);
    settle();
    MainWindowHarness::clickBox(box);
    keep->setValue(3);
    EXPECT_TRUE(backup::readPreferences(h.settings()).automatic);
    EXPECT_EQ(backup::readPreferences(h.settings()).keep, 3);

    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 2);
    for (int i = 0; i < 5; ++i) {
        h.clock.set(QDateTime(QDate(2026, 12, 13 + i), QTime(21, 30)));
        open(db); // closes the database opened before: four closes on the 14th to the 17th
    }
    const QString folder = h.dataPath(QStringLiteral("备份"));
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("家人-自动备份-20261215-213000.zip"),
                                            QStringLiteral("家人-自动备份-20261216-213000.zip"),
                                            QStringLiteral("家人-自动备份-20261217-213000.zip")}));
    // Ending the program is a close as well.
    h.clock.set(QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
    h.window().quitFromMenu();
    EXPECT_EQ(entries(folder).size(), 3);
    EXPECT_EQ(entries(folder).last(), QStringLiteral("家人-自动备份-20261220-080000.zip"));
    EXPECT_TRUE(h.dialogs.texts().filter(QStringLiteral("失败")).isEmpty())
        << h.dialogs.texts().join(u'|').toStdString();
}

TEST(BackupFirstStart, ANewSettingsFileBacksUpEachCloseKeepingTen)
{
    MainWindowHarness h;
    h.firstStartAsOnADesktop = true;
    ASSERT_FALSE(QFileInfo::exists(h.settings().filePath()));
    h.start();
    EXPECT_TRUE(h.find<QCheckBox>(QStringLiteral("关闭时自动备份选择框"))->isChecked());
    EXPECT_EQ(h.find<QSpinBox>(QStringLiteral("保留份数数值框"))->value(), 10);
    EXPECT_TRUE(backup::readPreferences(h.settings()).automatic);
    // A settings file that says otherwise is left as it is.
    h.destroyWindow();
    backup::writeAutomatic(h.settings(), false);
    h.start();
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("关闭时自动备份选择框"))->isChecked());
}

TEST_F(BackupGui, RestoreProposesTheFolderTheDatabaseWasIn)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 2);
    open(db);
    QDir().mkpath(h.run.filePath(QStringLiteral("U盘")));
    const QString archive = h.run.filePath(QStringLiteral("U盘/家人.zip"));
    h.dialogs.fileNames.push_back(archive);
    trigger(QStringLiteral("备份数据库…"));
    ASSERT_TRUE(QFileInfo(archive).isFile());
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(archive);
    h.dialogs.fileNames.push_back(QString()); // the target dialog is cancelled
    trigger(QStringLiteral("从备份恢复…"));
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(h.dialogs.fileDialogs[1].folder, db);
}

TEST_F(BackupGui, ADatabaseThatWillNotOpenOffersItsNewestBackup)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 3);
    open(db);
    backup::writeAutomatic(h.settings(), true);
    h.dialogs.fileNames.push_back(QString()); // closes the database, and the open dialog is cancelled
    h.window().openDatabase();
    const QString automatic = h.dataPath(QStringLiteral("备份/家人-自动备份-20261213-213000.zip"));
    ASSERT_TRUE(QFileInfo(automatic).isFile());
    backup::writeAutomatic(h.settings(), false);
    // The file is cut short, as by a copy that broke off.
    QFile file(db);
    ASSERT_TRUE(file.resize(file.size() - 1000));

    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(db);
    h.dialogs.messageAnswers.push_back(MessageAnswer::No);
    h.window().openDatabase();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("不完整"))) << h.dialogs.lastText().toStdString();
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("从备份恢复…")));
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("家人-自动备份-20261213-213000.zip")));
    EXPECT_FALSE(h.window().state().databaseOpen);

    // "是": the restore goes to where the database was; the damaged file is kept in the backup folder.
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(db);
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes); // restore
    h.dialogs.fileNames.push_back(db);                      // the target proposed
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes); // replace the damaged file
    h.window().openDatabase();
    ASSERT_TRUE(h.waitUntilActive());
    EXPECT_TRUE(h.window().state().databaseOpen) << h.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(h.window().state().databasePath, db);
    EXPECT_EQ(h.window().store().recordCount(), 4);
    EXPECT_EQ(h.dialogs.fileDialogs.back().folder, db);
    EXPECT_EQ(QDir(h.dataPath(QStringLiteral("备份"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("恢复前 2026-12-13 21.30.00")});
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(BackupGui, BackupNamesTheRelatedFilesItCouldNotTake)
{
    h.start();
    const QString db = makeDatabase(h.dataPath(QStringLiteral("家人.edb")), 2);
    QFile odd(h.dataPath(QStringLiteral("相关资料/旧\\名.txt")));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    open(db);
    const QString archive = h.run.filePath(QStringLiteral("家人.zip"));
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(archive);
    trigger(QStringLiteral("备份数据库…"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        h.dialogs.lastText().startsWith(QStringLiteral("数据库已备份到“%1”。").arg(QDir::toNativeSeparators(archive))));
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("相关资料里的“旧\\名.txt”没有备份")))
        << h.dialogs.lastText().toStdString();
}

TEST_F(BackupGui, BackupWithoutADatabaseSaysSo)
{
    h.start();
    trigger(QStringLiteral("备份数据库…"));
    EXPECT_EQ(h.dialogs.texts(), QStringList{QStringLiteral("请打开一个数据库或新建一个数据库再操作。")});
    EXPECT_TRUE(h.dialogs.fileDialogs.empty());
}

} // namespace
