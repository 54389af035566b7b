#include "app/DatabaseFlows.h"

#include "app/DatabasePaths.h"
#include "app/LoadingWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsPage.h"
#include "events/Reminders.h"
#include "pages/EditSessions.h"
#include "pages/PersonPages.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "search/SearchPage.h"
#include "store/FileCondition.h"
#include "store/PersonStore.h"
#include "tree/DirectoryWarmer.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/CurrentPerson.h"
#include "workspace/WaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <memory>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString LockedText = QStringLiteral("未能打开此数据库文件：它正被另一个程序使用。请先在那个程序中关闭它。");

} // namespace

QString DatabaseFlows::unopenableText(FileCondition condition, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (condition) {
    case FileCondition::Missing:
        return QStringLiteral("找不到数据库文件“%1”。").arg(name);
    case FileCondition::Empty:
        return QStringLiteral("未能打开此数据库文件：“%1”是空文件（0字节），其中没有任何数据。").arg(name);
    case FileCondition::NotDatabase:
        return QStringLiteral("未能打开此数据库文件：“%1”不是缘网簿数据库文件。").arg(name);
    case FileCondition::HeaderDamaged:
        return QStringLiteral("未能打开此数据库文件：“%1”的文件头已损坏。").arg(name);
    case FileCondition::Truncated:
        return QStringLiteral("未能打开此数据库文件：“%1”不完整，可能在复制、下载或保存时被截断。").arg(name);
    case FileCondition::Plain:
        return QStringLiteral("未能打开此数据库文件：“%1”是一个数据库，但不是缘网簿数据库，或者其内容已损坏。")
            .arg(name);
    case FileCondition::Encrypted:
        break;
    }
    // Without the key a wrong password and a damaged first page look the same.
    return QStringLiteral("密码错误，或文件已损坏。");
}

DatabaseFlows::DatabaseFlows(MainWindow &window) : m_window(window) {}

void DatabaseFlows::closeTables()
{
    m_window.store().close();
}

void DatabaseFlows::closeDatabase()
{
    // A cut still pending goes back where it came from before the file is let go.
    if (m_window.state().databaseOpen)
        m_window.treeEditor()->restorePendingCut();
    // Files whose references were removed go now, unless a record still names them.
    m_window.purgeRelatedFiles();
    // The automatic backup, when the settings ask for it, takes the file as the close leaves it.
    m_window.backUpOnClose();
    m_window.treeEditor()->reset();
    m_window.reminders()->databaseClosed();
    m_window.searchPage()->databaseClosed();
    m_window.directoryWarmer()->stop();
    closeTables();
    // A password window still open belongs to the database that is closing.
    m_window.closeNewPasswordWindow();
    AppState &state = m_window.state();
    state.databasePath.clear();
    m_window.settingsPage()->showDatabasePath({});
    state.databaseOpen = false;
    // The path of the closed database must not outlive it: a later showMainTree would bring back the old person's
    // path. (Its key went with the store.)
    m_window.currentPerson().forget();
    m_window.personPages()->blankPages({});
    m_window.treeModel()->clear();
    m_window.setStatusText(0, {});
    m_window.setStatusText(1, {});
}

QString DatabaseFlows::initialFolder() const
{
    // An installed program's folder is the system's program folder, no place for the user's files.
    const QString runFolder = m_window.state().runFolder;
    const QString fallback =
        AppSettings::isInstalledProgramFolder(runFolder) ? m_window.shell().documentsFolder() : runFolder;
    return DatabasePaths::initialDialogFolder(m_window.settings().readDatabaseFolder(), fallback);
}

void DatabaseFlows::useFoldersOf(const QString &databasePath)
{
    AppState &state = m_window.state();
    state.databaseFolder = DatabasePaths::folderOf(databasePath);
    state.relatedFilesFolder = DatabasePaths::relatedFilesFolder(state.databaseFolder);
    m_window.settingsPage()->showRelatedFilesFolder(state.relatedFilesFolder);
    if (!QFileInfo(state.relatedFilesFolder).isDir())
        QDir().mkpath(state.relatedFilesFolder);
    m_window.settings().writeDatabaseFolder(state.databaseFolder);
}

void DatabaseFlows::addRootRecord()
{
    m_window.store().appendRecord(PersonRecord::rootRecord());
    QTreeWidgetItem *root = m_window.treeModel()->addRootItem();
    m_window.mainTree()->setCurrentItem(root);
    m_window.treeEditor()->addCommonGroups();
}

void DatabaseFlows::showFirstItem()
{
    QTreeWidgetItem *first = m_window.mainTree()->topLevelItem(0);
    m_window.mainTree()->setCurrentItem(first);
    m_window.treeModel()->showPerson(first);
}

void DatabaseFlows::forgetFailedDatabase()
{
    m_window.state().databasePath.clear();
    m_window.settingsPage()->showDatabasePath({});
    m_window.reshowStartChooser();
}

bool DatabaseFlows::createDatabase()
{
    // An open edit is settled while its database is still open; a save that failed keeps that database.
    if (!m_window.editSessions()->settlePendingEdit())
        return false;
    closeDatabase();
    Dialogs &dialogs = m_window.dialogs();
    m_window.hideStartChooser();
    const QString chosen = dialogs.saveFile(QStringLiteral("新建人际数据库"), initialFolder(),
                                            DatabasePaths::fileFilter(), OverwriteCheck::ByCaller);
    if (chosen.isEmpty()) {
        m_window.reshowStartChooser();
        return false;
    }
    // The name may have changed on its way (lower case, extension), so the file it names now is checked here.
    const QString path = DatabasePaths::forNewDatabase(chosen);
    if (QFileInfo::exists(path) &&
        !dialogs.ask(QStringLiteral("文件“%1”已存在，是否用新数据库替换它？").arg(QDir::toNativeSeparators(path)))) {
        m_window.reshowStartChooser();
        return false;
    }

    AppState &state = m_window.state();
    PersonStore &store = m_window.store();
    WaitCursor wait;
    if (!store.create(path)) {
        wait.release();
        dialogs.fail(QStringLiteral("无法建立数据库文件“%1”。").arg(QDir::toNativeSeparators(path)));
        m_window.reshowStartChooser();
        return false;
    }
    state.databasePath = path;
    m_window.settingsPage()->showDatabasePath(path);
    useFoldersOf(path);
    if (store.open(path, {}, ShareMode::Shared) != OpenResult::Success) {
        wait.release();
        m_window.reshowStartChooser();
        return false;
    }
    state.databaseOpen = true;
    m_window.destroyStartChooser();
    addRootRecord();
    showFirstItem();
    wait.release();
    m_window.openNewPasswordWindow();
    return true;
}

bool DatabaseFlows::openDatabase()
{
    // An open edit is settled while its database is still open; a save that failed keeps that database.
    if (!m_window.editSessions()->settlePendingEdit())
        return false;
    closeDatabase();
    Dialogs &dialogs = m_window.dialogs();
    m_window.hideStartChooser();
    const QString chosen =
        dialogs.openFile(QStringLiteral("打开人际数据库"), initialFolder(), DatabasePaths::fileFilter());
    if (chosen.isEmpty()) {
        m_window.reshowStartChooser();
        return false;
    }
    return openChosenFile(chosen);
}

bool DatabaseFlows::openDatabaseFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        m_window.dialogs().inform(QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // An open edit is settled while its database is still open; a save that failed keeps that database.
    if (!m_window.editSessions()->settlePendingEdit())
        return false;
    closeDatabase();
    m_window.hideStartChooser();
    return openChosenFile(path);
}

bool DatabaseFlows::openChosenFile(const QString &chosen)
{
    Dialogs &dialogs = m_window.dialogs();
    AppState &state = m_window.state();
    PersonStore &store = m_window.store();
    state.databasePath = chosen;
    m_window.settingsPage()->showDatabasePath(chosen);

    // A file that cannot be a database is refused before any password is asked for. So is a plain one cut short
    // or with a damaged header, which SQLite might open and then fail on or write further into: left as it is,
    // it can still be mended or replaced from a backup. A journal beside it may still make it whole at opening.
    const FileCondition condition = examineDatabaseFile(chosen);
    const bool journal = QFileInfo(chosen + QStringLiteral("-journal")).size() > 0;
    const bool damaged =
        (condition == FileCondition::Truncated || condition == FileCondition::HeaderDamaged) && !journal;
    if (condition == FileCondition::Missing || condition == FileCondition::Empty ||
        condition == FileCondition::NotDatabase || damaged) {
        refuse(unopenableText(condition, chosen), chosen);
        return false;
    }
    QString password;
    if (PersonStore::isProtected(chosen))
        password =
            dialogs.password(QStringLiteral("输入密码"), QStringLiteral("请输入数据库密码：")).value_or(QString());

    auto wait = std::make_unique<WaitCursor>();
    const OpenResult result = store.open(chosen, password, ShareMode::Exclusive);
    if (result == OpenResult::OldFormat) {
        store.close();
        wait.reset();
        dialogs.inform(QStringLiteral("很抱歉，本软件再不支持2.5版以前的数据库。"));
        forgetFailedDatabase();
        return false;
    }
    if (result == OpenResult::ForeignSchema) {
        wait.reset();
        dialogs.inform(
            QStringLiteral("此数据库文件含有触发器、视图等缘网簿从不建立的内容，为安全起见未打开。文件未作任何改动。"));
        forgetFailedDatabase();
        return false;
    }
    if (result != OpenResult::Success) {
        wait.reset();
        if (result == OpenResult::Locked) {
            dialogs.inform(LockedText);
            forgetFailedDatabase();
        } else {
            refuse(unopenableText(examineDatabaseFile(chosen), chosen), chosen);
        }
        return false;
    }
    useFoldersOf(chosen);

    auto *loading = new LoadingWindow(&m_window);
    loading->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    state.databaseOpen = true;
    m_window.destroyStartChooser();
    // A cut left pending by a program that ended without putting it back is put back first.
    m_window.treeModel()->treeStore().restoreRecordedCut();
    m_window.reminders()->noteStampBeforeLoading();
    if (store.recordCount() == 0)
        addRootRecord();
    else
        m_window.treeModel()->buildTree();
    showFirstItem();
    m_window.reminders()->scanAfterOpening();
    delete loading;
    // The loading window had the activation; the user goes on in the main window, with the keyboard in it.
    if (m_window.isVisible())
        m_window.activateWindow();
    m_window.reminders()->openIfConfigured();
    return true;
}

void DatabaseFlows::refuse(const QString &why, const QString &path)
{
    // A file that will not open may still be had back whole from a backup; a restore that was made opens the
    // restored database, which then stays.
    if (!m_window.offerRestoreOf(path, why))
        m_window.dialogs().inform(why);
    if (!m_window.state().databaseOpen)
        forgetFailedDatabase();
}

bool DatabaseFlows::protectNewDatabase(const QString &password)
{
    WaitCursor wait;
    if (!m_window.state().databaseOpen || !m_window.store().setPassword(password)) {
        wait.release();
        m_window.dialogs().fail(QStringLiteral("数据库密码设置失败。"));
        return false;
    }
    return true;
}

void DatabaseFlows::changePassword()
{
    Dialogs &dialogs = m_window.dialogs();
    AppState &state = m_window.state();
    SettingsPage *page = m_window.settingsPage();
    if (!state.databaseOpen) {
        dialogs.inform(NeedDatabase);
        return;
    }
    bool oldMatches = false;
    {
        // The store checks the text by deriving the file's key from it, a good part of a second.
        WaitCursor checking;
        oldMatches = m_window.store().matchesPassword(page->oldPassword());
    }
    if (!oldMatches) {
        dialogs.inform(QStringLiteral("您输入的数据库原密码不正确。"));
        page->clearOldPassword();
        page->focusOldPassword();
        return;
    }
    if (page->newPassword() != page->repeatedPassword()) {
        dialogs.inform(QStringLiteral("您输入的新密码前后不同，请重新输入"));
        page->clearNewPasswords();
        page->focusNewPassword();
        return;
    }
    const QString password = page->newPassword();
    WaitCursor wait;
    const bool changed = m_window.store().setPassword(password);
    wait.release();
    if (!changed) {
        dialogs.fail(QStringLiteral("数据库密码设置失败。"));
        return;
    }
    dialogs.inform(QStringLiteral("数据库密码设置成功。"));
    page->clearOldPassword();
    page->clearNewPasswords();
}

} // namespace yw
