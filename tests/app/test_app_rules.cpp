// Rules of the application shell that need no window.
#include "app/DatabasePaths.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace yw;

TEST(DatabasePaths, NewDatabaseNames)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/Data/Friends"), QStringLiteral("/Data/friends.edb")},
        {QStringLiteral("/Data/Friends.EDB"), QStringLiteral("/Data/friends.edb")},
        {QStringLiteral("/Data/my.book"), QStringLiteral("/Data/my.book.edb")},
        {QStringLiteral("/Data/我的人际.edb"), QStringLiteral("/Data/我的人际.edb")},
    };
    for (const auto &[chosen, expected] : cases)
        EXPECT_EQ(DatabasePaths::forNewDatabase(chosen), expected) << chosen.toStdString();
    EXPECT_EQ(DatabasePaths::folderOf(QStringLiteral("/Data/a.edb")), QStringLiteral("/Data/"));
    EXPECT_EQ(DatabasePaths::relatedFilesFolder(QStringLiteral("/Data/")), QStringLiteral("/Data/相关资料/"));
}

TEST(DatabasePaths, InitialDialogFolder)
{
    QTemporaryDir dir;
    const QString run = QStringLiteral("/opt/yw");
    const QString existing = dir.path() + QStringLiteral("/");
    EXPECT_EQ(DatabasePaths::initialDialogFolder({}, run), QStringLiteral("/opt/yw/"));
    EXPECT_EQ(DatabasePaths::initialDialogFolder(existing, run), existing);
    EXPECT_EQ(DatabasePaths::initialDialogFolder(existing + QStringLiteral("gone/"), run), QStringLiteral("/opt/yw/"));
    EXPECT_EQ(DatabasePaths::initialDialogFolder(QStringLiteral("/"), run), QStringLiteral("/"));
}
