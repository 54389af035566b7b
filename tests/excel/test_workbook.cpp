// The workbook bridge against independent programs: inputs written by openpyxl and Spreadsheet::WriteExcel (and a
// hand-made package for the forms those two never write), outputs read back by xlrd, openpyxl and
// Spreadsheet::ParseExcel.
#include "WorkbookTools.h"

#include "excel/CellText.h"
#include "excel/WorkbookBridge.h"
#include "excel/WorkbookFormats.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

struct Expected {
    int row;
    int column;
    const char *text; // UTF-8
};

void expectCells(const InputBook &book, int sheet, std::initializer_list<Expected> cells)
{
    for (const Expected &e : cells)
        EXPECT_EQ(book.cellText(sheet, e.row, e.column), QString::fromUtf8(e.text))
            << "cell " << e.row << "," << e.column;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class WorkbookTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    const WorkbookBridge &bridge = WorkbookBridge::standard();

    // Runs a Spreadsheet::WriteExcel script on the file and opens what it wrote; none, with the failure reported,
    // when either step fails.
    std::unique_ptr<InputBook> writeExcelBook(const char *script, const QString &file) const
    {
        const ToolRun run = perl(script, {file});
        if (run.exitCode != 0) {
            ADD_FAILURE() << run.err.constData();
            return nullptr;
        }
        QString error;
        auto book = bridge.open(file, &error);
        if (!book)
            ADD_FAILURE() << error.toStdString();
        return book;
    }
};

TEST(CellText, NumbersDatesAndLogicalValuesReadAsShown)
{
    using excel::NumberKind;
    const struct {
        double value;
        NumberKind kind;
        bool date1904;
        const char *text;
    } cases[] = {
        {13912345678, NumberKind::Plain, false, "13912345678"},
        {999999999999999, NumberKind::Plain, false, "999999999999999"},
        {-42, NumberKind::Plain, false, "-42"},
        {-0.0, NumberKind::Plain, false, "0"},
        {3.14, NumberKind::Plain, false, "3.14"},
        {0.1 + 0.2, NumberKind::Plain, false, "0.3"},
        // An 18-digit ID number stored as a number keeps only 15 digits inside the file.
        {110101199003071234.0, NumberKind::Plain, false, "1.10101199003071e+17"},
        {1e20, NumberKind::Plain, false, "1e+20"},
        {45358, NumberKind::Date, false, "2024年3月7日"},
        {45358.75, NumberKind::DateTime, false, "2024年3月7日"},
        {45358.9999999999, NumberKind::Date, false, "2024年3月8日"},
        {43896, NumberKind::Date, true, "2024年3月7日"},
        {1, NumberKind::Date, false, "1900年1月1日"},
        {59, NumberKind::Date, false, "1900年2月28日"},
        {61, NumberKind::Date, false, "1900年3月1日"},
        {60, NumberKind::Date, false, "60"}, // the phantom 29 February 1900
        {-3, NumberKind::Date, false, "-3"},
        {0.395833333333, NumberKind::Time, false, "9:30"},
        {0.39601851851851855, NumberKind::Time, false, "9:30:16"},
        // Elapsed times keep their whole days: 10 days 15:10:10 is 255 hours.
        {10.632060185185185, NumberKind::ElapsedHours, false, "255:10:10"},
        {1.5, NumberKind::ElapsedHours, false, "36:00"},
        {0.010532407407407407, NumberKind::ElapsedMinutes, false, "15:10"},
        {1.5, NumberKind::ElapsedMinutes, false, "2160:00"},
        {0.010532407407407407, NumberKind::ElapsedSeconds, false, "910"},
        {-1, NumberKind::ElapsedHours, false, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(excel::numberCellText(c.value, c.kind, c.date1904), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(excel::logicalCellText(true), QStringLiteral("真"));
    EXPECT_EQ(excel::logicalCellText(false), QStringLiteral("假"));

    const struct {
        const char *code;
        NumberKind kind;
    } formats[] = {
        {"General", NumberKind::Plain},
        {"0.00", NumberKind::Plain},
        {"0.00E+00", NumberKind::Plain},
        {"#,##0;[Red]-#,##0", NumberKind::Plain},
        {"\"m\"0", NumberKind::Plain},
        {"yyyy-mm-dd", NumberKind::Date},
        {"YYYY/M/D", NumberKind::Date},
        {"yyyy\"年\"m\"月\"d\"日\"", NumberKind::Date},
        {"[$-804]yyyy\"年\"m\"月\"", NumberKind::Date},
        {"mmm-yy", NumberKind::Date},
        {"h:mm", NumberKind::Time},
        {"[h]:mm:ss", NumberKind::ElapsedHours},
        {"[hh]:mm:ss", NumberKind::ElapsedHours},
        {"[mm]:ss", NumberKind::ElapsedMinutes},
        {"[s]", NumberKind::ElapsedSeconds},
        {"[Red][h]:mm", NumberKind::ElapsedHours},
        {"h:mm AM/PM", NumberKind::Time},
        {"yyyy-mm-dd hh:mm", NumberKind::DateTime},
    };
    for (const auto &f : formats)
        EXPECT_EQ(excel::kindOfFormatCode(QString::fromUtf8(f.code)), f.kind) << f.code;
    EXPECT_EQ(excel::kindOfBuiltinFormat(46), NumberKind::ElapsedHours);
    EXPECT_EQ(excel::kindOfBuiltinFormat(21), NumberKind::Time);
}

// Elapsed-time cells as both writers store them: a custom "[hh]:mm:ss", the built-in "[h]:mm:ss" and "[mm]:ss".
TEST_F(WorkbookTest, ElapsedTimesKeepTheirWholeDays)
{
    const QString xlsx = path(QStringLiteral("时长.xlsx"));
    const QString xls = path(QStringLiteral("时长.xls"));
    ToolRun run = python(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for column, (value, code) in enumerate([(10.632060185185185, '[hh]:mm:ss'), (1.5, '[h]:mm:ss'),
                                        (0.010532407407407407, '[mm]:ss')], start=1):
    cell = ws.cell(row=1, column=column, value=value)
    cell.number_format = code
wb.save(sys.argv[1])
)",
                         {xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    run = perl(R"(
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $ws = $wb->add_worksheet();
$ws->write_number(0, 0, 10.632060185185185, $wb->add_format(num_format => '[hh]:mm:ss'));
$ws->write_number(0, 1, 1.5, $wb->add_format(num_format => 46));
$ws->write_number(0, 2, 0.010532407407407407, $wb->add_format(num_format => '[mm]:ss'));
$wb->close;
)",
               {xls});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    for (const QString &file : {xlsx, xls}) {
        SCOPED_TRACE(file.toStdString());
        QString error;
        const auto book = bridge.open(file, &error);
        ASSERT_TRUE(book) << error.toStdString();
        expectCells(*book, 0, {{0, 0, "255:10:10"}, {0, 1, "36:00"}, {0, 2, "15:10"}});
    }
}

TEST_F(WorkbookTest, ReadsTheCellsOpenpyxlWrites)
{
    const QString file = path(QStringLiteral("名单.xlsx"));
    const ToolRun run = python(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '名单'
ws['A1'] = '姓名'
ws['B1'] = 13912345678
ws['C1'] = 3.14
ws['D1'] = datetime.date(2024, 3, 7)
ws['E1'] = datetime.datetime(2024, 3, 7, 10, 30)
ws['F1'] = True
ws['G1'] = False
ws['H1'] = 110101199003071234
ws['I1'] = 0.1 + 0.2
ws['J1'] = -42
ws['K1'] = datetime.time(9, 30)
ws['L1'] = 45358
ws['L1'].number_format = 'yyyy"年"m"月"d"日"'
ws['M1'] = 12.5
ws['M1'].number_format = '0.00'
ws['N1'] = '110101199003071234'
ws['A3'] = '第三行 张 三'
wb.create_sheet('第二页')['B2'] = '二'
wb.save(sys.argv[1])
)",
                               {file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QString error;
    const auto book = bridge.open(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheetName(0), QStringLiteral("名单"));
    EXPECT_EQ(book->rowCount(0), 3);
    EXPECT_EQ(book->columnCount(0), 14);
    expectCells(*book, 0,
                {{0, 0, "姓名"},
                 {0, 1, "13912345678"},
                 {0, 2, "3.14"},
                 {0, 3, "2024年3月7日"},
                 {0, 4, "2024年3月7日"},
                 {0, 5, "真"},
                 {0, 6, "假"},
                 {0, 7, "1.10101199003071e+17"},
                 {0, 8, "0.3"},
                 {0, 9, "-42"},
                 {0, 10, "9:30"},
                 {0, 11, "2024年3月7日"},
                 {0, 12, "12.5"},
                 {0, 13, "110101199003071234"},
                 {1, 0, ""},
                 {2, 0, "第三行 张 三"},
                 {2, 1, ""},
                 {99, 99, ""}});
    expectCells(*book, 1, {{1, 1, "二"}, {0, 0, ""}});
    EXPECT_EQ(book->cellText(2, 0, 0), QString());
}

TEST_F(WorkbookTest, ReadsTheCellsWriteExcelWrites)
{
    const QString file = path(QStringLiteral("名单.xls"));
    const auto book = writeExcelBook(R"(
use utf8;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $ws = $wb->add_worksheet('名单');
my $date = $wb->add_format(num_format => 'yyyy-mm-dd');
my $chinese = $wb->add_format(num_format => 'yyyy"年"m"月"d"日"');
my $time = $wb->add_format(num_format => 'h:mm');
my $fixed = $wb->add_format(num_format => '0.00');
$ws->write_string(0, 0, '姓名');
$ws->write_number(0, 1, 13912345678);
$ws->write_number(0, 2, 3.14);
$ws->write_date_time(0, 3, '2024-03-07T00:00:00', $date);
$ws->write_date_time(0, 4, '2024-03-07T10:30:00', $chinese);
$ws->write_number(0, 5, -42);
$ws->write_number(0, 6, 110101199003071234);
$ws->write_date_time(0, 7, 'T09:30:00', $time);
$ws->write_number(0, 8, 12.5, $fixed);
$ws->write_blank(0, 9, $fixed);
$ws->write_string(0, 10, '110101199003071234');
$ws->write_string(2, 0, '第三行 张 三');
# Formula results, and logical and error cells (BOOLERR records, which WriteExcel has no call for). The blank cell
# keeps them inside the sheet's recorded dimensions.
$ws->write_formula(1, 0, '=1+1', undef, 2);
$ws->write_formula(1, 1, '=DATE(2024,3,7)', $date, 45358);
$ws->_append(pack('vvvvvCC', 0x0205, 8, 1, 2, 15, 1, 0));
$ws->_append(pack('vvvvvCC', 0x0205, 8, 1, 3, 15, 0, 0));
$ws->_append(pack('vvvvvCC', 0x0205, 8, 1, 4, 15, 7, 1));
$ws->write_blank(1, 11, $fixed);
$wb->add_worksheet('第二页')->write_string(1, 1, '二');
$wb->close;
)",
                                     file);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheetName(0), QStringLiteral("名单"));
    EXPECT_EQ(book->rowCount(0), 3);
    expectCells(*book, 0,
                {{0, 0, "姓名"},
                 {0, 1, "13912345678"},
                 {0, 2, "3.14"},
                 {0, 3, "2024年3月7日"},
                 {0, 4, "2024年3月7日"},
                 {0, 5, "-42"},
                 {0, 6, "1.10101199003071e+17"},
                 {0, 7, "9:30"},
                 {0, 8, "12.5"},
                 {0, 9, ""},
                 {0, 10, "110101199003071234"},
                 {1, 0, "2"},
                 {1, 1, "2024年3月7日"},
                 {1, 2, "真"},
                 {1, 3, "假"},
                 {1, 4, ""},
                 {2, 0, "第三行 张 三"},
                 {99, 99, ""}});
    expectCells(*book, 1, {{1, 1, "二"}});
}

// Shared strings longer than a record go on in CONTINUE records, each starting with a new option byte; many shared
// strings; numbers and dates in the 1904 date system.
TEST_F(WorkbookTest, ReadsWriteExcelTextsSplitOverRecords)
{
    const QString file = path(QStringLiteral("长文本.xls"));
    const auto book = writeExcelBook(R"(
use utf8;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
$wb->set_1904();
my $ws = $wb->add_worksheet('长');
my $date = $wb->add_format(num_format => 'yyyy-mm-dd');
$ws->write_string(0, 0, 'a' x 9000);
$ws->write_string(1, 0, ('x' x 8200) . ('中' x 3000) . 'end');
for my $i (0 .. 2000) { $ws->write_string(2 + $i, 1, "名字$i"); }
$ws->write_number(3, 2, 7);
$ws->write_date_time(4, 2, '2024-03-07T00:00:00', $date);
$wb->close;
)",
                                     file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->rowCount(0), 2003);
    EXPECT_EQ(book->cellText(0, 0, 0), QString(9000, u'a'));
    EXPECT_EQ(book->cellText(0, 1, 0), QString(8200, u'x') + QString(3000, u'中') + QStringLiteral("end"));
    for (int i : {0, 1, 777, 2000})
        EXPECT_EQ(book->cellText(0, 2 + i, 1), QStringLiteral("名字%1").arg(i));
    EXPECT_EQ(book->cellText(0, 3, 2), QStringLiteral("7"));
    EXPECT_EQ(book->cellText(0, 4, 2), QStringLiteral("2024年3月7日"));
}

// A workbook of Excel 95 (BIFF5) is refused with advice rather than read wrongly; so is an encrypted one.
TEST_F(WorkbookTest, RefusesOlderAndEncryptedXlsWithTheirReasons)
{
    const QString file = path(QStringLiteral("名单.xls"));
    auto out = bridge.create(BookFormat::Xls);
    out->writeText(0, 0, QStringLiteral("姓名"));
    ASSERT_TRUE(out->save(file));
    const QByteArray bytes = fileBytes(file);
    const QByteArray bof = QByteArray::fromHex("0908100000060500"); // BOF, BIFF8, workbook globals
    ASSERT_GE(bytes.indexOf(bof), 0);

    QByteArray older = bytes;
    older.replace(older.indexOf(bof), bof.size(), QByteArray::fromHex("0908100000050500"));
    ASSERT_TRUE(writeBytes(file, older));
    QString error;
    EXPECT_FALSE(bridge.open(file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Excel 95"))) << error.toStdString();

    // FILEPASS right after the BOF of the globals, in place of the record that follows it there.
    QByteArray locked = bytes;
    const qsizetype next = locked.indexOf(bof) + 4 + 16;
    locked[next] = char(0x2F);
    locked[next + 1] = 0;
    ASSERT_TRUE(writeBytes(file, locked));
    EXPECT_FALSE(bridge.open(file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("密码"))) << error.toStdString();
}

// Forms the two writers above never produce: namespace prefixes, relationship targets from the package root,
// cells without references, inline and rich strings with phonetic runs, escaped characters, stored formula
// results, errors and the 1904 date system.
TEST_F(WorkbookTest, ReadsOtherWritersPackageForms)
{
    const QString file = path(QStringLiteral("other.xlsx"));
    const ToolRun run = python(R"(
import sys, zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="r1" Type="%s/officeDocument" Target="book/wb.xml"/></Relationships>' % rel)
    z.writestr('book/wb.xml', '<x:workbook xmlns:x="%s" xmlns:rr="%s"><x:workbookPr date1904="1"/><x:sheets>'
        '<x:sheet name="甲" sheetId="1" rr:id="a"/></x:sheets></x:workbook>' % (main, rel))
    z.writestr('book/_rels/wb.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="a" Type="%s/worksheet" Target="/book/sheets/one.xml"/>'
        '<Relationship Id="b" Type="%s/sharedStrings" Target="strings.xml"/>'
        '<Relationship Id="c" Type="%s/styles" Target="../book/st.xml"/></Relationships>' % (rel, rel, rel))
    z.writestr('book/strings.xml', '<x:sst xmlns:x="%s"><x:si><x:r><x:t>张</x:t></x:r><x:r><x:t xml:space="preserve"> 三</x:t></x:r>'
        '<x:rPh sb="0" eb="1"><x:t>zhang</x:t></x:rPh></x:si><x:si><x:t>行_x000A_二</x:t></x:si></x:sst>' % main)
    z.writestr('book/st.xml', '<styleSheet xmlns="%s"><numFmts count="1"><numFmt numFmtId="200" formatCode="yyyy/m/d"/></numFmts>'
        '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="200"/><xf numFmtId="14"/></cellXfs></styleSheet>' % main)
    z.writestr('book/sheets/one.xml', '<x:worksheet xmlns:x="%s"><x:sheetData>'
        '<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="inlineStr"><x:is><x:t>内联</x:t></x:is></x:c><x:c t="str"><x:f>A1</x:f><x:v>公式</x:v></x:c></x:row>'
        '<x:row r="3"><x:c r="B3" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="C3" s="1"><x:v>43896</x:v></x:c><x:c r="D3" s="2"><x:v>43896</x:v></x:c>'
        '<x:c r="E3" t="s"><x:v>1</x:v></x:c><x:c r="F3" t="b"><x:v>1</x:v></x:c><x:c r="G3" t="s"><x:v>7</x:v></x:c><x:c r="H3" t="d"><x:v>2024-03-07T08:00:00</x:v></x:c></x:row>'
        '</x:sheetData></x:worksheet>' % main)
)",
                               {file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QString error;
    const auto book = bridge.open(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheetCount(), 1);
    EXPECT_EQ(book->sheetName(0), QStringLiteral("甲"));
    expectCells(*book, 0,
                {{0, 0, "张 三"},
                 {0, 1, "内联"},
                 {0, 2, "公式"},
                 {2, 1, ""},
                 {2, 2, "2024年3月7日"},
                 {2, 3, "2024年3月7日"},
                 {2, 4, "行\n二"},
                 {2, 5, "真"},
                 {2, 6, ""},
                 {2, 7, "2024年3月7日"}});
}

// A small file that unpacks to a great deal is refused with the limit it passed, at the standard limits and at
// small ones; so is an .xls past them. Nothing of it is kept.
TEST_F(WorkbookTest, WorkbooksPastTheLimitsAreRefusedNamingTheLimit)
{
    const auto bomb = [&](const char *kind, int count) {
        const QString file = path(QStringLiteral("%1-%2.xlsx").arg(QLatin1String(kind)).arg(count));
        const ToolRun run = runTool(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(MAKE_BOMB), QLatin1String(kind), QString::number(count), file});
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return file;
    };
    const QString xls = path(QStringLiteral("多格.xls"));
    ASSERT_EQ(perl("use Spreadsheet::WriteExcel; my $w = Spreadsheet::WriteExcel->new($ARGV[0]);"
                   "my $s = $w->add_worksheet(); $s->write($_, 0, \"name$_\") for 0 .. 99; $w->close;",
                   {xls})
                  .exitCode,
              0);
    const struct {
        QString file;
        ReadLimits limits;
        QString reason;
    } cases[] = {
        // About 60 KB that would unpack to 44 MB and hold 2,000,001 cells.
        {bomb("shared", 2000001), {}, excel::tooManyCellsReason(ReadLimits::StandardCells)},
        {bomb("empty", 100000), {300000, ReadLimits::StandardCells}, excel::tooManyBytesReason(300000)},
        {bomb("shared", 1001), {ReadLimits::StandardBytes, 1000}, excel::tooManyCellsReason(1000)},
        {xls, {ReadLimits::StandardBytes, 50}, excel::tooManyCellsReason(50)},
        {xls, {1024, ReadLimits::StandardCells}, excel::tooManyBytesReason(1024)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(bridge.open(c.file, &error, {nullptr, c.limits}));
        EXPECT_EQ(error, c.reason);
    }
    EXPECT_TRUE(excel::tooManyCellsReason(ReadLimits::StandardCells).contains(QStringLiteral("200万个")));
    EXPECT_TRUE(excel::tooManyBytesReason(ReadLimits::StandardBytes).contains(QStringLiteral("100 MB")));
    // A workbook listing more sheets than any program makes (each one costs memory however small it is).
    const QString sheets = path(QStringLiteral("sheets.xlsx"));
    ASSERT_EQ(python(R"(
import sys, zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>' % (main, rel,
        ''.join('<sheet name="S%d" sheetId="%d" r:id="s"/>' % (i, i) for i in range(4097))))
)",
                     {sheets})
                  .exitCode,
              0);
    QString error;
    EXPECT_FALSE(bridge.open(sheets, &error));
    EXPECT_EQ(error, excel::tooManySheetsReason());

    // Just within the limits the same files open.
    EXPECT_TRUE(bridge.open(bomb("shared", 1000), nullptr, {nullptr, {ReadLimits::StandardBytes, 1000}}));
    EXPECT_TRUE(bridge.open(xls, nullptr, {nullptr, {ReadLimits::StandardBytes, 100}}));
}

// A part with a document type declaration is refused as damaged before any entity it declares is expanded.
TEST_F(WorkbookTest, ADocumentTypeDeclarationIsRefused)
{
    const QString file = path(QStringLiteral("doctype.xlsx"));
    const ToolRun run = python(R"(
import sys, zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
laughs = '<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">' + ''.join(
    '<!ENTITY %s "%s">' % (chr(98 + i), ('&%s;' % chr(97 + i)) * 10) for i in range(9)) + ']>'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="r" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="s"/></sheets></workbook>' % (main, rel))
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s"><Relationship Id="s" Type="%s/worksheet" Target="s.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/s.xml', laughs + '<worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is><t>&j;</t></is></c></row></sheetData></worksheet>' % main)
)",
                               {file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QString error;
    EXPECT_FALSE(bridge.open(file, &error));
    EXPECT_EQ(error, excel::unreadableReason());
}

// A set cancel flag ends the reading of either format without a book.
TEST_F(WorkbookTest, ACancelledReadingGivesNoBook)
{
    const QString xlsx = path(QStringLiteral("a.xlsx"));
    const QString xls = path(QStringLiteral("a.xls"));
    for (const QString &file : {xlsx, xls}) {
        auto out = bridge.create(*bookFormatOfPath(file));
        out->writeText(0, 0, QStringLiteral("姓名"));
        ASSERT_TRUE(out->save(file));
        const std::atomic<bool> cancel = true;
        QString error;
        EXPECT_FALSE(bridge.open(file, &error, {&cancel}));
        EXPECT_EQ(error, excel::cancelledReason());
        EXPECT_TRUE(bridge.open(file));
    }
}

// Cells listed out of order, twice, or in rows out of order read as a spreadsheet shows them: the last listing of
// a cell stands. A row beyond the format's last is left out.
TEST_F(WorkbookTest, CellsListedOutOfOrderReadAsShown)
{
    const QString file = path(QStringLiteral("order.xlsx"));
    const ToolRun run = python(R"(
import sys, zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="r" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="s"/></sheets></workbook>' % (main, rel))
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s"><Relationship Id="s" Type="%s/worksheet" Target="s.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/s.xml', '<worksheet xmlns="%s"><sheetData>'
        '<row r="3"><c r="C3"><v>33</v></c><c r="A3"><v>31</v></c></row>'
        '<row r="1"><c r="B1"><v>12</v></c><c r="A1"><v>11</v></c><c r="B1"><v>99</v></c></row>'
        '<row r="2000000"><c><v>5</v></c></row>'
        '</sheetData></worksheet>' % main)
)",
                               {file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QString error;
    const auto book = bridge.open(file, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->rowCount(0), 3);
    EXPECT_EQ(book->columnCount(0), 3);
    expectCells(*book, 0, {{0, 0, "11"}, {0, 1, "99"}, {2, 0, "31"}, {2, 2, "33"}, {1, 0, ""}, {2, 1, ""}});
}

TEST_F(WorkbookTest, RefusesDamagedAndForeignFiles)
{
    const QString xlsx = path(QStringLiteral("good.xlsx"));
    const QString xls = path(QStringLiteral("good.xls"));
    ASSERT_EQ(
        python("import openpyxl,sys\nwb=openpyxl.Workbook()\nwb.active['A1']='姓名'\nwb.save(sys.argv[1])", {xlsx})
            .exitCode,
        0);
    ASSERT_EQ(perl("use utf8; use Spreadsheet::WriteExcel; my $w = Spreadsheet::WriteExcel->new($ARGV[0]);"
                   "$w->add_worksheet()->write(0, 0, '姓名'); $w->close;",
                   {xls})
                  .exitCode,
              0);
    const QByteArray xlsxBytes = fileBytes(xlsx), xlsBytes = fileBytes(xls);
    ASSERT_FALSE(xlsxBytes.isEmpty());
    ASSERT_FALSE(xlsBytes.isEmpty());

    QByteArray zipOfText;
    {
        const QString zip = path(QStringLiteral("plain.zip"));
        ASSERT_EQ(
            python("import zipfile,sys\nzipfile.ZipFile(sys.argv[1],'w').writestr('a.txt','hello')", {zip}).exitCode,
            0);
        zipOfText = fileBytes(zip);
    }
    QByteArray flipped = xlsxBytes;
    for (qsizetype i = 40; i < flipped.size(); i += 97)
        flipped[i] = char(flipped[i] ^ 0x5A);

    const struct {
        const char *name;
        QByteArray bytes;
    } refused[] = {
        {"empty.xlsx", {}},
        {"text.xls", "姓名,电话\n张三,123\n"},
        {"html.xls", "<html><table><tr><td>姓名</td></tr></table></html>"},
        {"zip.xlsx", zipOfText},
        {"half.xlsx", xlsxBytes.left(xlsxBytes.size() / 2)},
        {"head.xlsx", xlsxBytes.left(30)},
        {"flipped.xlsx", flipped},
        {"half.xls", xlsBytes.left(xlsBytes.size() / 2)},
        {"head.xls", xlsBytes.left(600)},
    };
    for (const auto &r : refused) {
        const QString file = path(QString::fromUtf8(r.name));
        ASSERT_TRUE(writeBytes(file, r.bytes));
        QString error;
        const auto book = bridge.open(file, &error);
        // A damaged file may still open when the damage spares what is read; it must then read without a crash.
        if (book) {
            for (int s = 0; s < book->sheetCount(); ++s)
                for (int row = 0; row < std::min(book->rowCount(s), 50); ++row)
                    for (int c = 0; c < std::min(book->columnCount(s), 50); ++c)
                        book->cellText(s, row, c);
            EXPECT_NE(QString::fromUtf8(r.name), QStringLiteral("text.xls"));
        } else {
            EXPECT_FALSE(error.isEmpty()) << r.name;
        }
        if (QByteArray(r.name) != "flipped.xlsx" && QByteArray(r.name) != "half.xls") {
            EXPECT_FALSE(book) << r.name;
        }
    }
    QString error;
    EXPECT_FALSE(bridge.open(path(QStringLiteral("missing.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Rows as the export writes them, with texts long and many enough that the string table spans CONTINUE records
// and strings are split across them.
std::vector<QStringList> sampleRows()
{
    std::vector<QStringList> rows = {
        {QStringLiteral("姓名"), QStringLiteral("个人电话"), QStringLiteral("一般备注"), QStringLiteral("Email")},
        {QStringLiteral("张三"), QStringLiteral("13912345678"), QString(), QStringLiteral("zs@example.com")},
        {QStringLiteral("李四"), QString(), QStringLiteral("第一行\n第二行"), QString()},
        {QStringLiteral("𠀀𠀁 (surrogates)"), QStringLiteral("0"), QString(3000, QChar(u'长')), QStringLiteral("x")},
    };
    for (int i = 0; i < 1500; ++i)
        rows.push_back({QStringLiteral("人员%1").arg(i), QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("备注%1").arg(i), QString()});
    return rows;
}

void writeRows(OutputBook &book, const std::vector<QStringList> &rows)
{
    // Overwritten below: by an empty text, which clears it, and by the right text.
    book.writeText(1, 2, QStringLiteral("旧"));
    book.writeText(1, 0, QStringLiteral("旧"));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            book.writeText(r, c, rows[size_t(r)].at(c));
    book.setColumnWidth(0, 12);
    book.setColumnWidth(2, 40);
}

void expectRows(const CellMap &cells, const std::vector<QStringList> &rows, const char *reader)
{
    size_t texts = 0;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QString &text = rows[size_t(r)].at(c);
            const auto it = cells.find({r, c});
            if (text.isEmpty()) {
                EXPECT_TRUE(it == cells.end()) << reader << " cell " << r << "," << c;
                continue;
            }
            ++texts;
            ASSERT_TRUE(it != cells.end()) << reader << " cell " << r << "," << c;
            EXPECT_EQ(it->second, text) << reader << " cell " << r << "," << c;
        }
    EXPECT_EQ(cells.size(), texts) << reader;
}

TEST_F(WorkbookTest, OurXlsOpensInXlrdParseExcelAndOurReader)
{
    const auto rows = sampleRows();
    const QString file = path(QStringLiteral("导出.xls"));
    auto out = bridge.create(BookFormat::Xls);
    writeRows(*out, rows);
    QString error;
    ASSERT_TRUE(out->save(file, &error)) << error.toStdString();

    const QJsonArray xlrd = readWith(python(XlrdDump, {file}), &error);
    ASSERT_EQ(xlrd.size(), 1) << error.toStdString();
    const QJsonObject sheet = xlrd.at(0).toObject();
    EXPECT_EQ(sheet.value(QStringLiteral("name")).toString(), QStringLiteral("sheet1"));
    expectRows(cellsOf(sheet), rows, "xlrd");
    const QJsonObject format = sheet.value(QStringLiteral("format")).toObject();
    EXPECT_EQ(format.value(QStringLiteral("font")).toString(), QStringLiteral("宋体"));
    EXPECT_EQ(format.value(QStringLiteral("height")).toInt(), 200);
    EXPECT_EQ(format.value(QStringLiteral("wrap")).toInt(), 1);
    const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
    EXPECT_EQ(widths.value(QStringLiteral("0")).toInt(), 12 * 256);
    EXPECT_EQ(widths.value(QStringLiteral("2")).toInt(), 40 * 256);

    const QJsonArray parsed = readWith(perl(ParseExcelDump, {file}), &error);
    ASSERT_EQ(parsed.size(), 1) << error.toStdString();
    EXPECT_EQ(parsed.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("sheet1"));
    expectRows(cellsOf(parsed.at(0).toObject()), rows, "ParseExcel");

    const auto back = bridge.open(file, &error);
    ASSERT_TRUE(back) << error.toStdString();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            ASSERT_EQ(back->cellText(0, r, c), rows[size_t(r)].at(c)) << r << "," << c;
        }
}

TEST_F(WorkbookTest, OurXlsxOpensInXlrdOpenpyxlAndOurReader)
{
    const auto rows = sampleRows();
    const QString file = path(QStringLiteral("导出.xlsx"));
    auto out = bridge.create(BookFormat::Xlsx);
    writeRows(*out, rows);
    QString error;
    ASSERT_TRUE(out->save(file, &error)) << error.toStdString();
    EXPECT_EQ(dir.path(), QFileInfo(file).absolutePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "a temporary file was left";

    const QJsonArray xlrd = readWith(python(XlrdDump, {file}), &error);
    ASSERT_EQ(xlrd.size(), 1) << error.toStdString();
    EXPECT_EQ(xlrd.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("sheet1"));
    expectRows(cellsOf(xlrd.at(0).toObject()), rows, "xlrd");

    const QJsonArray openpyxl = readWith(python(OpenpyxlDump, {file}), &error);
    ASSERT_EQ(openpyxl.size(), 1) << error.toStdString();
    const QJsonObject sheet = openpyxl.at(0).toObject();
    expectRows(cellsOf(sheet), rows, "openpyxl");
    const QJsonObject format = sheet.value(QStringLiteral("format")).toObject();
    EXPECT_EQ(format.value(QStringLiteral("font")).toString(), QStringLiteral("宋体"));
    EXPECT_EQ(format.value(QStringLiteral("size")).toDouble(), 10.0);
    EXPECT_TRUE(format.value(QStringLiteral("wrap")).toBool());
    const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
    EXPECT_NEAR(widths.value(QStringLiteral("A")).toDouble(), 12.7, 0.8);
    EXPECT_NEAR(widths.value(QStringLiteral("C")).toDouble(), 40.7, 0.8);

    const auto back = bridge.open(file, &error);
    ASSERT_TRUE(back) << error.toStdString();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            ASSERT_EQ(back->cellText(0, r, c), rows[size_t(r)].at(c)) << r << "," << c;
        }
}

// Control characters and texts that look like the package's character escapes come back unchanged.
TEST_F(WorkbookTest, XlsxTextsThatLookLikeEscapesSurvive)
{
    const QString file = path(QStringLiteral("escape.xlsx"));
    const std::vector<QStringList> rows = {{QStringLiteral("_x0041_"),
                                            QStringLiteral("a") + QChar(1) + QStringLiteral("b"),
                                            QStringLiteral("_X0042_ & <c>\r\n")}};
    auto out = bridge.create(BookFormat::Xlsx);
    for (int c = 0; c < 3; ++c)
        out->writeText(0, c, rows[0].at(c));
    QString error;
    ASSERT_TRUE(out->save(file, &error)) << error.toStdString();
    const QJsonArray xlrd = readWith(python(XlrdDump, {file}), &error);
    ASSERT_EQ(xlrd.size(), 1) << error.toStdString();
    expectRows(cellsOf(xlrd.at(0).toObject()), rows, "xlrd");
    const auto back = bridge.open(file, &error);
    ASSERT_TRUE(back) << error.toStdString();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(back->cellText(0, 0, c), rows[0].at(c));
}

TEST_F(WorkbookTest, SaveFailuresAreReportedAndLeaveNothingBehind)
{
    const QString notAFolder = path(QStringLiteral("文件"));
    ASSERT_TRUE(writeBytes(notAFolder, "x"));
    for (BookFormat format : {BookFormat::Xls, BookFormat::Xlsx}) {
        auto out = bridge.create(format);
        out->writeText(0, 0, QStringLiteral("姓名"));
        for (const QString &target :
             {notAFolder + QStringLiteral("/导出.xls"), path(QStringLiteral("无此文件夹/导出.xls")), dir.path()}) {
            QString error;
            EXPECT_FALSE(out->save(target, &error)) << target.toStdString();
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("文件")});

    // Beyond the rows an .xls holds: refused with advice instead of a file that loses people.
    auto xls = bridge.create(BookFormat::Xls);
    xls->writeText(65536, 0, QStringLiteral("多一行"));
    QString error;
    EXPECT_FALSE(xls->save(path(QStringLiteral("大.xls")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("xlsx"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("大.xls"))));
}

TEST(WorkbookFormat, ByExtension)
{
    EXPECT_EQ(bookFormatOfPath(QStringLiteral("/a/b.XLS")), BookFormat::Xls);
    EXPECT_EQ(bookFormatOfPath(QStringLiteral("/a.b/c.xlsx")), BookFormat::Xlsx);
    EXPECT_EQ(bookFormatOfPath(QStringLiteral("/a/b.csv")), std::nullopt);
    EXPECT_EQ(bookFormatOfPath(QStringLiteral("/a.xls/b")), std::nullopt);
}

} // namespace
