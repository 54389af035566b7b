#pragma once

#include "store/FileCondition.h"

#include <QString>

namespace yw
{

class MainWindow;

// The user's work with database files: closing the open one, creating a new one, opening an existing one and
// changing its password, with every dialog and message on the way.
class DatabaseFlows
{
public:
    explicit DatabaseFlows(MainWindow &window);

    // Ends the work with the open database and empties everything that showed it.
    void closeDatabase();
    // Closes the table and nothing else; used when the program ends.
    void closeTables();
    bool createDatabase();
    bool openDatabase();
    // The open flow for a file named from outside the window (command line, a later start of the program): no
    // file dialog; a file that is not there changes nothing.
    bool openDatabaseFile(const QString &path);
    // The settings page's password frame.
    void changePassword();
    // The choice of the window "是否为新数据库设置密码"; false when the file could not be protected.
    bool protectNewDatabase(const QString &password);
    // Why a file did not open, in words that say what can be known from its bytes.
    static QString unopenableText(FileCondition condition, const QString &path);

private:
    bool openChosenFile(const QString &chosen);
    QString initialFolder() const;
    void useFoldersOf(const QString &databasePath);
    void addRootRecord();
    void showFirstItem();
    void forgetFailedDatabase();
    // Tells why a file would not open, offering a restore when a backup of it exists.
    void refuse(const QString &why, const QString &path);

    MainWindow &m_window;
};

} // namespace yw
