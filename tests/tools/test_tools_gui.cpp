// The tools page in the real main window: the reference pages written into the settings folder when missing, never
// over a file that is there, and shown in the browser with their in-page links working.
#include "platform/GbkCodec.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "tools/ReferencePages.h"
#include "workspace/AppState.h"

#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(GbkCodec::encode(text));
}

QString pageFile(const MainWindowHarness &h, int page)
{
    return referencepages::filePath(h.run.settingsFolder(), page);
}

QTextBrowser *browser(const MainWindowHarness &h)
{
    return h.find<QTextBrowser>(QStringLiteral("工具超文本浏览框"));
}

bool shows(const MainWindowHarness &h, int page, const QString &text)
{
    QTextBrowser *b = browser(h);
    return b->source().adjusted(QUrl::RemoveFragment) == QUrl::fromLocalFile(pageFile(h, page)) &&
           b->toPlainText().contains(text);
}

TEST(ToolsGui, EmptySettingsFolderGetsAllFivePagesAndShowsTheCapitals)
{
    MainWindowHarness h;
    h.start();
    for (int page = 0; page < referencepages::Count; ++page)
        EXPECT_EQ(readFile(pageFile(h, page)), referencepages::builtIn(page)) << page;
    EXPECT_TRUE(shows(h, 0, QStringLiteral("中国China")));
    EXPECT_TRUE(shows(h, 0, QStringLiteral("北京Beijing")));
}

TEST(ToolsGui, DeletedPageIsWrittenAgainOnItsClickAndItsLinksWork)
{
    MainWindowHarness h;
    h.start();
    h.window().showPage(Page::Tools);
    ASSERT_TRUE(QFile::remove(pageFile(h, 4)));
    // Coming from the mail editor: the reference click also brings back the main tree and the status path.
    MainWindowHarness::clickBox(h.find<QRadioButton>(QStringLiteral("邮件群发单选框")));
    ASSERT_TRUE(h.find<QWidget>(QStringLiteral("次树型框"))->isVisible());
    h.window().setStatusText(0, QStringLiteral("别的提示"));

    MainWindowHarness::clickBox(h.find<QRadioButton>(QStringLiteral("邮编区号单选框")));
    EXPECT_TRUE(h.find<QWidget>(QStringLiteral("主树型框"))->isVisible());
    EXPECT_FALSE(h.find<QWidget>(QStringLiteral("次树型框"))->isVisible());
    EXPECT_EQ(h.window().statusText(0), h.window().currentPerson().pathText());
    EXPECT_EQ(readFile(pageFile(h, 4)), referencepages::builtIn(4));
    ASSERT_TRUE(shows(h, 4, QStringLiteral("深圳市")));

    // The line of links at the top leads into the page (广东, "#p44").
    QTextBrowser *b = browser(h);
    ASSERT_TRUE(waitFor([&] { return b->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(b->verticalScrollBar()->value(), 0);
    b->setSource(b->source().resolved(QUrl(QStringLiteral("#p44"))));
    EXPECT_GT(b->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(shows(h, 4, QStringLiteral("深圳市")));

    // Another reference option shows its own file.
    MainWindowHarness::clickBox(h.find<QRadioButton>(QStringLiteral("求助电话单选框")));
    EXPECT_TRUE(shows(h, 3, QStringLiteral("匪警")));
}

TEST(ToolsGui, EditedPageIsNeverOverwrittenAndShownAsItIsNow)
{
    MainWindowHarness h;
    ASSERT_TRUE(QDir().mkpath(h.run.settingsFolder()));
    writeFile(pageFile(h, 1), QStringLiteral("<html><body><p>自编的区号表</p></body></html>"));
    const QByteArray edited = readFile(pageFile(h, 1));
    h.start();
    h.window().showPage(Page::Tools);
    EXPECT_EQ(readFile(pageFile(h, 1)), edited);

    QRadioButton *dialling = h.find<QRadioButton>(QStringLiteral("国际区号单选框"));
    MainWindowHarness::clickBox(dialling);
    EXPECT_TRUE(shows(h, 1, QStringLiteral("自编的区号表")));
    EXPECT_EQ(readFile(pageFile(h, 1)), edited);

    // Edited again while shown: the next click reads the file again.
    writeFile(pageFile(h, 1), QStringLiteral("<html><body><p>再次修改</p></body></html>"));
    MainWindowHarness::clickBox(dialling);
    EXPECT_TRUE(shows(h, 1, QStringLiteral("再次修改")));
}

TEST(ToolsGui, AnUneditedCopyOfAnEarlierVersionIsRenewed)
{
    // The province page as an earlier version wrote it, and the same page with one byte changed by the user.
    const QByteArray earlier = readFile(QStringLiteral(TOOLS_DATA "/provinces-earlier.htm"));
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_NE(earlier, referencepages::builtIn(2));
    EXPECT_TRUE(referencepages::isEarlierBuiltIn(2, earlier));
    EXPECT_FALSE(referencepages::isEarlierBuiltIn(1, earlier)); // another page's name
    QByteArray touched = earlier;
    touched.append(' ');
    EXPECT_FALSE(referencepages::isEarlierBuiltIn(2, touched));

    for (const QByteArray &bytes : {earlier, touched}) {
        MainWindowHarness h;
        ASSERT_TRUE(QDir().mkpath(h.run.settingsFolder()));
        QFile file(pageFile(h, 2));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        h.start();
        h.window().showPage(Page::Tools);
        MainWindowHarness::clickBox(h.find<QRadioButton>(QStringLiteral("省巿简称单选框")));
        EXPECT_EQ(readFile(pageFile(h, 2)), bytes == earlier ? referencepages::builtIn(2) : touched);
    }
}

} // namespace
