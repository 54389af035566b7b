// Where file dialogs start and the names they propose, on a real settings file in a temporary folder.
#include "platform/QtShell.h"
#include "workspace/AppSettings.h"
#include "workspace/DialogFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace yw;

namespace
{

class DialogFoldersTest : public ::testing::Test
{
protected:
    QString made(const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("设置")), QString()};
    QString documents = made(QStringLiteral("文档"));
    DialogFolders folders{settings, documents + u'/'};
};

} // namespace

TEST_F(DialogFoldersTest, EachKindStartsInItsLastFolderWhileItExists)
{
    EXPECT_EQ(folders.folderFor(FileKind::Table), documents);
    EXPECT_EQ(folders.proposal(FileKind::Table, QStringLiteral("家人"), QStringLiteral(".xls")),
              documents + QStringLiteral("/家人.xls"));
    // Without a name left, only the folder: never a file named after the extension.
    EXPECT_EQ(folders.proposal(FileKind::Table, QStringLiteral(".."), QStringLiteral(".xls")), documents + u'/');

    const QString cards = made(QStringLiteral("名片 夹"));
    folders.remember(FileKind::Contacts, cards + QStringLiteral("/全部.vcf"));
    const QString pictures = made(QStringLiteral("图片"));
    folders.remember(FileKind::Picture, pictures); // a folder chosen as such
    EXPECT_EQ(folders.folderFor(FileKind::Contacts), cards);
    EXPECT_EQ(folders.proposal(FileKind::Contacts, QStringLiteral("朋友.vcf")), cards + QStringLiteral("/朋友.vcf"));
    EXPECT_EQ(folders.folderFor(FileKind::Picture), pictures);
    EXPECT_EQ(folders.folderFor(FileKind::Table), documents);

    // Kept in the settings file: a second reader sees them.
    EXPECT_EQ(DialogFolders(settings, QStringLiteral("/elsewhere")).folderFor(FileKind::Contacts), cards);
    EXPECT_EQ(settings.read(QStringLiteral("ZJML"), QStringLiteral("CONTACTS")), cards);

    // A folder that has gone, or a remembered text that is no absolute folder, gives way to the fallback.
    ASSERT_TRUE(QDir(cards).removeRecursively());
    EXPECT_EQ(folders.folderFor(FileKind::Contacts), documents);
    settings.write(QStringLiteral("ZJML"), QStringLiteral("PICTURE"), QStringLiteral("图片"));
    EXPECT_EQ(folders.folderFor(FileKind::Picture), documents);
}

TEST_F(DialogFoldersTest, ProposedNamesStayOneFileInTheStartFolder)
{
    const struct {
        QString name;
        QString safe;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("张三")},
        {QStringLiteral("朋友/同事.vcf"), QStringLiteral("朋友_同事.vcf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral(".隐藏"), QStringLiteral("隐藏")},
        {QStringLiteral("  a\\b\tc\nd  "), QStringLiteral("a_b_c_d")},
        {QString(), QString()},
        {QString(300, QChar(u'名')), QString(66, QChar(u'名'))}, // 3 bytes each, at most 200
        {QString(150, QChar(u'a')) + QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀😀😀😀"),
         QString(150, QChar(u'a')) + QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀😀")}, // whole characters only
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DialogFolders::safeFileName(c.name), c.safe) << c.name.toStdString();
        const QString proposed = folders.proposal(FileKind::Copy, c.name);
        EXPECT_EQ(proposed, documents + u'/' + c.safe) << c.name.toStdString();
    }
}

TEST(UserFolder, DocumentsWhenTheFolderExistsElseHome)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    EXPECT_EQ(QtShell::userFolder(documents, dir.path()), dir.path());
    EXPECT_EQ(QtShell::userFolder(QString(), dir.path()), dir.path());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(QtShell::userFolder(documents + u'/', dir.path()), documents);
}
