// The tree menu's Excel entries and the export page, driven through the real main window: real database files,
// workbooks written and read back through the workbook bridge, scripted dialogs.
#include "support/DatabaseBuilder.h"
#include "support/ImportPreview.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"
#include "support/Workbooks.h"

#include "app/MainWindow.h"
#include "excel/ExcelExport.h"
#include "excel/ExcelImport.h"
#include "excel/ExcelImportFlow.h"
#include "excel/ExchangeProgress.h"
#include "excel/ExportPage.h"
#include "excel/WorkbookBridge.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppState.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

struct Rec {
    int number;
    const char *caption;
    const char *gender;
    int top;
    std::vector<int> children;
    const char *career = "";
};

std::string s(const QString &text)
{
    return text.toStdString();
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

class ExcelGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }

    void open(const std::vector<Rec> &records)
    {
        DatabaseBuilder db(h.dataPath(QStringLiteral("名单.edb")));
        for (const Rec &r : records) {
            db.person(r.number, u(r.caption), u(r.gender), r.top)
                .children(r.children)
                .with({{F::职业类型, u(r.career)}, {F::姓名, u(r.caption)}});
        }
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << s(h.dialogs.lastText());
        ASSERT_TRUE(h.waitUntilActive());
    }

    RelationTreeWidget *tree() { return h.window().mainTree(); }
    TreeModel &model() { return *h.window().treeModel(); }
    ExportPage *exportPage() { return qobject_cast<ExportPage *>(h.window().page(Page::Export)); }

    QTreeWidgetItem *itemOf(int number)
    {
        const QList<QTreeWidgetItem *> items = model().instancesOf(number);
        return items.isEmpty() ? nullptr : items.last();
    }

    static QStringList captionsUnder(QTreeWidgetItem *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }

    std::vector<int> storedChildren(int number)
    {
        TreeStore t(h.window().store());
        const auto r = t.record(number);
        return r ? childlist::decode(r->children) : std::vector<int>{-1};
    }

    void trigger(const QString &entry)
    {
        QAction *a = h.window().treeEditor()->action(entry);
        ASSERT_TRUE(a) << s(entry);
        h.window().treeEditor()->updateMenuState();
        a->trigger();
        settle();
    }

    // Starts the import; a file that is read opens the preview, which waits for the test.
    void importFile(QTreeWidgetItem *at, bool asChildren, const QString &path)
    {
        tree()->setCurrentItem(at);
        h.dialogs.fileNames.push_back(path);
        trigger(asChildren ? u("添加子级项目/从Excel导入") : u("添加同级项目/从Excel导入"));
    }

    // The import with every person of the file added as a new one, whoever is in the database already.
    void importAsNew(QTreeWidgetItem *at, bool asChildren, const QString &path)
    {
        importFile(at, asChildren, path);
        ImportPreviewWindow *preview = importPreview();
        ASSERT_NE(preview, nullptr);
        for (matching::MatchKind kind : {matching::MatchKind::Match, matching::MatchKind::Possible})
            pick(preview->groupAction(kind), u("添加为新人员"));
        click(preview->importButton());
    }

    QString twoPeople()
    {
        return writeBook(h.dataPath(QStringLiteral("两人.xlsx")), {{u("序号"), u("姓 名"), u("性别"), u("手机")},
                                                                   {u("1"), u("张 三"), u("男"), u("13800000001")},
                                                                   {u("2"), u("李四"), u("女性"), u("13800000002")}});
    }

    QString storedText(int number, const QString &field)
    {
        PersonStore &store = h.window().store();
        return store.findRecord(number) ? store.read(field).toString() : QStringLiteral("<none>");
    }
};

} // namespace

// A parent in each of its three states: no children, children not loaded, children shown. The new people are
// appended to its stored list in one write, the tree shows them under it, and the current item and person stay.
TEST_F(ExcelGui, ImportAsChildrenUpdatesTheTreeForEachStateOfTheParent)
{
    open({{1, "我", "男", 1, {2, 3, 5}},
          {2, "空组", "分组", 0, {}},
          {3, "乙", "男", 0, {4}},
          {4, "丁", "女", 0, {}},
          {5, "丙组", "分组", 0, {6}},
          {6, "戊", "男", 0, {}}});
    const QString book = twoPeople();
    QTreeWidgetItem *loaded = itemOf(5);
    loaded->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return TreeModel::stateOf(loaded) == TreeModel::ChildrenLoaded; }));
    ASSERT_EQ(TreeModel::stateOf(itemOf(2)), TreeModel::NoChildren);
    ASSERT_EQ(TreeModel::stateOf(itemOf(3)), TreeModel::ChildrenPending);

    struct Case {
        int parent;
        std::vector<int> before;
    };
    int next = 7;
    for (const Case &c : {Case{2, {}}, Case{3, {4}}, Case{5, {6}}}) {
        SCOPED_TRACE(c.parent);
        QTreeWidgetItem *parent = itemOf(c.parent);
        const int shownBefore = h.window().currentPerson().itemNumber();
        importAsNew(parent, true, book);
        std::vector<int> expected = c.before;
        expected.push_back(next);
        expected.push_back(next + 1);
        EXPECT_EQ(storedChildren(c.parent), expected);
        ASSERT_TRUE(waitFor([&] { return TreeModel::stateOf(parent) == TreeModel::ChildrenLoaded; }));
        EXPECT_TRUE(parent->isExpanded());
        EXPECT_EQ(captionsUnder(parent).mid(int(c.before.size())), (QStringList{u("张三"), u("李四")}));
        EXPECT_EQ(parent->childCount(), int(c.before.size()) + 2);
        EXPECT_EQ(TreeModel::valueOf(parent->child(int(c.before.size()))), next * 10);
        EXPECT_EQ(TreeModel::imageOf(parent->child(int(c.before.size()) + 1)),
                  TreeImage::Female); // "女性" gives a woman
        EXPECT_EQ(tree()->currentItem(), parent);
        EXPECT_EQ(h.window().currentPerson().itemNumber(), shownBefore);
        EXPECT_EQ(storedText(next, u("个人电话")), u("13800000001"));
        next += 2;
    }
    // Each import ends with its summary.
    ASSERT_EQ(h.dialogs.messages.size(), 3u);
    for (const auto &m : h.dialogs.messages)
        EXPECT_EQ(m.text, u("新增2人、更新0人、跳过0人。"));

    // Clicking an imported person shows that person's own record.
    QTreeWidgetItem *imported = itemOf(8);
    ASSERT_NE(imported, nullptr);
    const QRect r = tree()->visualItemRect(imported);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
    settle();
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 8);
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("姓名编辑框1"))->text(), u("李四"));
}

// Siblings of a top-level item become top-level items after the last one, with consecutive positions; siblings
// of a child go under its parent.
TEST_F(ExcelGui, ImportAsSiblings)
{
    open({{1, "我", "男", 1, {3}}, {2, "第二", "分组", 2, {}}, {3, "甲", "男", 0, {}}});
    const QString book = twoPeople();
    importAsNew(itemOf(1), false, book);
    QStringList top;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        top << tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(top, (QStringList{u("我"), u("第二"), u("张三"), u("李四")}));
    EXPECT_EQ(storedText(4, F::顶层位置号), u("3"));
    EXPECT_EQ(storedText(5, F::顶层位置号), u("4"));
    EXPECT_EQ(tree()->currentItem(), itemOf(1));

    importAsNew(itemOf(3), false, book);
    EXPECT_EQ(storedChildren(1), (std::vector<int>{3, 6, 7}));
    EXPECT_EQ(captionsUnder(itemOf(1)), (QStringList{u("甲"), u("张三"), u("李四")}));
    EXPECT_EQ(tree()->currentItem(), itemOf(3));
}

// The two refusals, each with its own title and icon; nothing is written.
TEST_F(ExcelGui, ImportRefusesAWorkbookWithoutNamesOrWithoutPeople)
{
    open({{1, "我", "男", 1, {}}});
    const QString noName = writeBook(h.dataPath(QStringLiteral("无名.xls")), {{u("手机")}, {u("138")}});
    const QString headerOnly = writeBook(h.dataPath(QStringLiteral("表头.xlsx")), {{u("姓名"), u("手机")}});
    const QString other = h.dataPath(QStringLiteral("名单.txt"));
    QFile::copy(twoPeople(), other);
    struct Case {
        QString path;
        QString title;
        QString text;
        MessageIcon icon;
    };
    // A file that is not read as a workbook at all is not said to lack the header.
    for (const Case &c :
         {Case{noName, u("提示："), excelimport::NoHeaderText, MessageIcon::Information},
          Case{other, u("提示："), u("无法导入：只能导入扩展名为 .xls 或 .xlsx 的Excel工作簿。"), MessageIcon::Warning},
          Case{headerOnly, u("提示"), excelimport::HeaderOnlyText, MessageIcon::None}}) {
        SCOPED_TRACE(s(c.path));
        h.dialogs.clearRecords();
        importFile(itemOf(1), true, c.path);
        ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
        EXPECT_EQ(h.dialogs.fileDialogs[0].title, u("导入Excel名单"));
        EXPECT_TRUE(h.dialogs.fileDialogs[0].filter.contains(u("*.xls *.xlsx")));
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].title, c.title);
        EXPECT_EQ(h.dialogs.messages[0].text, c.text);
        EXPECT_EQ(h.dialogs.messages[0].icon, c.icon);
        EXPECT_FALSE(previewShown());
        EXPECT_TRUE(storedChildren(1).empty());
    }
}

// A workbook that cannot be read is refused with the reader's own reason, never with the header message.
TEST_F(ExcelGui, ImportShowsTheReadersReason)
{
    open({{1, "我", "男", 1, {}}});
    const QString good = twoPeople();
    const QString xls = writeBook(h.dataPath(QStringLiteral("好.xls")), {{u("姓名")}, {u("甲")}});
    QFile in(xls);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QByteArray bof = QByteArray::fromHex("0908100000060500"); // BOF, BIFF8, workbook globals
    const qsizetype at = bytes.indexOf(bof);
    ASSERT_GE(at, 0);
    auto variant = [&](const char *name, const std::function<QByteArray(QByteArray)> &change) {
        const QString path = h.dataPath(QString::fromUtf8(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(change(bytes));
        return path;
    };
    const QString older = variant(
        "老版本.xls", [&](QByteArray b) { return b.replace(at, bof.size(), QByteArray::fromHex("0908100000050500")); });
    const QString locked = variant("加密.xls", [&](QByteArray b) {
        b[at + 4 + 16] = char(0x2F); // FILEPASS in place of the record after the BOF
        b[at + 4 + 17] = 0;
        return b;
    });
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    const QString damaged = h.dataPath(QStringLiteral("损坏.xlsx"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(goodBytes.left(goodBytes.size() / 2));
    }
    const struct {
        QString path;
        QString part; // of the reason
    } cases[] = {{older, u("Excel 95")}, {locked, u("密码")}, {damaged, u("已损坏")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(s(c.path));
        QString reason;
        ASSERT_FALSE(WorkbookBridge::standard().open(c.path, &reason));
        h.dialogs.clearRecords();
        importFile(itemOf(1), true, c.path);
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text, u("无法导入：") + reason);
        EXPECT_TRUE(reason.contains(c.part)) << s(reason);
        EXPECT_EQ(h.dialogs.messages[0].icon, MessageIcon::Warning);
        EXPECT_FALSE(previewShown());
        EXPECT_TRUE(storedChildren(1).empty());
    }
}

// The summary after an import counts the rows left out and names the first of them with the reason.
TEST_F(ExcelGui, ImportEndsWithASummaryOfSkippedRows)
{
    open({{1, "我", "男", 1, {}}});
    const QString book = writeBook(h.dataPath(QStringLiteral("缺名.xls")), {{u("序号"), u("姓名"), u("手机")},
                                                                            {u("1"), u("甲"), u("138")},
                                                                            {u("2"), u(""), u("139")},
                                                                            {u("3"), u("乙"), u("")}});
    importFile(itemOf(1), true, book);
    acceptPreview();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, u("提示"));
    EXPECT_EQ(h.dialogs.messages[0].text, u("新增2人、更新0人、跳过0人。\n文件中另有1项没有导入：\n第3行：没有姓名"));
    EXPECT_EQ(storedChildren(1).size(), 2u);
}

// The progress dialog's cancel button stops the import while the file is read and while the rows are written; the
// database stays as it was, and the user hears that nothing was added.
TEST_F(ExcelGui, CancelStopsTheImportWithTheDatabaseUnchanged)
{
    open({{1, "我", "男", 1, {}}});
    std::vector<QStringList> rows{{u("姓名"), u("手机")}};
    for (int i = 0; i < 3000; ++i)
        rows.push_back({QStringLiteral("人%1").arg(i), QStringLiteral("138%1").arg(i)});
    const QString book = writeBook(h.dataPath(QStringLiteral("多人.xlsx")), rows);
    const int recordsBefore = h.window().store().recordCount();
    ExchangeProgress::momentMs() = 0;

    // Clicks the dialog's cancel button once the given phase has begun: the reading (no known end), the comparing
    // with the persons in the database, or the writing (after the preview).
    enum Phase { Reading, Comparing, Writing };
    auto clickCancelWhen = [&](Phase phase, bool &clicked) {
        auto *probe = new QTimer(&h.window());
        QObject::connect(probe, &QTimer::timeout, [&, phase, probe] {
            auto *dialog = h.window().findChild<QProgressDialog *>(QStringLiteral("导入导出进度"));
            if (clicked || !dialog || !dialog->isVisible())
                return;
            const bool comparing = dialog->labelText().contains(u("比对"));
            if ((dialog->maximum() > 0) != (phase != Reading) || comparing != (phase == Comparing))
                return;
            auto *button = dialog->findChild<QPushButton *>();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), u("取消"));
            clicked = true;
            probe->stop();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        probe->start(0);
        return probe;
    };

    // While comparing, and while writing after the preview: the real Excel import of a long list.
    for (Phase phase : {Comparing, Writing}) {
        SCOPED_TRACE(phase);
        h.dialogs.clearRecords();
        bool clicked = false;
        QTimer *probe = clickCancelWhen(phase, clicked);
        importFile(itemOf(1), true, book);
        if (phase == Writing)
            acceptPreview();
        delete probe;
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(previewShown());
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text, ExcelImportFlow::cancelledText());
        EXPECT_TRUE(storedChildren(1).empty());
        EXPECT_EQ(h.window().store().recordCount(), recordsBefore);
        EXPECT_EQ(itemOf(1)->childCount(), 0);
    }

    // While reading: a source that reads until it is told to stop.
    ImportSource source;
    source.dialogTitle = u("导入");
    source.progressLabel = u("正在导入……");
    source.read = [&](const QString &, const QDate &, const std::atomic<bool> &cancel) {
        QDeadlineTimer deadline(30000);
        while (!cancel && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        excelimport::ImportSheet sheet;
        sheet.status = excelimport::ImportSheet::Status::Ready;
        sheet.rows.push_back({u("读完的人"), u("男"), QString(), {}});
        return sheet;
    };
    source.refuse = [](Dialogs &, const excelimport::ImportSheet &) { ADD_FAILURE() << "refused"; };
    bool clicked = false;
    QTimer *probe = clickCancelWhen(Reading, clicked);
    h.dialogs.clearRecords();
    tree()->setCurrentItem(itemOf(1));
    h.dialogs.fileNames.push_back(book);
    exportPage()->importFlow()->runWith(true, source);
    settle();
    delete probe;
    ExchangeProgress::momentMs() = 500;
    EXPECT_TRUE(clicked);
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, ExcelImportFlow::cancelledText());
    EXPECT_TRUE(storedChildren(1).empty());
    EXPECT_EQ(h.window().store().recordCount(), recordsBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A long import shows the progress dialog while the window keeps running.
TEST_F(ExcelGui, ALongImportShowsProgress)
{
    open({{1, "我", "男", 1, {}}});
    std::vector<QStringList> rows{{u("姓名")}};
    for (int i = 0; i < 600; ++i)
        rows.push_back({QStringLiteral("人%1").arg(i)});
    const QString book = writeBook(h.dataPath(QStringLiteral("多人.xlsx")), rows);
    ExchangeProgress::momentMs() = 0;
    bool seen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { seen = seen || h.window().findChild<QProgressDialog *>(QStringLiteral("导入导出进度")); });
    probe.start(0);
    importFile(itemOf(1), true, book);
    acceptPreview();
    probe.stop();
    ExchangeProgress::momentMs() = 500;
    EXPECT_TRUE(seen);
    EXPECT_EQ(storedChildren(1).size(), 600u);
    EXPECT_EQ(h.window().findChild<QProgressDialog *>(QStringLiteral("导入导出进度")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace
{

QStringList sheetRow(const InputBook &book, int row, int columns)
{
    QStringList out;
    for (int c = 0; c < columns; ++c)
        out << book.cellText(0, row, c);
    return out;
}

} // namespace

// The children of a group with two persons and one subgroup: the page offers the columns, "勾选全部" ticks them
// all, and the workbook has the header and two rows. The subgroup's member is not exported.
TEST_F(ExcelGui, ExportTheChildrenOfAGroup)
{
    open({{1, "我", "男", 1, {2}},
          {2, "同学", "分组", 0, {3, 4, 5}},
          {3, "甲", "男", 0, {}, "学生"},
          {4, "小组", "分组", 0, {6}},
          {5, "乙", "女", 0, {}, "学生"},
          {6, "丙", "男", 0, {}, "学生"}});
    QTreeWidgetItem *group = itemOf(2);
    tree()->setCurrentItem(group);
    trigger(u("导出Excel名单/子项人员"));
    ASSERT_EQ(h.window().currentPageIndex(), Page::Export);
    EXPECT_TRUE(h.window().tabs()->isTabVisible(Page::Export));
    EXPECT_TRUE(tree()->isVisible());
    QListWidget *list = exportPage()->list();
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->text(), u("姓名"));
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->item(i)->text();
    EXPECT_TRUE(captions.contains(u("学校名称")));
    EXPECT_EQ(captions.removeDuplicates(), 0);

    // "勾选全部" ticks every entry; a single entry untouched unticks the box; "清空选择" unticks all.
    MainWindowHarness::clickBox(exportPage()->allBox());
    EXPECT_TRUE(exportPage()->allBox()->isChecked());
    for (int i = 0; i < list->count(); ++i)
        ASSERT_EQ(list->item(i)->checkState(), Qt::Checked);
    list->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(exportPage()->allBox()->isChecked());
    MainWindowHarness::clickBox(exportPage()->noneBox());
    for (int i = 0; i < list->count(); ++i)
        ASSERT_EQ(list->item(i)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(exportPage()->allBox()->isChecked());

    // Nothing ticked: the message, and no file is asked for.
    h.dialogs.clearRecords();
    QTest::mouseClick(exportPage()->exportButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(h.dialogs.fileDialogs.empty());
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, u("请勾选要导出的项目."));
    EXPECT_EQ(h.dialogs.messages[0].title, u("提示"));

    // Name and school ticked; the name without an extension gets ".xls".
    list->item(0)->setCheckState(Qt::Checked);
    list->item(captions.indexOf(u("学校名称")))->setCheckState(Qt::Checked);
    h.dialogs.clearRecords();
    const QString target = h.dataPath(QStringLiteral("导出/同学"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    h.dialogs.fileNames.push_back(target);
    QTest::mouseClick(exportPage()->exportButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(h.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(h.dialogs.fileDialogs[0].title, u("导出EXCEL名单"));
    EXPECT_TRUE(h.dialogs.fileDialogs[0].filter.startsWith(u("EXCEL(*.xls)")));
    EXPECT_TRUE(h.dialogs.fileDialogs[0].filter.contains(u("EXCEL 2007(*.xlsx)")));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, u("导出完毕。"));
    const auto book = WorkbookBridge::standard().open(target + QStringLiteral(".xls"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->rowCount(0), 3);
    EXPECT_EQ(sheetRow(*book, 0, 2), (QStringList{u("姓名"), u("学校名称")}));
    EXPECT_EQ(sheetRow(*book, 1, 1), QStringList{u("甲")});
    EXPECT_EQ(sheetRow(*book, 2, 1), QStringList{u("乙")});

    // A target that cannot be written: the failure message, never "导出完毕。".
    h.dialogs.clearRecords();
    h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("没有的文件夹/名单.xlsx")));
    QTest::mouseClick(exportPage()->exportButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages[0].text.startsWith(u("导出失败："))) << s(h.dialogs.messages[0].text);

    // Another page hides the export page again.
    h.window().tabs()->setCurrentIndex(Page::General);
    settle();
    EXPECT_FALSE(h.window().tabs()->isTabVisible(Page::Export));
}

// "仅此人" and "此人及子项人员" are for persons only; the children of an item without person children give the
// message and leave the page hidden.
TEST_F(ExcelGui, ExportMenuChoices)
{
    open({{1, "我", "男", 1, {2, 3}, "部队"}, {2, "空组", "分组", 0, {}}, {3, "甲", "男", 0, {}, "学生"}});
    tree()->setCurrentItem(itemOf(2));
    h.window().treeEditor()->updateMenuState();
    EXPECT_FALSE(h.window().treeEditor()->action(u("导出Excel名单/仅此人"))->isVisible());
    EXPECT_TRUE(h.window().treeEditor()->action(u("导出Excel名单/子项人员"))->isVisible());
    trigger(u("导出Excel名单/子项人员"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].text, u("此项没有子项人员。"));
    EXPECT_FALSE(h.window().tabs()->isTabVisible(Page::Export));

    tree()->setCurrentItem(itemOf(1));
    trigger(u("导出Excel名单/此人及子项人员"));
    ASSERT_EQ(exportPage()->entries().size(), 2u);
    EXPECT_EQ(exportPage()->entries()[0].number, 1);
    EXPECT_EQ(exportPage()->entries()[1].number, 3);
    // A soldier and a student: the soldier's captions ("部队" comes before "学生").
    QStringList captions;
    for (int i = 0; i < exportPage()->list()->count(); ++i)
        captions << exportPage()->list()->item(i)->text();
    EXPECT_TRUE(captions.contains(u("同事/战友")));
    EXPECT_FALSE(captions.contains(u("学校名称")));

    trigger(u("导出Excel名单/仅此人"));
    ASSERT_EQ(exportPage()->entries().size(), 1u);
    EXPECT_EQ(h.window().currentPageIndex(), Page::Export);
}
