#pragma once

// The four library back ends behind WorkbookBridge; only the bridge calls them.
#include "excel/WorkbookBridge.h"

namespace yw::excel
{

class ReadBudget;

std::unique_ptr<InputBook> openXls(const QString &path, ReadBudget &budget);
std::unique_ptr<InputBook> openXlsx(const QString &path, ReadBudget &budget);
std::unique_ptr<OutputBook> createXls();
std::unique_ptr<OutputBook> createXlsx();

// libgsf's types, registered once for both .xls back ends.
void initGsf();

// Most sheets a workbook may list (a spreadsheet program makes a few); a book with more is refused.
inline constexpr int MaxSheets = 4096;

// Longest text a cell of either format holds, in UTF-16 units.
inline constexpr int MaxCellText = 32767;
// The text cut to the cell limit, never between the halves of a surrogate pair.
QString cellLimited(const QString &text);

// Reasons for the user, shared by the back ends.
QString unreadableReason();
QString tooManyBytesReason(qint64 limit);
QString tooManyCellsReason(qint64 limit);
QString tooManyElementsReason(qint64 limit);
QString tooManySheetsReason();
QString cancelledReason();

// What one reading may still take, and the first reason it had to stop: a limit reached, the cancel flag set, or
// damage a back end found. Once failed, it stays failed; the back ends stop at their next check.
class ReadBudget
{
public:
    explicit ReadBudget(const ReadOptions &options) : m_options(options) {}

    // Takes n more bytes of data; false (and failed) past the limit.
    bool takeBytes(qint64 n);
    // One more cell that holds something, or one more entry of a shared string table; false past the limit.
    bool takeCell();
    bool takeString();
    // One more sheet listed; false past MaxSheets.
    bool takeSheet();
    // One more element of an .xlsx part, of any kind; up to ElementsPerCell times the cell limit.
    bool takeElement();
    static constexpr qint64 ElementsPerCell = 4;
    // False (and failed) once the cancel flag is set.
    bool goOn();
    qint64 bytesLeft() const { return m_options.limits.bytes - m_bytes; }

    void fail(const QString &reason);
    bool failed() const { return !m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }

private:
    ReadOptions m_options;
    qint64 m_bytes = 0;
    qint64 m_cells = 0;
    qint64 m_strings = 0;
    qint64 m_elements = 0;
    int m_sheets = 0;
    QString m_failure;
};
QString writeFailedReason(const QString &path, const QString &detail);

} // namespace yw::excel
