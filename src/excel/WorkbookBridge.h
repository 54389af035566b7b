#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace yw
{

enum class BookFormat {
    Xls,  // the binary format of Excel 97 to 2003
    Xlsx, // Office Open XML, Excel 2007 and later
};

// A workbook opened for reading. Rows and columns count from 0; a cell outside the used range reads as empty.
class InputBook
{
public:
    virtual ~InputBook() = default;
    virtual int sheetCount() const = 0;
    virtual QString sheetName(int sheet) const = 0;
    // The used range: one past the last row and column that hold a cell.
    virtual int rowCount(int sheet) const = 0;
    virtual int columnCount(int sheet) const = 0;
    // The cell as the spreadsheet shows it (see CellText.h): text as typed, numbers, dates and logical values as
    // their texts, an empty, error or formula cell without a stored result as empty text.
    virtual QString cellText(int sheet, int row, int column) const = 0;
};

// Bounds on what reading one workbook may take, far above any contact list, so that a hostile or mistaken file
// (a few kilobytes can unpack to gigabytes) is refused with a reason naming the bound before it can exhaust memory
// or time.
struct ReadLimits {
    static constexpr qint64 StandardBytes = 100ll << 20;
    static constexpr qint64 StandardCells = 2000000;
    // Workbook data read: the unpacked parts of an .xlsx, the workbook stream of an .xls.
    qint64 bytes = StandardBytes;
    // Cells over all sheets (every cell an .xlsx lists, an empty one too; every cell of an .xls that holds
    // something); the entries of the shared string table count alike, apart. The elements of the .xlsx parts may
    // number four times as many.
    qint64 cells = StandardCells;
};

struct ReadOptions {
    // Set from another thread to stop the reading soon; the open then gives no book.
    const std::atomic<bool> *cancel = nullptr;
    ReadLimits limits = {};
};

// A new workbook with one sheet "sheet1", built in memory and written out by save(). Every written cell is a text
// cell in one format: the default font "宋体" 10 with text wrapping.
class OutputBook
{
public:
    virtual ~OutputBook() = default;
    virtual BookFormat format() const = 0;
    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;
    // Width in characters of the default font.
    virtual void setColumnWidth(int column, double characters) = 0;
    // An empty text leaves the cell empty (and clears an earlier text there). A cell outside the format's limits
    // makes save() fail; a text longer than a cell holds (32,767 characters) is cut there.
    virtual void writeText(int row, int column, const QString &text) = 0;
    // Writes the whole file at once. The file appears complete or not at all: an existing file is replaced only
    // when the new one has been written. On failure the reason, in the user's words, goes into error.
    virtual bool save(const QString &path, QString *error = nullptr) = 0;
};

// The program's access to workbooks: .xls read and written as BIFF8 records in an OLE2 file opened and made by
// libgsf, .xlsx read with minizip and libxml2 (as a stream: no part is ever held whole) and written with
// libxlsxwriter. Tests may put another in its place.
class WorkbookBridge
{
public:
    virtual ~WorkbookBridge() = default;
    // Opens the file by its content (an OLE2 compound file is read as .xls, a zip package as .xlsx) and reads every
    // sheet. A file that is missing, damaged, of another kind or beyond the limits gives none, with the reason in
    // error (in the user's words); so does a reading cancelled through the options.
    virtual std::unique_ptr<InputBook> open(const QString &path, QString *error = nullptr,
                                            const ReadOptions &options = {}) const;
    virtual std::unique_ptr<OutputBook> create(BookFormat format) const;

    static const WorkbookBridge &standard();
};

// The format the file name's extension names ("xls" or "xlsx" after the last ".", case ignored); none for another.
std::optional<BookFormat> bookFormatOfPath(const QString &path);

} // namespace yw
