// File dialogs and the desktop's programs as the user meets them in the real main window: the folder and name a
// save or open dialog is offered, remembered per kind of file; opening a file or the help page when no program is
// registered; "打开方式" with the programs registered for the file's type. Real database files in a temporary
// folder, scripted dialogs and a scripted desktop.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "excel/ExchangeProgress.h"
#include "excel/ExportPage.h"
#include "files/FileActionsMenu.h"
#include "files/RelatedFilesPage.h"
#include "platform/QtDialogs.h"
#include "print/PrintPage.h"
#include "print/Printing.h"
#include "store/PersonStore.h"
#include "support/TestFiles.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

using Kind = RelatedFilesPage::Kind;

std::string s(const QString &text)
{
    return text.toStdString();
}

// A database with the root "我" and under it a group and 张三, who is also in that group, both with a "/" in
// their names; open in the window.
class ShellGui : public ::testing::Test
{
protected:
    MainWindowHarness h;
    QString documents;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        documents = h.dataPath(QStringLiteral("文档"));
        ASSERT_TRUE(QDir().mkpath(documents));
        h.shell.documents = documents;
        h.start();
        DatabaseBuilder db(h.dataPath(QStringLiteral("库/朋友.edb")));
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2, 3});
        db.group(2, QStringLiteral("同学/同事")).children({3});
        db.person(3, QStringLiteral("张三/小张"), Gender::Female).with(F::姓名, QStringLiteral("张三/小张"));
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << s(h.dialogs.lastText());
        ASSERT_TRUE(h.waitUntilActive());
        h.dialogs.clearRecords();
    }

    QTreeWidgetItem *itemOf(int number)
    {
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
        return items.isEmpty() ? nullptr : items.last();
    }
    void trigger(const QString &entry)
    {
        QAction *a = h.window().treeEditor()->action(entry);
        ASSERT_TRUE(a) << s(entry);
        h.window().treeEditor()->updateMenuState();
        a->trigger();
        settle();
    }
    // The folder and name the last file dialog was offered.
    QString offered() const { return h.dialogs.fileDialogs.empty() ? QString() : h.dialogs.fileDialogs.back().folder; }

    RelatedFilesPage *filesPage() { return qobject_cast<RelatedFilesPage *>(h.window().page(Page::RelatedFiles)); }
    void showRelatedFilesOf(int number)
    {
        RelationTreeWidget *tree = h.window().mainTree();
        QTreeWidgetItem *item = itemOf(number);
        ASSERT_TRUE(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
        ASSERT_EQ(h.window().currentPerson().itemNumber(), number);
        h.window().tabs()->setCurrentIndex(Page::RelatedFiles);
        settle();
    }
    void add(Kind kind, const QStringList &chosen)
    {
        filesPage()->subTabs()->setCurrentIndex(kind);
        h.dialogs.fileLists.push_back(chosen);
        const QString name = filesPage()->subTabs()->tabText(kind) + QStringLiteral("添加按钮");
        QTest::mouseClick(h.find<QPushButton>(name), Qt::LeftButton);
        settle();
    }
    // Triggers an entry of the menu "资料操作" on the first row of the page's list, as a right click offers it.
    void chooseOnFirstRow(Kind kind, const QString &entry)
    {
        QListWidget *list = filesPage()->list(kind);
        filesPage()->subTabs()->setCurrentIndex(kind);
        settle();
        ASSERT_GT(list->count(), 0);
        const QPoint centre = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, list->viewport()->mapToGlobal(centre));
        QApplication::sendEvent(list->viewport(), &event);
        settle();
        FileActionsMenu *menu = filesPage()->actionsMenu();
        ASSERT_TRUE(menu->isVisible());
        QAction *action = menu->findChild<QAction *>(entry);
        ASSERT_TRUE(action) << s(entry);
        action->trigger();
        menu->close();
        settle();
    }
};

} // namespace

// The group's name, made one safe file name, is proposed in the user's documents folder; the next export of the
// same kind starts where the last one was saved, while another kind keeps its own folder.
TEST_F(ShellGui, ExportsProposeTheGroupsNameInTheFolderLastUsedForTheirKind)
{
    h.window().mainTree()->setCurrentItem(itemOf(2));
    ExchangeProgress::momentMs() = 0;
    auto exportExcel = [&](const QString &chosen) {
        trigger(QStringLiteral("导出Excel名单/子项人员"));
        auto *page = qobject_cast<ExportPage *>(h.window().page(Page::Export));
        ASSERT_EQ(h.window().currentPageIndex(), Page::Export);
        page->list()->item(0)->setCheckState(Qt::Checked);
        h.dialogs.fileNames.push_back(chosen);
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        settle();
    };
    const QString cards = h.dataPath(QStringLiteral("名片"));
    const QString books = h.dataPath(QStringLiteral("表格"));
    ASSERT_TRUE(QDir().mkpath(cards) && QDir().mkpath(books));

    h.dialogs.fileNames.push_back(cards + QStringLiteral("/同学.vcf"));
    trigger(QStringLiteral("导出vCard名单/子项人员"));
    EXPECT_EQ(s(offered()), s(documents + QStringLiteral("/同学_同事.vcf")));
    ASSERT_TRUE(QFileInfo::exists(cards + QStringLiteral("/同学.vcf")));

    exportExcel(books + QStringLiteral("/同学.xls"));
    EXPECT_EQ(s(offered()), s(documents + QStringLiteral("/同学_同事.xls")));
    ASSERT_TRUE(QFileInfo::exists(books + QStringLiteral("/同学.xls")));

    h.window().mainTree()->setCurrentItem(itemOf(2));
    h.dialogs.fileNames.push_back(QString()); // cancelled
    trigger(QStringLiteral("导出vCard名单/子项人员"));
    EXPECT_EQ(s(offered()), s(cards + QStringLiteral("/同学_同事.vcf")));
    h.window().mainTree()->setCurrentItem(itemOf(2));
    exportExcel(QString());
    EXPECT_EQ(s(offered()), s(books + QStringLiteral("/同学_同事.xls")));
    EXPECT_EQ(h.dialogs.unexpected, 0);
    ExchangeProgress::momentMs() = 500;
}

// "添加" on each related-files page starts where that kind of file was last taken from; "另存为" proposes the
// entry's name in the folder the last copy went to.
TEST_F(ShellGui, RelatedFilesDialogsStartInTheFolderLastUsedForTheirKind)
{
    showRelatedFilesOf(3);
    const QString letters = h.dataPath(QStringLiteral("信件"));
    ASSERT_TRUE(writeFile(letters + QStringLiteral("/信.txt"), "dear"));

    add(Kind::Documents, {letters + QStringLiteral("/信.txt")});
    EXPECT_EQ(s(offered()), s(documents));
    add(Kind::Documents, {});
    EXPECT_EQ(s(offered()), s(letters));
    add(Kind::Pictures, {});
    EXPECT_EQ(s(offered()), s(documents));

    const QString copies = h.dataPath(QStringLiteral("副本"));
    ASSERT_TRUE(QDir().mkpath(copies));
    h.dialogs.fileNames.push_back(copies + QStringLiteral("/给张三的信"));
    chooseOnFirstRow(Kind::Documents, QStringLiteral("另存为"));
    EXPECT_EQ(s(offered()), s(documents + QStringLiteral("/信.txt")));
    EXPECT_TRUE(QFileInfo::exists(copies + QStringLiteral("/给张三的信.txt")));
    h.dialogs.fileNames.push_back(QString());
    chooseOnFirstRow(Kind::Documents, QStringLiteral("另存为"));
    EXPECT_EQ(s(offered()), s(copies + QStringLiteral("/信.txt")));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

// A file or the help page whose type has no program is not passed over in silence.
TEST_F(ShellGui, OpeningWithoutARegisteredProgramSaysSo)
{
    showRelatedFilesOf(3);
    const QString letter = h.dataPath(QStringLiteral("信件/信.txt"));
    ASSERT_TRUE(writeFile(letter, "dear"));
    add(Kind::Documents, {letter});
    const QString entry = h.window().state().relatedFilesFolder + QStringLiteral("信.txt");

    const struct {
        OpenOutcome outcome;
        QString told;
    } cases[] = {
        {OpenOutcome::Opened, QString()},
        {OpenOutcome::NoProgram, QStringLiteral("没有可以打开此类文件的程序，请用“打开方式”选择一个程序。")},
        {OpenOutcome::Failed, QStringLiteral("无法打开文件“%1”。").arg(entry)},
    };
    for (const auto &c : cases) {
        h.dialogs.clearRecords();
        h.shell.openOutcome = c.outcome;
        chooseOnFirstRow(Kind::Documents, QStringLiteral("打开"));
        EXPECT_EQ(h.shell.openedFiles.last(), entry);
        EXPECT_EQ(s(h.dialogs.lastText()), s(c.told));
    }

    // The help needs no program of the desktop at all: it is read in a window of the program.
    h.dialogs.clearRecords();
    h.shell.openOutcome = OpenOutcome::NoProgram;
    const qsizetype opened = h.shell.openedFiles.size();
    h.action(QStringLiteral("使用帮助"))->trigger();
    EXPECT_TRUE(h.dialogs.messages.empty()) << s(h.dialogs.lastText());
    EXPECT_EQ(h.shell.openedFiles.size(), opened);
    EXPECT_TRUE(MainWindowHarness::topLevel(QStringLiteral("我的缘网簿使用帮助")));
}

// "打开方式" lists the programs registered for the file's type with "其他程序…" last; a listed program opens the
// file, "其他程序…" picks a program file as before, a cancelled list does nothing.
TEST_F(ShellGui, OpenWithOffersTheRegisteredPrograms)
{
    showRelatedFilesOf(3);
    const QString letter = h.dataPath(QStringLiteral("信件/信.txt"));
    ASSERT_TRUE(writeFile(letter, "dear"));
    add(Kind::Documents, {letter});
    const QString entry = h.window().state().relatedFilesFolder + QStringLiteral("信.txt");
    h.shell.programs = {{QStringLiteral("viewer.desktop"), QStringLiteral("看图<b>器</b>"), QStringLiteral("eog")},
                        {QStringLiteral("editor.desktop"), QStringLiteral("编辑器"), QString()}};
    h.dialogs.clearRecords();

    h.dialogs.choiceAnswers = {1, 2, std::nullopt};
    h.dialogs.fileNames.push_back(QStringLiteral("/usr/bin/编辑"));
    for (int i = 0; i < 3; ++i)
        chooseOnFirstRow(Kind::Documents, QStringLiteral("打开方式"));

    ASSERT_EQ(h.dialogs.choices.size(), 3u);
    EXPECT_EQ(h.dialogs.choices[0].title, QStringLiteral("打开方式"));
    EXPECT_EQ(h.dialogs.choices[0].label, QStringLiteral("请选择打开“信.txt”的程序："));
    EXPECT_EQ(h.dialogs.choices[0].entries,
              (QStringList{QStringLiteral("看图<b>器</b>"), QStringLiteral("编辑器"), QStringLiteral("其他程序…")}));
    ASSERT_EQ(h.shell.openedWith.size(), 1);
    EXPECT_EQ(h.shell.openedWith[0], qMakePair(QStringLiteral("editor.desktop"), entry));
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(h.dialogs.fileDialogs[0].title, QStringLiteral("选择程序"));
    ASSERT_EQ(h.shell.runPrograms.size(), 1);
    EXPECT_EQ(h.shell.runPrograms[0], qMakePair(QStringLiteral("/usr/bin/编辑"), entry));
    EXPECT_TRUE(h.dialogs.messages.empty());

    // A program that cannot be started is named.
    h.shell.openWithSucceeds = false;
    h.dialogs.choiceAnswers = {0};
    chooseOnFirstRow(Kind::Documents, QStringLiteral("打开方式"));
    EXPECT_EQ(s(h.dialogs.lastText()), s(QStringLiteral("无法运行程序“看图<b>器</b>”。")));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

// The sheet printed for a person carries the person's name as its document name, made one safe file name: the
// print dialog proposes it for a PDF, and it is the PDF's title.
TEST_F(ShellGui, PrintedSheetsAreNamedAfterThePerson)
{
    const QString pdf = h.dataPath(QStringLiteral("张三.pdf"));
    auto *page = qobject_cast<PrintPage *>(h.window().page(Page::Print));
    auto owned = std::make_unique<PdfPrinting>(pdf);
    PdfPrinting *printing = owned.get();
    page->setPrinting(std::move(owned));
    showRelatedFilesOf(3);
    h.window().showPage(Page::Print);
    settle();
    h.find<QCheckBox>(QStringLiteral("资料全选选择框"))->click();
    QTest::mouseClick(h.find<QPushButton>(QStringLiteral("打印资料按钮")), Qt::LeftButton);
    settle();
    ASSERT_EQ(printing->prints(), 1);
    EXPECT_EQ(printing->documentName(), QStringLiteral("张三_小张"));

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo is missing: run scripts/setup.sh (poppler-utils)";
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("张三_小张")));
}

// The real list dialog behind "打开方式": entries as plain text in the given order, the current one picked by
// "确定", nothing by "取消".
TEST(ChoiceDialog, GivesTheEntryPickedOrNothingWhenCancelled)
{
    const QList<ChoiceEntry> entries = {{QStringLiteral("看图<b>器</b>"), QStringLiteral("image-x-generic")},
                                        {QStringLiteral("编辑器"), QString()},
                                        {QStringLiteral("其他程序…"), QStringLiteral("/no/such/icon.png")}};
    for (const std::optional<int> &wanted : {std::optional<int>(2), std::optional<int>()}) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = MainWindowHarness::topLevel(QStringLiteral("打开方式"));
            ASSERT_TRUE(dialog);
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("选择列表"));
            ASSERT_TRUE(list);
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            if (wanted) {
                list->setCurrentRow(*wanted);
                buttons->button(QDialogButtonBox::Ok)->click();
            } else {
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.choose(QStringLiteral("打开方式"), QStringLiteral("请选择程序："), entries), wanted);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("看图<b>器</b>"), QStringLiteral("编辑器"),
                                      QStringLiteral("其他程序…")}));
    }
}

// Message texts carry names from outside (files, programs, people); markup in them is shown, never obeyed.
TEST(MessageBox, ShowsItsTextAsPlainText)
{
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs dialogs;
    dialogs.inform(QStringLiteral("无法运行程序“<b>看图</b><img src=\"/etc/passwd\">”。"));
    EXPECT_EQ(format, Qt::PlainText);
}
