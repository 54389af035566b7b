// The print page driven offscreen through the real main window: the field grid and its check boxes, the picture
// grid, the options, and the sheets printed into PDF files through the printing seam, read back with poppler-utils'
// pdftotext and pdftoppm. Real database files and pictures in temporary folders.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "files/FileRefs.h"
#include "print/PrintEntries.h"
#include "print/PrintPage.h"
#include "print/Printing.h"
#include "print/SheetPainter.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

std::string s(const QString &text)
{
    return text.toStdString();
}

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs a poppler tool; its standard output.
QByteArray run(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << s(program) << " is missing: run scripts/setup.sh (poppler-utils)";
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QString pdfText(const QString &pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The share of a PDF page's pixels that are not white, rendered at a low resolution.
double inkOnPage(const QString &pdf, int page, const QString &prefix)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull())
        return -1;
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                ++ink;
    return double(ink) / (image.width() * image.height());
}

class PrintGui : public ::testing::Test
{
protected:
    MainWindowHarness h;
    QString pdf;
    PdfPrinting *printing = nullptr;
    QStringList pictures;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
        const QString path = h.dataPath(QStringLiteral("印/朋友.edb"));
        const QString folder = QFileInfo(path).absolutePath() + QStringLiteral("/相关资料/");
        QDir().mkpath(folder);
        for (const auto &[name, colour] : {std::pair{QStringLiteral("红.png"), QColor(Qt::darkRed)},
                                           std::pair{QStringLiteral("蓝.png"), QColor(Qt::darkBlue)}}) {
            pictures.append(folder + name);
            ASSERT_TRUE(QImage(QSize(300, 200), QImage::Format_RGB32).save(pictures.last()));
            QImage image(QSize(300, 200), QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(pictures.last()));
        }
        DatabaseBuilder db(path);
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2, 3});
        db.person(2, QStringLiteral("李小龙"), Gender::Male)
            .with({
                {F::姓名, QStringLiteral("李小龙")},
                {F::性别, Gender::Male},
                {F::出生日, QStringLiteral("1990年5月21日")},
                {F::工作地址, QStringLiteral("北京市海淀区中关村大街1号")},
                {F::一般备注, QStringLiteral("喜欢喝茶，周末爬山。")},
                {F::职业类型, QStringLiteral("学生")},
                {F::单位名称, QStringLiteral("清华大学")},
                {F::单位邮编, QStringLiteral("100084")},
                {F::头像, pngOf(QSize(120, 160), QColor(Qt::darkGreen))},
                {F::图片资料, fileref::encodeList(pictures, folder)},
            });
        db.person(3, QStringLiteral("王芳"), Gender::Female)
            .with({{F::姓名, QStringLiteral("王芳")}, {F::性别, Gender::Female}});
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << s(h.dialogs.lastText());
        ASSERT_TRUE(h.waitUntilActive());
        pdf = h.dataPath(QStringLiteral("印/输出.pdf"));
        auto owned = std::make_unique<PdfPrinting>(pdf);
        printing = owned.get();
        page()->setPrinting(std::move(owned));
    }

    PrintPage *page() { return qobject_cast<PrintPage *>(h.window().page(Page::Print)); }

    // Clicks the person in the tree, as the user does, then opens the print page as the toolbar button does.
    void showPerson(int number)
    {
        RelationTreeWidget *tree = h.window().mainTree();
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
        ASSERT_FALSE(items.isEmpty());
        const QRect r = tree->visualItemRect(items.last());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
        ASSERT_EQ(h.window().currentPerson().itemNumber(), number);
        h.window().showPage(Page::Print);
        settle();
        ASSERT_EQ(h.window().currentPageIndex(), Page::Print);
    }

    void click(const QString &name)
    {
        auto *button = h.find<QAbstractButton>(name);
        ASSERT_TRUE(button) << s(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QStringList selectedLabels() const
    {
        QStringList labels;
        for (const PrintFieldEntry &e : const_cast<PrintGui *>(this)->page()->fieldEntries())
            if (e.selected)
                labels.append(e.label);
        return labels;
    }
};

} // namespace

TEST_F(PrintGui, FieldGridChecksAndTheDataSheetInAPdf)
{
    showPerson(2);
    QTableWidget *grid = page()->fieldGrid();
    ASSERT_EQ(grid, h.find<QTableWidget>(QStringLiteral("资料高表")));
    ASSERT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("资料项目"));
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("选择与否"));
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("姓名"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("性别"));
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("头像"));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("默认项目"));
    EXPECT_EQ(grid->item(2, 4)->text(), QStringLiteral("出生日"));
    EXPECT_EQ(grid->item(2, 5)->text(), QStringLiteral("有数据"));
    // The fixed entries' boxes are checked and cannot be changed; the others can, and start unchecked.
    EXPECT_EQ(grid->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_FALSE(grid->item(1, 2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(grid->item(2, 2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(grid->item(2, 6)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(grid->item(2, 6)->checkState(), Qt::Unchecked);
    // The column widths follow the grid's width.
    const int u = (grid->viewport()->width() - 20) / 15;
    EXPECT_EQ(grid->columnWidth(0), 3 * u);
    EXPECT_EQ(grid->columnWidth(6), 2 * u);

    const QStringList fixed = {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("头像")};
    EXPECT_EQ(selectedLabels(), fixed);
    click(QStringLiteral("资料全选选择框"));
    EXPECT_EQ(selectedLabels().size(), page()->fieldEntries().size());
    EXPECT_TRUE(selectedLabels().contains(QStringLiteral("学校名称")));
    EXPECT_TRUE(selectedLabels().contains(QStringLiteral("邮编")));
    // A box changed by hand unchecks "勾选全部" and is read back.
    grid->item(2, 6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("资料全选选择框"))->isChecked());
    EXPECT_FALSE(selectedLabels().contains(QStringLiteral("出生日")));
    click(QStringLiteral("资料不选选择框"));
    EXPECT_EQ(selectedLabels(), fixed);
    EXPECT_EQ(grid->item(1, 2)->checkState(), Qt::Checked);
    click(QStringLiteral("资料全选选择框"));
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("资料不选选择框"))->isChecked());

    // A new width lays the grid out again and keeps the choices.
    const int entries = int(page()->fieldEntries().size());
    h.window().resize(h.window().width() + 120, h.window().height());
    settle();
    EXPECT_EQ(selectedLabels().size(), entries);
    EXPECT_EQ(grid->item(2, 6)->checkState(), Qt::Checked);

    click(QStringLiteral("资料打印预览按钮"));
    EXPECT_EQ(printing->previews(), 1);
    click(QStringLiteral("打印资料按钮"));
    EXPECT_EQ(printing->prints(), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    for (const char *expected : {"李小龙",   "姓名",
                                 "性别",     "男",
                                 "出生日",   "1990年5月21日",
                                 "年龄",     "34岁",
                                 "生肖",     "马",
                                 "星座",     "双子座",
                                 "工作地址", "北京市海淀区中关村大街1号",
                                 "学校名称", "清华大学",
                                 "邮编",     "100084",
                                 "一般备注", "喜欢喝茶，周末爬山。"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << s(text);
    EXPECT_GT(inkOnPage(pdf, 1, h.dataPath(QStringLiteral("印/资料"))), 0.01);
    EXPECT_EQ(h.dialogs.unexpected, 0);

    // "显示所有资料" lists every entry again, with the default choices.
    click(QStringLiteral("所有资料单选框"));
    EXPECT_EQ(page()->fieldEntries().size(), 3 + 6 + 31 + 19 + 5);
    EXPECT_EQ(selectedLabels(), fixed);
}

TEST_F(PrintGui, PictureGridAndThePictureSheetInAPdf)
{
    showPerson(2);
    QTableWidget *grid = page()->pictureGrid();
    ASSERT_EQ(grid, h.find<QTableWidget>(QStringLiteral("图片高表")));
    const int perRow = std::max(1, (grid->viewport()->width() + 25 - 4) / 165);
    ASSERT_EQ(grid->columnCount(), 3 * perRow - 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("图片"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("选择"));
    EXPECT_EQ(grid->rowHeight(0), 25);
    EXPECT_EQ(grid->rowHeight(1), 100);
    EXPECT_EQ(grid->columnWidth(0), 100);
    EXPECT_EQ(grid->columnWidth(1), 40);
    ASSERT_EQ(page()->pictureEntries().size(), 2);
    EXPECT_EQ(page()->pictureEntries()[0].path, pictures[0]);
    EXPECT_FALSE(grid->item(1, 0)->data(Qt::DecorationRole).isNull());

    // Nothing chosen: the message, nothing printed.
    click(QStringLiteral("打印图片按钮"));
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(h.dialogs.messages[0].text, QStringLiteral("没有图片被选择，请选择要打印的图片。"));
    EXPECT_EQ(printing->prints(), 0);

    // The second picture, which lies in the first row beside the first one or in the second row.
    const int row = perRow >= 2 ? 1 : 2;
    const int column = perRow >= 2 ? 4 : 1;
    grid->item(row, column)->setCheckState(Qt::Checked);
    EXPECT_TRUE(page()->pictureEntries()[1].selected);
    click(QStringLiteral("图片打印预览按钮"));
    click(QStringLiteral("打印图片按钮"));
    EXPECT_EQ(printing->previews(), 1);
    EXPECT_EQ(printing->prints(), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_GT(inkOnPage(pdf, 1, h.dataPath(QStringLiteral("印/图片"))), 0.2);
    grid->item(1, 1)->setCheckState(Qt::Checked);
    click(QStringLiteral("打印图片按钮"));
    EXPECT_EQ(pdfPages(pdf), 2);

    // "我不打印图片": an empty grid of one column, and the buttons do nothing.
    click(QStringLiteral("不印图片单选框"));
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(grid->rowCount(), 0);
    click(QStringLiteral("打印图片按钮"));
    EXPECT_EQ(printing->prints(), 2);
    // Back to "我要打印图片": rebuilt with nothing chosen.
    click(QStringLiteral("打印图片单选框"));
    ASSERT_EQ(page()->pictureEntries().size(), 2);
    EXPECT_FALSE(page()->pictureEntries()[1].selected);
    EXPECT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(PrintGui, APersonWithOnlyANamePrintsOneRowAndShowsNoPictures)
{
    showPerson(2);
    click(QStringLiteral("资料全选选择框"));
    showPerson(3);
    // The new person's grids start afresh.
    EXPECT_EQ(page()->fieldEntries().size(), 3);
    EXPECT_FALSE(h.find<QCheckBox>(QStringLiteral("资料全选选择框"))->isChecked());
    EXPECT_EQ(page()->pictureGrid()->rowCount(), 1);
    EXPECT_EQ(page()->pictureGrid()->item(0, 0)->text(), QStringLiteral("图片"));

    click(QStringLiteral("打印资料按钮"));
    EXPECT_EQ(page()->lastSheet().rowCount(), 6);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("王芳"))) << s(text);
    EXPECT_FALSE(text.contains(QStringLiteral("出生日"))) << s(text);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

// A sheet longer than a page goes on over several pages; a picture that cannot be read leaves its page blank instead of
// failing the print.
TEST(SheetPainting, LongSheetsBreakIntoPagesAndUnreadablePicturesAreSkipped)
{
    TempRunFolder folder;
    const QString pdf = folder.filePath(QStringLiteral("长.pdf"));
    PrintSheet empty;
    PdfPrinting printing(pdf);
    EXPECT_FALSE(printing.print(empty, nullptr));

    QList<PrintFieldEntry> entries =
        printsheet::fieldEntries({{QStringLiteral("姓名"), QStringLiteral("长表")}}, true, QDate(2024, 5, 20));
    for (PrintFieldEntry &e : entries) {
        e.selected = true;
        e.value = QStringLiteral("内容") + e.label;
    }
    const PrintSheet sheet = printsheet::buildDataSheet(entries, {});
    ASSERT_GT(sheet.rowCount(), 50);
    ASSERT_TRUE(printing.print(sheet, nullptr));
    EXPECT_EQ(printing.lastPageCount(), 2);
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("内容我的策略"))) << s(text);

    ASSERT_TRUE(printing.print(printsheet::buildPictureSheet({folder.filePath(QStringLiteral("没有.png"))}), nullptr));
    EXPECT_EQ(pdfPages(pdf), 1);
}
