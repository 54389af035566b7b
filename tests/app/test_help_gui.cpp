// The help window driven through the real main window: F1 at the page shown, the contents list, the search box,
// and that reading the help starts nothing outside the program and reads nothing beyond its own page.
#include "app/HelpWindow.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString HelpWindowName = QStringLiteral("我的缘网簿使用帮助");

struct HelpFixture {
    MainWindowHarness h;
    HelpFixture()
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }

    // The help window once it is shown and active, as a user would find it; null when it never came.
    QWidget *shownHelp() const
    {
        QWidget *help = nullptr;
        waitFor([&] {
            help = MainWindowHarness::topLevel(HelpWindowName);
            return help && help->isVisible() && help->isActiveWindow();
        });
        return help && help->isVisible() && help->isActiveWindow() ? help : nullptr;
    }

    void expectNothingStartedOutside() const
    {
        EXPECT_TRUE(h.shell.openedFiles.isEmpty()) << h.shell.openedFiles.join(u'\n').toStdString();
        EXPECT_TRUE(h.shell.runPrograms.isEmpty());
        EXPECT_TRUE(h.dialogs.messages.empty());
    }
};

QTextBlock headingBlock(QTextDocument *document, const QString &text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text() == text)
            return block;
    }
    return {};
}

// Whether the heading of that text is the first thing at the top of the browser's view.
bool headingAtTop(QTextBrowser *browser, const QString &text)
{
    const QTextBlock heading = headingBlock(browser->document(), text);
    if (!heading.isValid())
        return false;
    const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(heading);
    const int top = browser->verticalScrollBar()->value();
    return rect.bottom() >= top && rect.top() <= top + 40;
}

void clickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Types text as a keyboard with an input method does: one key event per character, carrying the character.
void typeText(QWidget *box, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

int rowOf(QListWidget *list, const QString &caption)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().trimmed() == caption)
            return row;
    }
    return -1;
}

} // namespace

TEST(HelpWindow, F1OpensTheHelpAtTheSectionOfThePageShown)
{
    HelpFixture f;
    MainWindow &w = f.h.window();
    const struct {
        int page;
        const char *heading;
    } cases[] = {
        {Page::Career, "职业信息"},   {Page::Personal, "个人信息"}, {Page::Evaluation, "人际评估"},
        {Page::Search, "搜索联系人"}, {Page::General, "一般信息"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading);
        w.showPage(c.page);
        // Back in the main window, as after a click on it (the help window, its child, counts as active for it).
        MainWindowHarness::activate(&w);
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F1);
        QWidget *help = f.shownHelp();
        ASSERT_NE(help, nullptr);
        auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("帮助浏览框"));
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(headingAtTop(browser, QString::fromUtf8(c.heading)));
        auto *contents = help->findChild<QListWidget *>(QStringLiteral("帮助目录列表框"));
        ASSERT_NE(contents, nullptr);
        ASSERT_NE(contents->currentItem(), nullptr);
        EXPECT_EQ(contents->currentItem()->text().trimmed(), QString::fromUtf8(c.heading));
    }
    f.expectNothingStartedOutside();
}

TEST(HelpWindow, ContentsListJumpsToASection)
{
    HelpFixture f;
    f.h.action(QStringLiteral("工具条帮助"))->trigger();
    QWidget *help = f.shownHelp();
    ASSERT_NE(help, nullptr);
    auto *contents = help->findChild<QListWidget *>(QStringLiteral("帮助目录列表框"));
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("帮助浏览框"));
    ASSERT_TRUE(contents && browser);
    for (const char *caption : {"建立人际树", "填写农历生日", "开始修改和保存", "界面介绍"}) {
        SCOPED_TRACE(caption);
        const int row = rowOf(contents, QString::fromUtf8(caption));
        ASSERT_GE(row, 0);
        clickRow(contents, row);
        EXPECT_TRUE(waitFor([&] { return headingAtTop(browser, QString::fromUtf8(caption)); }));
        EXPECT_EQ(contents->currentRow(), row);
    }
    // The menu entry brings back the same window where it was left.
    f.h.action(QStringLiteral("使用帮助"))->trigger();
    EXPECT_EQ(f.shownHelp(), help);
    EXPECT_TRUE(headingAtTop(browser, QStringLiteral("界面介绍")));
    f.expectNothingStartedOutside();
}

TEST(HelpWindow, SearchBoxFindsAWordAndMovesToIt)
{
    HelpFixture f;
    f.h.action(QStringLiteral("使用帮助"))->trigger();
    QWidget *help = f.shownHelp();
    ASSERT_NE(help, nullptr);
    auto *search = help->findChild<QLineEdit *>(QStringLiteral("帮助搜索编辑框"));
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("帮助浏览框"));
    auto *result = help->findChild<QLabel *>(QStringLiteral("帮助查找结果标签"));
    ASSERT_TRUE(search && browser && result);
    ASSERT_EQ(browser->verticalScrollBar()->value(), 0);
    auto *contents = help->findChild<QListWidget *>(QStringLiteral("帮助目录列表框"));
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->currentRow(), 0);

    // A word that first appears far down the page.
    EXPECT_TRUE(search->hasFocus());
    typeText(search, QStringLiteral("闰月"));
    EXPECT_FALSE(browser->extraSelections().isEmpty());
    QTest::keyClick(search, Qt::Key_Return);
    QTextCursor found = browser->textCursor();
    EXPECT_EQ(found.selectedText(), QStringLiteral("闰月"));
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(browser->viewport()->rect().contains(browser->cursorRect()));
    // The contents list follows the view to the section now read.
    EXPECT_GT(contents->currentRow(), 0);
    bool marked = false;
    for (const QTextEdit::ExtraSelection &mark : browser->extraSelections())
        marked = marked || (mark.cursor.selectionStart() == found.selectionStart() &&
                            mark.cursor.selectionEnd() == found.selectionEnd());
    EXPECT_TRUE(marked);

    // Enter again goes on to the next place.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(browser->textCursor().selectedText(), QStringLiteral("闰月"));
    EXPECT_GT(browser->textCursor().selectionStart(), found.selectionStart());

    search->clear();
    typeText(search, QStringLiteral("没有这个词语"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(result->text().contains(QStringLiteral("没有找到")));
    f.expectNothingStartedOutside();
}

TEST(HelpWindow, ShowsItsOwnPicturesAndReadsNothingElse)
{
    HelpFixture f;
    f.h.action(QStringLiteral("使用帮助"))->trigger();
    QWidget *help = f.shownHelp();
    ASSERT_NE(help, nullptr);
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("帮助浏览框"));
    ASSERT_NE(browser, nullptr);
    QTextDocument *document = browser->document();

    // Every link stays within the page, every picture is carried by it and shown within the browser's width.
    int pictures = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                EXPECT_TRUE(format.anchorHref().startsWith(u'#')) << format.anchorHref().toStdString();
            }
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            ASSERT_TRUE(name.startsWith(QStringLiteral("data:image/"))) << name.left(80).toStdString();
            const QImage picture = document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            EXPECT_FALSE(picture.isNull());
            EXPECT_LE(picture.width(), HelpBrowser::PictureWidth);
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 0);

    // Names that would read a file or reach the network give nothing, though the file is there to be read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picturePath = folder.filePath(QStringLiteral("picture.png"));
    QImage sample(4, 4, QImage::Format_RGB32);
    sample.fill(Qt::red);
    ASSERT_TRUE(sample.save(picturePath));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QUrl outside[] = {QUrl::fromLocalFile(picturePath), QUrl(QStringLiteral("picture.png")),
                            QUrl(QStringLiteral("https://example.invalid/picture.png"))};
    for (const QUrl &name : outside) {
        SCOPED_TRACE(name.toString().toStdString());
        for (int type : {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource),
                         int(QTextDocument::HtmlResource)}) {
            const QVariant answer = document->resource(type, name);
            EXPECT_TRUE(answer.value<QImage>().isNull());
            EXPECT_TRUE(answer.toByteArray().isEmpty());
        }
    }
    QDir::setCurrent(before);
    f.expectNothingStartedOutside();
}
