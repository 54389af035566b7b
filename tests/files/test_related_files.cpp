// References to related files, the copy rule, bringing files into the folder and the purge, on real files in
// temporary folders.
#include "files/CopyRule.h"
#include "files/FileProgress.h"
#include "files/FileRefs.h"
#include "files/RelatedFiles.h"
#include "store/PersonStore.h"
#include "support/TestFiles.h"
#include "workspace/AppState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

std::string s(const QString &text)
{
    return text.toStdString();
}

// The names in a folder, sorted, hidden ones included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(FileRefs, StoredFormsAndLists)
{
    const QString folder = QStringLiteral("/home/u/数据/相关资料/");
    struct Case {
        const char *path;
        const char *stored;
    };
    const Case cases[] = {
        {"/home/u/数据/相关资料/报告.doc", "⊙报告.doc"},
        // The folder is found without regard to letter case; the rest keeps its letters.
        {"/HOME/U/数据/相关资料/Report.DOC", "⊙Report.DOC"},
        {"/home/u/数据/相关资料/照片/合影.jpg", "⊙照片/合影.jpg"},
        // Outside the folder: stored as it is.
        {"/home/u/别处/报告.doc", "/home/u/别处/报告.doc"},
        // Only the first occurrence stands for the folder.
        {"/home/u/数据/相关资料/home/u/数据/相关资料/x", "⊙home/u/数据/相关资料/x"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(s(fileref::storedForm(path, folder)), c.stored) << c.path;
    }
    EXPECT_EQ(s(fileref::storedForm(QStringLiteral("/a/b.doc"), {})), "/a/b.doc");

    // Reading replaces the first "⊙" by whichever folder is current.
    EXPECT_EQ(s(fileref::resolve(QStringLiteral("⊙报告.doc"), QStringLiteral("/mnt/备份/相关资料/"))),
              "/mnt/备份/相关资料/报告.doc");
    EXPECT_EQ(s(fileref::resolve(QStringLiteral("/a/b.doc"), folder)), "/a/b.doc");

    const QStringList paths = {folder + QStringLiteral("报告.doc"), QStringLiteral("/x/y.pdf")};
    const QString memo = fileref::encodeList(paths, folder);
    EXPECT_EQ(s(memo), "⊙报告.doc◎/x/y.pdf◎");
    EXPECT_EQ(fileref::decodeList(memo, folder), paths);
    EXPECT_EQ(s(fileref::encodeList({}, folder)), "");
    EXPECT_TRUE(fileref::decodeList({}, folder).isEmpty());
    // An empty piece is no entry.
    EXPECT_EQ(fileref::decodeList(QStringLiteral("⊙a.doc◎◎⊙b.doc◎"), folder),
              (QStringList{folder + QStringLiteral("a.doc"), folder + QStringLiteral("b.doc")}));
}

TEST(CopyRule, NamesInTheFolder)
{
    struct Case {
        const char *fileName;
        const char *plain;
        const char *second;
    };
    const Case cases[] = {
        {"报告.doc", "报告.doc", "报告(1).doc"},
        // 24 bytes of name: the last 20 bytes are ten whole characters.
        {"一二三四五六七八九十十一.txt", "三四五六七八九十十一.txt", "三四五六七八九十十一(1).txt"},
        // 21 bytes: the last 20 would begin inside "一", so the cut moves to the next character.
        {"一二三四五六七八九十a.txt", "二三四五六七八九十a.txt", "二三四五六七八九十a(1).txt"},
        {"abcdefghijklmnopqrstuvwxyz.pdf", "ghijklmnopqrstuvwxyz.pdf", "ghijklmnopqrstuvwxyz(1).pdf"},
        // A character outside GBK takes four bytes and is never split either.
        {"x𠀀一二三四五六七八.png", "𠀀一二三四五六七八.png", "𠀀一二三四五六七八(1).png"},
        {"𠀀一二三四五六七八九.png", "一二三四五六七八九.png", "一二三四五六七八九(1).png"},
        // The letters stay as written; only the last "." separates the extension.
        {"Report.Final.DOC", "Report.Final.DOC", "Report.Final(1).DOC"},
        // No extension: the whole name, numbered at its end.
        {"README", "README", "README(1)"},
        {".bashrc", ".bashrc", ".bashrc(1)"},
        {"一二三四五六七八九十十一", "三四五六七八九十十一", "三四五六七八九十十一(1)"},
        // The separators of the memo lists never reach a name in the folder, wherever they stand.
        {"报告◎2024.txt", "报告_2024.txt", "报告_2024(1).txt"},
        {"⊙a■b◇c□d.doc", "_a_b_c_d.doc", "_a_b_c_d(1).doc"},
        {"表.x◎s", "表.x_s", "表(1).x_s"},
        {"一二三四五六七八九十◎.txt", "二三四五六七八九十_.txt", "二三四五六七八九十_(1).txt"},
    };
    for (const Case &c : cases) {
        const CopyRule::Name name = CopyRule::nameFor(QString::fromUtf8(c.fileName));
        EXPECT_EQ(s(name.numbered(0)), c.plain) << c.fileName;
        EXPECT_EQ(s(name.numbered(1)), c.second) << c.fileName;
    }
}

class CopyRuleFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("相关资料")) + u'/'; }
    QString source(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, content));
        return path;
    }
};

TEST_F(CopyRuleFiles, SameContentOnceDifferentContentNumbered)
{
    const QString a = source(QStringLiteral("a/报告.doc"), "first report");
    const QString b = source(QStringLiteral("b/报告.doc"), "second report, other content");
    const QString c = source(QStringLiteral("c/报告.doc"), "first report");
    const QString d = source(QStringLiteral("d/报告.doc"), "third");

    const CopyRule::Outcome first = CopyRule::copyInto(folder(), a);
    EXPECT_EQ(first.status, CopyRule::Status::Copied);
    EXPECT_EQ(s(first.path), s(folder() + QStringLiteral("报告.doc")));
    // The same content again, from the same place or another: the file that is there.
    for (const QString &same : {a, c}) {
        const CopyRule::Outcome again = CopyRule::copyInto(folder(), same);
        EXPECT_EQ(again.status, CopyRule::Status::Reused);
        EXPECT_EQ(again.path, first.path);
    }
    const CopyRule::Outcome other = CopyRule::copyInto(folder(), b);
    EXPECT_EQ(other.status, CopyRule::Status::Copied);
    EXPECT_EQ(s(other.path), s(folder() + QStringLiteral("报告(1).doc")));
    EXPECT_EQ(CopyRule::copyInto(folder(), d).path, folder() + QStringLiteral("报告(2).doc"));
    EXPECT_EQ(CopyRule::copyInto(folder(), b).path, other.path);

    EXPECT_EQ(namesIn(folder()),
              (QStringList{QStringLiteral("报告(1).doc"), QStringLiteral("报告(2).doc"), QStringLiteral("报告.doc")}));
    EXPECT_EQ(readFile(other.path), "second report, other content");
}

TEST_F(CopyRuleFiles, LongNameAndUnreadableSources)
{
    const QString longName = source(QStringLiteral("一二三四五六七八九十十一.txt"), "text");
    EXPECT_EQ(s(CopyRule::copyInto(folder(), longName).path), s(folder() + QStringLiteral("三四五六七八九十十一.txt")));

    // A file gone before the copy, and a folder, fail and leave nothing behind.
    for (const QString &bad : {dir.filePath(QStringLiteral("不存在.doc")), dir.filePath(QStringLiteral("a"))}) {
        QDir().mkpath(dir.filePath(QStringLiteral("a")));
        const CopyRule::Outcome outcome = CopyRule::copyInto(folder(), bad);
        EXPECT_EQ(outcome.status, CopyRule::Status::Failed) << s(bad);
        EXPECT_TRUE(outcome.path.isEmpty());
    }
    EXPECT_EQ(namesIn(folder()), QStringList{QStringLiteral("三四五六七八九十十一.txt")});
}

TEST_F(CopyRuleFiles, CancelledCopyLeavesNothing)
{
    const QString big = source(QStringLiteral("大.bin"), QByteArray(3 << 20, 'x'));
    FileProgress progress;
    progress.cancelRequested = true;
    EXPECT_EQ(CopyRule::copyInto(folder(), big, &progress).status, CopyRule::Status::Cancelled);
    QDir().mkpath(folder());
    EXPECT_TRUE(namesIn(folder()).isEmpty());
}

TEST_F(CopyRuleFiles, BringInTakesFilesOfTheFolderAsTheyAre)
{
    QDir().mkpath(folder());
    const QString inside = folder() + QStringLiteral("已有.pdf");
    ASSERT_TRUE(writeFile(inside, "kept"));
    const QString outside = source(QStringLiteral("外面/新.pdf"), "new");
    const QString missing = dir.filePath(QStringLiteral("外面/没有.pdf"));

    FileProgress progress;
    const auto arrived = RelatedFiles::bringIn(folder(), {inside, missing, outside}, &progress);
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived[0].arrival, RelatedFiles::Arrival::InFolder);
    EXPECT_EQ(arrived[0].path, inside);
    EXPECT_EQ(arrived[1].arrival, RelatedFiles::Arrival::Failed);
    EXPECT_EQ(arrived[2].arrival, RelatedFiles::Arrival::Copied);
    EXPECT_EQ(arrived[2].path, folder() + QStringLiteral("新.pdf"));
    EXPECT_EQ(progress.filesDone, 3);
    EXPECT_EQ(namesIn(folder()), (QStringList{QStringLiteral("已有.pdf"), QStringLiteral("新.pdf")}));
}

// A name holding a list separator would split its entry: the stored list would name files that do not exist and
// none that does, so the copy would be orphaned. Such a file arrives under a name without it, from outside the folder
// and from inside alike, and its list reads back as it was written.
TEST_F(CopyRuleFiles, NamesWithListSeparatorsArriveUnderNamesTheListsCanHold)
{
    QDir().mkpath(folder());
    const QString inside = folder() + QStringLiteral("旧◎档.txt");
    ASSERT_TRUE(writeFile(inside, "inside"));
    const QString deeper = folder() + QStringLiteral("子⊙夹/照片.png");
    ASSERT_TRUE(writeFile(deeper, "deeper"));
    const QString outside = source(QStringLiteral("外面/报告◎2024.txt"), "outside");

    const auto arrived = RelatedFiles::bringIn(folder(), {outside, inside, deeper});
    ASSERT_EQ(arrived.size(), 3u);
    const std::pair<const char *, QByteArray> expected[] = {
        {"报告_2024.txt", "outside"}, {"旧_档.txt", "inside"}, {"照片.png", "deeper"}};
    QStringList paths;
    for (size_t i = 0; i < arrived.size(); ++i) {
        EXPECT_EQ(arrived[i].arrival, RelatedFiles::Arrival::Copied) << i;
        EXPECT_EQ(s(arrived[i].path), s(folder() + QString::fromUtf8(expected[i].first)));
        EXPECT_EQ(readFile(arrived[i].path), expected[i].second);
        paths << arrived[i].path;
    }
    EXPECT_EQ(fileref::decodeList(fileref::encodeList(paths, folder()), folder()), paths);
    EXPECT_EQ(RelatedFiles::workBytes(folder(), {inside}), 2 * QFileInfo(inside).size());
}

TEST_F(CopyRuleFiles, FolderSpelledWithOtherCapitals)
{
    // "Data" reached as "data" too, as on a file system that does not tell capitals apart.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Data/相关资料"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Data")), dir.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("DATA/相关资料"))));
    const QString folder = dir.filePath(QStringLiteral("data/相关资料/"));
    const QString same = dir.filePath(QStringLiteral("Data/相关资料/照片.png"));
    const QString elsewhere = dir.filePath(QStringLiteral("DATA/相关资料/照片.png"));
    ASSERT_TRUE(writeFile(same, "same place"));
    ASSERT_TRUE(writeFile(elsewhere, "another folder"));

    EXPECT_TRUE(RelatedFiles::liesInFolder(same, folder));
    // The capitals lead somewhere else here: that file is copied, or its reference would name the wrong file.
    EXPECT_FALSE(RelatedFiles::liesInFolder(elsewhere, folder));
    EXPECT_FALSE(RelatedFiles::liesInFolder(folder + QStringLiteral("../x.png"), folder));
    const auto arrived = RelatedFiles::bringIn(folder, {same, elsewhere});
    EXPECT_EQ(arrived[0].arrival, RelatedFiles::Arrival::InFolder);
    EXPECT_EQ(arrived[1].arrival, RelatedFiles::Arrival::Copied);
    EXPECT_EQ(readFile(arrived[1].path), "another folder");
}

// A database in a temporary folder with persons, groups and products that refer to related files.
class Purge : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    AppState state;
    PersonStore store;
    RelatedFiles files{state};

    void SetUp() override
    {
        state.databasePath = dir.filePath(QStringLiteral("数据/朋友.edb"));
        state.databaseFolder = dir.filePath(QStringLiteral("数据/"));
        state.relatedFilesFolder = state.databaseFolder + QStringLiteral("相关资料/");
        QDir().mkpath(state.relatedFilesFolder);
        ASSERT_TRUE(store.create(state.databasePath));
        ASSERT_EQ(store.open(state.databasePath, {}, ShareMode::Exclusive), OpenResult::Success);
        state.databaseOpen = true;
    }

    void addRecord(int number, const QString &gender, const QString &field, const QString &value)
    {
        PersonRecord record;
        record.setValue(F::项目编号, number);
        record.setValue(F::性别, gender);
        record.setValue(field, value);
        ASSERT_TRUE(store.appendRecord(record));
    }

    QString inFolder(const QString &name)
    {
        const QString path = state.relatedFilesFolder + name;
        EXPECT_TRUE(writeFile(path, name.toUtf8()));
        return path;
    }
};

TEST_F(Purge, DeletesOnlyUnreferencedFilesOfTheFolder)
{
    addRecord(1, Gender::Male, QStringLiteral("文字资料"), QStringLiteral("⊙共用.doc◎"));
    addRecord(2, Gender::Female, QStringLiteral("图片资料"), QStringLiteral("⊙共用.doc◎⊙合影.jpg◎"));
    addRecord(3, Gender::Male, QStringLiteral("经销商品"), QStringLiteral("打印机■⊙产品.png■◎"));
    addRecord(4, Gender::Male, QStringLiteral("影音资料"), QStringLiteral("⊙报告.docx◎"));
    // Letters of another case still refer to the file.
    addRecord(5, Gender::Unknown, QStringLiteral("文字资料"), QStringLiteral("⊙大写.PDF◎"));
    // A group's fields are not looked at.
    addRecord(6, Gender::Group, QStringLiteral("文字资料"), QStringLiteral("⊙组.doc◎"));

    const QString shared = inFolder(QStringLiteral("共用.doc"));
    const QString product = inFolder(QStringLiteral("产品.png"));
    const QString report = inFolder(QStringLiteral("报告.doc"));
    const QString upper = inFolder(QStringLiteral("大写.pdf"));
    const QString last = inFolder(QStringLiteral("最后.doc"));
    const QString group = inFolder(QStringLiteral("组.doc"));
    const QString below = inFolder(QStringLiteral("子目录/下面.doc"));
    const QString outside = dir.filePath(QStringLiteral("别处/用户的.doc"));
    ASSERT_TRUE(writeFile(outside, "the user's own"));
    // Paths that only look as if they were in the folder.
    const QString climbing = state.relatedFilesFolder + QStringLiteral("../朋友.edb");
    const QString link = state.relatedFilesFolder + QStringLiteral("链接.doc");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString subfolder = state.relatedFilesFolder + QStringLiteral("子目录");

    for (const QString &path :
         {shared, product, report, upper, last, group, below, outside, climbing, link, subfolder, QString(), last})
        files.markForDeletion(path);
    EXPECT_EQ(files.pendingDeletion().size(), 11);

    const RelatedFiles::PurgeOutcome outcome = files.purge(store);
    EXPECT_EQ(outcome.deleted, (QStringList{last, group, below}));
    EXPECT_EQ(outcome.referenced, (QStringList{shared, product, report, upper}));
    EXPECT_EQ(outcome.spared, (QStringList{outside, climbing, link, subfolder}));
    for (const QString &gone : outcome.deleted)
        EXPECT_FALSE(QFileInfo::exists(gone)) << s(gone);
    for (const QString &kept : {shared, product, report, upper, outside, state.databasePath, link, subfolder})
        EXPECT_TRUE(QFileInfo::exists(kept)) << s(kept);
    EXPECT_EQ(readFile(outside), "the user's own");
    EXPECT_TRUE(files.pendingDeletion().isEmpty());
}

TEST_F(Purge, KeepsEverythingWhenItCannotBeSure)
{
    addRecord(1, Gender::Male, QStringLiteral("文字资料"), QString());
    const QString lone = inFolder(QStringLiteral("孤单.doc"));

    // Without an open database nothing happens and the list stays.
    state.databaseOpen = false;
    files.markForDeletion(lone);
    EXPECT_TRUE(files.purge(store).deleted.isEmpty());
    EXPECT_EQ(files.pendingDeletion(), QStringList{lone});
    state.databaseOpen = true;

    // Another database beside this one shares the folder and may name the file.
    const QString other = state.databaseFolder + QStringLiteral("备份.EDB");
    ASSERT_TRUE(writeFile(other, "another database"));
    RelatedFiles::PurgeOutcome outcome = files.purge(store);
    EXPECT_TRUE(outcome.deleted.isEmpty());
    EXPECT_EQ(outcome.spared, QStringList{lone});
    EXPECT_TRUE(QFileInfo::exists(lone));
    EXPECT_TRUE(files.pendingDeletion().isEmpty());

    // Alone again: the file goes.
    ASSERT_TRUE(QFile::remove(other));
    files.markForDeletion(lone);
    outcome = files.purge(store);
    EXPECT_EQ(outcome.deleted, QStringList{lone});
    EXPECT_FALSE(QFileInfo::exists(lone));
}
