// The related-files page driven offscreen through the real main window: adding and removing files with scripted
// dialogs, the menu "资料操作", the sub-page shown for a person, the purge at every close of a database, and the
// progress of long file work. Real database files and real files in temporary folders.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "files/FileActionsMenu.h"
#include "files/FileProgress.h"
#include "files/FileWork.h"
#include "files/RelatedFiles.h"
#include "files/RelatedFilesPage.h"
#include "store/PersonStore.h"
#include "support/TestFiles.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace yw;
using namespace yw::test;

namespace
{

using Kind = RelatedFilesPage::Kind;
using Fields = std::vector<std::pair<QString, QVariant>>;

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");

struct Person {
    int number;
    QString caption;
    Fields fields = {};
};

std::string s(const QString &text)
{
    return text.toStdString();
}

// A database of these persons under the root, each in its own folder below the harness's data folder, so that no
// two databases share a related-files folder.
QString makeDatabase(MainWindowHarness &h, const QString &folder, const std::vector<Person> &persons)
{
    DatabaseBuilder db(h.dataPath(folder + QStringLiteral("/朋友.edb")));
    auto me = db.person(1, QStringLiteral("我"), Gender::Male, 1);
    std::vector<int> children;
    for (const Person &p : persons) {
        db.person(p.number, p.caption, Gender::Female).with(p.fields);
        children.push_back(p.number);
    }
    me.children(children);
    return db.close();
}

void openDatabase(MainWindowHarness &h, const QString &path)
{
    h.dialogs.fileNames.push_back(path);
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen) << s(h.dialogs.lastText());
}

RelatedFilesPage *filesPage(MainWindowHarness &h)
{
    return qobject_cast<RelatedFilesPage *>(h.window().page(Page::RelatedFiles));
}

// Clicks the person's tree item, as the user does, and shows the related-files page.
void showPerson(MainWindowHarness &h, int number)
{
    RelationTreeWidget *tree = h.window().mainTree();
    const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
    ASSERT_FALSE(items.isEmpty());
    const QRect r = tree->visualItemRect(items.last());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
    settle();
    ASSERT_EQ(h.window().currentPerson().itemNumber(), number);
    h.window().tabs()->setCurrentIndex(Page::RelatedFiles);
    settle();
}

QPushButton *button(MainWindowHarness &h, Kind kind, const QString &which)
{
    const QString name = filesPage(h)->subTabs()->tabText(kind) + which + QStringLiteral("按钮");
    auto *found = h.find<QPushButton>(name);
    EXPECT_TRUE(found) << s(name);
    return found;
}

// "添加" on a sub-page with the files the dialog gives back.
void add(MainWindowHarness &h, Kind kind, const QStringList &chosen)
{
    filesPage(h)->subTabs()->setCurrentIndex(kind);
    h.dialogs.fileLists.push_back(chosen);
    QTest::mouseClick(button(h, kind, QStringLiteral("添加")), Qt::LeftButton);
    settle();
}

QString storedField(MainWindowHarness &h, int number, const QString &field)
{
    PersonStore &store = h.window().store();
    EXPECT_TRUE(store.findRecord(number));
    return store.read(field).toString();
}

class FilesGui : public ::testing::Test
{
protected:
    MainWindowHarness h;
    QString desktop; // where the user's own files lie

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        desktop = h.run.filePath(QStringLiteral("桌面"));
        QDir().mkpath(desktop);
        h.shell.documents = desktop;
        h.start();
    }

    QString userFile(const QString &name, const QByteArray &content)
    {
        const QString path = desktop + u'/' + name;
        EXPECT_TRUE(writeFile(path, content));
        return path;
    }
    QString picture(const QString &name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = desktop + u'/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString folder() { return h.window().state().relatedFilesFolder; }
    RelatedFilesPage *page() { return filesPage(h); }
    QListWidget *list(Kind kind) { return page()->list(kind); }

    void openWith(const std::vector<Person> &persons, int shown)
    {
        openDatabase(h, makeDatabase(h, QStringLiteral("甲"), persons));
        showPerson(h, shown);
    }

    QPoint rowCentre(Kind kind, int row) { return list(kind)->visualItemRect(list(kind)->item(row)).center(); }
    // Selects a row by a click and asks for its menu, as a right click does.
    FileActionsMenu *menuOn(Kind kind, int row)
    {
        QListWidget *l = list(kind);
        page()->subTabs()->setCurrentIndex(kind);
        settle();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, rowCentre(kind, row));
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(kind, row),
                                l->viewport()->mapToGlobal(rowCentre(kind, row)));
        QApplication::sendEvent(l->viewport(), &event);
        settle();
        return page()->actionsMenu();
    }
    void choose(FileActionsMenu *menu, const QString &entry)
    {
        ASSERT_TRUE(menu->isVisible());
        QAction *action = menu->findChild<QAction *>(entry);
        ASSERT_TRUE(action) << s(entry);
        action->trigger();
        menu->close();
        settle();
    }
};

} // namespace

TEST_F(FilesGui, AddOnEachPageWithItsTitleAndFilter)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    struct Case {
        Kind kind;
        QString file;
        QString title;
        QString filter;
        QString field;
    };
    const Case cases[] = {
        {Kind::Documents, userFile(QStringLiteral("报告.doc"), "report"), QStringLiteral("添加文字类文件："),
         QStringLiteral("文字类文件 (*.txt *.doc *.docx *.xls *.xlsx *.ppt *.pptx *.wps *.et *.dps *.pdf *.xml "
                        "*.html);;所有文件 (*)"),
         QStringLiteral("文字资料")},
        {Kind::Pictures, picture(QStringLiteral("合影.png"), QSize(200, 100), Qt::red),
         QStringLiteral("添加图片类文件："),
         QStringLiteral("常见图片文件 (*.bmp *.jpg *.jpeg *.gif *.png);;所有图片文件 (*)"), QStringLiteral("图片资料")},
        {Kind::Media, userFile(QStringLiteral("歌.mp3"), "music"), QStringLiteral("添加影音资料："),
         QStringLiteral("所有影音类文件 (*.wav *.wma *.midi *.mp3 *.mp4 *.avi *.wmv *.rm *.rmvb *.mov *.asf *.3gp "
                        "*.ogg *.swf);;所有文件 (*)"),
         QStringLiteral("影音资料")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.field));
        h.dialogs.fileDialogs.clear();
        add(h, c.kind, {c.file});
        ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].kind), "openMany");
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].title), s(c.title));
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].folder), s(desktop));
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].filter), s(c.filter));

        const QString name = QFileInfo(c.file).fileName();
        const QString copy = folder() + name;
        EXPECT_EQ(page()->entries(c.kind), QStringList{copy});
        EXPECT_EQ(readFile(copy), readFile(c.file));
        ASSERT_EQ(list(c.kind)->count(), 1);
        EXPECT_EQ(s(list(c.kind)->item(0)->text()), s(name));
        EXPECT_EQ(s(storedField(h, 2, c.field)), s(QStringLiteral("⊙") + name + QStringLiteral("◎")));
    }
    EXPECT_EQ(h.dialogs.unexpected, 0);
    EXPECT_TRUE(h.dialogs.messages.empty());

    // The picture shows as a thumbnail that keeps its proportions: 64 × 32 in the middle of the square.
    QListWidgetItem *item = list(Kind::Pictures)->item(0);
    ASSERT_TRUE(waitFor([&] { return item->data(Qt::UserRole + 1).toBool(); }));
    const QImage thumbnail = item->icon().pixmap(64, 64).toImage();
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    EXPECT_EQ(thumbnail.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(thumbnail.pixelColor(32, 4).alpha(), 0);

    // The same content from another place, and a different file of the same name, in one "添加".
    const QString again = h.run.filePath(QStringLiteral("别处/报告.doc"));
    ASSERT_TRUE(writeFile(again, "report"));
    const QString other = h.run.filePath(QStringLiteral("另一处/报告.doc"));
    ASSERT_TRUE(writeFile(other, "another report"));
    add(h, Kind::Documents, {again, other});
    EXPECT_EQ(page()->entries(Kind::Documents),
              (QStringList{folder() + QStringLiteral("报告.doc"), folder() + QStringLiteral("报告(1).doc")}));
    EXPECT_EQ(s(storedField(h, 2, QStringLiteral("文字资料"))), "⊙报告.doc◎⊙报告(1).doc◎");
}

TEST_F(FilesGui, FailedCopyIsReportedAndTheOthersGoIn)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    const QString gone = desktop + QStringLiteral("/已删除.doc");
    const QString good = userFile(QStringLiteral("好的.doc"), "fine");
    add(h, Kind::Documents, {gone, good});
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(s(h.dialogs.messages[0].title), "错误");
    EXPECT_EQ(s(h.dialogs.messages[0].text), s(QStringLiteral("文件“%1”复制失败。").arg(gone)));
    EXPECT_EQ(page()->entries(Kind::Documents), QStringList{folder() + QStringLiteral("好的.doc")});
    EXPECT_EQ(s(storedField(h, 2, QStringLiteral("文字资料"))), "⊙好的.doc◎");
}

TEST_F(FilesGui, RemoveTwoSelectedRowsAndLeaveTheFilesToThePurge)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    QStringList chosen;
    for (const char *name : {"一.txt", "二.txt", "三.txt", "四.txt"})
        chosen << userFile(QString::fromUtf8(name), name);
    add(h, Kind::Documents, chosen);
    ASSERT_EQ(list(Kind::Documents)->count(), 4);

    QTest::mouseClick(list(Kind::Documents)->viewport(), Qt::LeftButton, {}, rowCentre(Kind::Documents, 1));
    QTest::mouseClick(list(Kind::Documents)->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(Kind::Documents, 3));
    ASSERT_EQ(list(Kind::Documents)->selectedItems().size(), 2);
    QTest::mouseClick(button(h, Kind::Documents, QStringLiteral("删除")), Qt::LeftButton);
    settle();

    const QString one = folder() + QStringLiteral("一.txt"), two = folder() + QStringLiteral("二.txt"),
                  three = folder() + QStringLiteral("三.txt"), four = folder() + QStringLiteral("四.txt");
    EXPECT_EQ(page()->entries(Kind::Documents), (QStringList{one, three}));
    EXPECT_EQ(list(Kind::Documents)->count(), 2);
    EXPECT_EQ(s(storedField(h, 2, QStringLiteral("文字资料"))), "⊙一.txt◎⊙三.txt◎");
    // No question, and the files stay until the database is closed.
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(two) && QFileInfo::exists(four));
    EXPECT_EQ(h.window().relatedFiles().pendingDeletion(), (QStringList{four, two}));

    // Without selected rows "删除" does nothing.
    list(Kind::Documents)->clearSelection();
    QTest::mouseClick(button(h, Kind::Documents, QStringLiteral("删除")), Qt::LeftButton);
    EXPECT_EQ(page()->entries(Kind::Documents).size(), 2);

    openDatabase(h, makeDatabase(h, QStringLiteral("乙"), {}));
    EXPECT_FALSE(QFileInfo::exists(two) || QFileInfo::exists(four));
    EXPECT_TRUE(QFileInfo::exists(one) && QFileInfo::exists(three));
    EXPECT_TRUE(h.window().relatedFiles().pendingDeletion().isEmpty());
}

// The removed files go at every close of their database, and a file another person still names stays.
TEST(FilesGuiClose, EveryCloseOfTheDatabasePurges)
{
    const std::pair<const char *, std::function<void(MainWindowHarness &)>> ways[] = {
        {"open another", [](MainWindowHarness &h) { openDatabase(h, makeDatabase(h, QStringLiteral("乙"), {})); }},
        {"create another",
         [](MainWindowHarness &h) {
             h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("丙/新")));
             QDir().mkpath(h.dataPath(QStringLiteral("丙")));
             h.window().createDatabase();
             ASSERT_TRUE(h.window().state().databaseOpen);
         }},
        {"menu exit", [](MainWindowHarness &h) { h.action(QStringLiteral("退出"))->trigger(); }},
        {"close box", [](MainWindowHarness &h) { h.window().close(); }},
        {"window destroyed", [](MainWindowHarness &h) { h.destroyWindow(); }},
    };
    for (const auto &[name, close] : ways) {
        SCOPED_TRACE(name);
        MainWindowHarness h;
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        const QString path = makeDatabase(
            h, QStringLiteral("甲"),
            {{2, QStringLiteral("张三"), {{QStringLiteral("文字资料"), QStringLiteral("⊙共用.doc◎⊙独有.doc◎")}}},
             {3, QStringLiteral("李四"), {{QStringLiteral("文字资料"), QStringLiteral("⊙共用.doc◎")}}}});
        const QString folder = QFileInfo(path).absolutePath() + QStringLiteral("/相关资料/");
        ASSERT_TRUE(writeFile(folder + QStringLiteral("共用.doc"), "shared"));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("独有.doc"), "own"));
        openDatabase(h, path);
        showPerson(h, 2);
        RelatedFilesPage *page = filesPage(h);
        ASSERT_EQ(page->list(Kind::Documents)->count(), 2);
        page->list(Kind::Documents)->selectAll();
        QTest::mouseClick(button(h, Kind::Documents, QStringLiteral("删除")), Qt::LeftButton);
        settle();
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("独有.doc")));

        close(h);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("独有.doc")));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("共用.doc")));
    }
}

TEST_F(FilesGui, SaveAsAddsTheExtension)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    add(h, Kind::Documents, {userFile(QStringLiteral("报告.DOC"), "the report")});
    const QString entry = folder() + QStringLiteral("报告.DOC");
    ASSERT_EQ(page()->entries(Kind::Documents), QStringList{entry});

    struct Case {
        QString typed;
        QString saved;
    };
    const Case cases[] = {
        {QStringLiteral("副本"), QStringLiteral("副本.doc")},
        // A name that already ends in the extension gets no second one.
        {QStringLiteral("副本二.DOC"), QStringLiteral("副本二.DOC")},
        {QStringLiteral("副本.txt"), QStringLiteral("副本.txt.doc")},
    };
    const QString target = h.run.filePath(QStringLiteral("另存"));
    QDir().mkpath(target);
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.typed));
        h.dialogs.fileDialogs.clear();
        h.dialogs.fileNames.push_back(target + u'/' + c.typed);
        choose(menuOn(Kind::Documents, 0), QStringLiteral("另存为"));
        ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].kind), "save");
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].title), "另存为：");
        // The entry's name is proposed, first in the user's folder, then in the folder the last copy went to.
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].folder),
                  s((&c == cases ? desktop : target) + QStringLiteral("/报告.DOC")));
        EXPECT_EQ(s(h.dialogs.fileDialogs[0].filter), "doc 文件（*.doc ） (*.doc)");
        EXPECT_EQ(readFile(target + u'/' + c.saved), "the report");
    }
    EXPECT_TRUE(h.dialogs.messages.empty());

    // An existing file is replaced only when the user agrees.
    ASSERT_TRUE(writeFile(target + QStringLiteral("/旧.doc"), "old"));
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        h.dialogs.fileNames.push_back(target + QStringLiteral("/旧"));
        h.dialogs.messageAnswers.push_back(answer);
        choose(menuOn(Kind::Documents, 0), QStringLiteral("另存为"));
        EXPECT_EQ(s(h.dialogs.lastText()), s(QStringLiteral("文件“%1/旧.doc”已存在，是否替换它？").arg(target)));
        EXPECT_EQ(readFile(target + QStringLiteral("/旧.doc")), answer == MessageAnswer::Yes ? "the report" : "old");
    }
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(FilesGui, OpenOpenWithAndTheMenu)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    add(h, Kind::Media, {userFile(QStringLiteral("歌.mp3"), "music")});
    const QString entry = folder() + QStringLiteral("歌.mp3");

    // A right click on empty space opens nothing; on a row the menu "资料操作".
    page()->subTabs()->setCurrentIndex(Kind::Media);
    settle();
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(400, 300), QPoint(400, 300));
    QApplication::sendEvent(list(Kind::Media)->viewport(), &empty);
    EXPECT_FALSE(page()->actionsMenu()->isVisible());

    FileActionsMenu *menu = menuOn(Kind::Media, 0);
    EXPECT_EQ(s(menu->title()), "资料操作");
    QStringList entries;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            entries << a->text();
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("打开"), QStringLiteral("打开方式"), QStringLiteral("另存为"),
                                    QStringLiteral("删除")}));

    choose(menu, QStringLiteral("打开"));
    EXPECT_EQ(h.shell.openedFiles, QStringList{entry});

    h.dialogs.fileNames.push_back(QStringLiteral("/usr/bin/播放器"));
    choose(menuOn(Kind::Media, 0), QStringLiteral("打开方式"));
    ASSERT_EQ(h.dialogs.fileDialogs.back().title, QStringLiteral("选择程序"));
    EXPECT_EQ(h.dialogs.fileDialogs.back().folder, QStringLiteral("/usr/bin"));
    ASSERT_EQ(h.shell.runPrograms.size(), 1);
    EXPECT_EQ(h.shell.runPrograms[0].first, QStringLiteral("/usr/bin/播放器"));
    EXPECT_EQ(h.shell.runPrograms[0].second, entry);

    // A double click opens with the default program.
    QTest::mouseDClick(list(Kind::Media)->viewport(), Qt::LeftButton, {}, rowCentre(Kind::Media, 0));
    settle();
    EXPECT_EQ(h.shell.openedFiles, (QStringList{entry, entry}));

    // A file that has gone is reported instead of silently not opening.
    ASSERT_TRUE(QFile::remove(entry));
    QTest::mouseDClick(list(Kind::Media)->viewport(), Qt::LeftButton, {}, rowCentre(Kind::Media, 0));
    settle();
    EXPECT_EQ(h.shell.openedFiles.size(), 2);
    EXPECT_EQ(s(h.dialogs.lastText()), s(QStringLiteral("找不到文件“%1”。").arg(entry)));

    // "删除" of the menu removes the entry as the button does.
    choose(menuOn(Kind::Media, 0), QStringLiteral("删除"));
    EXPECT_TRUE(page()->entries(Kind::Media).isEmpty());
    EXPECT_EQ(s(storedField(h, 2, QStringLiteral("影音资料"))), "");
    EXPECT_EQ(h.window().relatedFiles().pendingDeletion(), QStringList{entry});
}

TEST_F(FilesGui, FirstPageWithEntriesIsShownForAPerson)
{
    const QString docs = QStringLiteral("文字资料"), pictures = QStringLiteral("图片资料"),
                  media = QStringLiteral("影音资料");
    openWith({{2, QStringLiteral("图"), {{pictures, QStringLiteral("⊙a.png◎⊙b.png◎")}}},
              {3, QStringLiteral("无")},
              {4, QStringLiteral("影"), {{media, QStringLiteral("⊙c.mp4◎")}}},
              {5, QStringLiteral("全"), {{docs, QStringLiteral("⊙d.doc◎")}, {media, QStringLiteral("⊙e.mp3◎")}}}},
             2);
    const struct {
        int number;
        int page;
        std::array<int, 3> counts;
    } cases[] = {{2, Kind::Pictures, {0, 2, 0}},
                 {3, Kind::Documents, {0, 0, 0}},
                 {4, Kind::Media, {0, 0, 1}},
                 {5, Kind::Documents, {1, 0, 1}},
                 {2, Kind::Pictures, {0, 2, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        showPerson(h, c.number);
        EXPECT_EQ(page()->subTabs()->currentIndex(), c.page);
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(list(Kind(kind))->count(), c.counts[size_t(kind)]);
    }
    // Missing pictures show no thumbnail, and nothing is asked.
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(FilesGui, MovedDatabaseFindsItsFilesBesideIt)
{
    openWith({{2, QStringLiteral("张三")}}, 2);
    add(h, Kind::Documents, {userFile(QStringLiteral("报告.doc"), "report")});
    EXPECT_EQ(s(storedField(h, 2, QStringLiteral("文字资料"))), "⊙报告.doc◎");

    openDatabase(h, makeDatabase(h, QStringLiteral("别的"), {}));
    ASSERT_TRUE(QDir().rename(h.dataPath(QStringLiteral("甲")), h.dataPath(QStringLiteral("搬走"))));
    openDatabase(h, h.dataPath(QStringLiteral("搬走/朋友.edb")));
    showPerson(h, 2);
    const QString moved = h.dataPath(QStringLiteral("搬走/相关资料/报告.doc"));
    EXPECT_EQ(page()->entries(Kind::Documents), QStringList{moved});
    EXPECT_EQ(readFile(moved), "report");
}

TEST_F(FilesGui, WithoutDatabaseAddAsksForOne)
{
    h.window().tabs()->setCurrentIndex(Page::RelatedFiles);
    settle();
    for (int kind = 0; kind < 3; ++kind) {
        h.dialogs.clearRecords();
        page()->subTabs()->setCurrentIndex(kind);
        QTest::mouseClick(button(h, Kind(kind), QStringLiteral("添加")), Qt::LeftButton);
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(s(h.dialogs.messages[0].title), "提示");
        EXPECT_EQ(s(h.dialogs.messages[0].text), s(NeedDatabase));
        EXPECT_TRUE(h.dialogs.fileDialogs.empty());
        QTest::mouseClick(button(h, Kind(kind), QStringLiteral("删除")), Qt::LeftButton);
        EXPECT_EQ(h.dialogs.messages.size(), 1u);
    }
}

// Work that lasts: the window keeps running, a progress dialog appears after a moment and its cancel reaches the
// work.
TEST_F(FilesGui, LongFileWorkShowsProgressAndCanBeCancelled)
{
    FileProgress progress;
    progress.bytesTotal = 100;
    progress.fileCount = 3;
    std::atomic<bool> sawCancel{false};
    QProgressDialog *shown = nullptr;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(MainWindowHarness::topLevel(QStringLiteral("文件进度")));
        if (!shown && dialog && dialog->isVisible()) {
            shown = dialog;
            EXPECT_TRUE(dialog->isModal());
            EXPECT_EQ(s(dialog->labelText()), "正在复制……（2/3）");
            EXPECT_EQ(dialog->value(), 400);
            QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
        }
    });
    watcher.start(10);
    FileWork::run(&h.window(), QStringLiteral("正在复制……"), progress, [&] {
        progress.filesDone = 1;
        progress.bytesDone = 40;
        while (!progress.cancelled())
            QThread::yieldCurrentThread();
        sawCancel = true;
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(MainWindowHarness::topLevel(QStringLiteral("文件进度")));
}
