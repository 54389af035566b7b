// .xls files read with FreeXL. FreeXL parses the whole file when it is opened and keeps every cell, so reading a
// cell afterwards is a lookup; it tells dates and times apart by the cells' formats and hands them over as ISO
// texts, which are turned into the program's date texts here.
#include "excel/CellText.h"
#include "excel/WorkbookFormats.h"

#include "common/DateText.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <freexl.h>

#include <vector>

namespace yw::excel
{

namespace
{

struct SheetInfo {
    QString name;
    int rows = 0;
    int columns = 0;
};

class XlsBook : public InputBook
{
public:
    XlsBook(const void *handle, std::vector<SheetInfo> sheets) : m_handle(handle), m_sheets(std::move(sheets)) {}
    ~XlsBook() override { freexl_close(m_handle); }
    XlsBook(const XlsBook &) = delete;
    XlsBook &operator=(const XlsBook &) = delete;

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].name : QString(); }
    int rowCount(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].rows : 0; }
    int columnCount(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].columns : 0; }

    QString cellText(int sheet, int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount(sheet) || column >= columnCount(sheet) || !select(sheet))
            return {};
        FreeXL_CellValue value;
        if (freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &value) != FREEXL_OK)
            return {};
        switch (value.type) {
        case FREEXL_CELL_INT:
            return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(value.value.text_value);
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            return text::dateText(
                QDate::fromString(QString::fromLatin1(value.value.text_value).left(10), QStringLiteral("yyyy-MM-dd")));
        case FREEXL_CELL_TIME: {
            const QTime time =
                QTime::fromString(QString::fromLatin1(value.value.text_value), QStringLiteral("HH:mm:ss"));
            if (!time.isValid())
                return {};
            return time.toString(time.second() ? QStringLiteral("H:mm:ss") : QStringLiteral("H:mm"));
        }
        default:
            // Empty cells, and formulas, whose stored results FreeXL does not hand over.
            return {};
        }
    }

private:
    bool valid(int sheet) const { return sheet >= 0 && sheet < sheetCount(); }
    bool select(int sheet) const
    {
        if (!valid(sheet))
            return false;
        if (m_active != sheet &&
            freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK)
            return false;
        m_active = sheet;
        return true;
    }

    const void *m_handle;
    std::vector<SheetInfo> m_sheets;
    mutable int m_active = -1;
};

} // namespace

std::unique_ptr<InputBook> openXls(const QString &path, QString *error)
{
    auto refuse = [&](const QString &reason) -> std::unique_ptr<InputBook> {
        if (error)
            *error = reason;
        return nullptr;
    };
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return refuse(unreadableReason());
    }
    unsigned password = 0, sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        return refuse(QStringLiteral("文件设有密码保护，请先在Excel中取消密码再导入。"));
    }
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    std::vector<SheetInfo> sheets;
    for (unsigned i = 0; i < sheetCount && i <= 0xFFFF; ++i) {
        SheetInfo info;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            info.name = QString::fromUtf8(name);
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) == FREEXL_OK &&
            freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
            info.rows = int(std::min(rows, 1u << 24));
            info.columns = columns;
        }
        sheets.push_back(info);
    }
    return std::make_unique<XlsBook>(handle, std::move(sheets));
}

} // namespace yw::excel
