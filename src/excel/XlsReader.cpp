// .xls files read with FreeXL. FreeXL parses the whole file when it is opened and keeps every cell, so reading a
// cell afterwards is a lookup; it tells dates and times apart by the cells' formats and hands them over as ISO
// texts, which are turned into the program's date texts here.
//
// FreeXL reads a logical or error cell as the number it stores and leaves formula cells empty. Those cells are
// read here from the BIFF8 records themselves (BOOLERR, and FORMULA with the STRING record that follows a text
// result), so a logical value reads "真" or "假", an error reads empty and a formula reads as its stored result.
#include "excel/CellText.h"
#include "excel/WorkbookFormats.h"

#include "common/DateText.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <QHash>

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <cstring>
#include <vector>

namespace yw::excel
{

namespace
{

using CellTexts = QHash<quint64, QString>;

quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint32(column);
}

// The workbook stream of the compound file; empty when there is none.
QByteArray workbookStream(const QString &path)
{
    initGsf();
    QByteArray data;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!input)
        return data;
    if (GsfInfile *ole = gsf_infile_msole_new(input, nullptr)) {
        GsfInput *stream = gsf_infile_child_by_name(ole, "Workbook");
        if (!stream)
            stream = gsf_infile_child_by_name(ole, "Book");
        if (stream) {
            const gsf_off_t size = gsf_input_size(stream);
            if (size > 0 && size < (gsf_off_t(1) << 30)) {
                data.resize(qsizetype(size));
                if (!gsf_input_read(stream, size_t(size), reinterpret_cast<guint8 *>(data.data())))
                    data.clear();
            }
            g_object_unref(stream);
        }
        g_object_unref(ole);
    }
    g_object_unref(input);
    return data;
}

// A bounds-checked walk over the records of a BIFF8 stream.
class Records
{
public:
    explicit Records(const QByteArray &data, qsizetype at = 0) : m_data(data), m_next(at) {}
    bool next()
    {
        if (m_next + 4 > m_data.size())
            return false;
        type = u16At(m_next);
        const int length = u16At(m_next + 2);
        if (m_next + 4 + length > m_data.size())
            return false;
        m_body = m_next + 4;
        size = length;
        m_next = m_body + length;
        return true;
    }
    int u8(int offset) const { return offset < size ? quint8(m_data.at(m_body + offset)) : 0; }
    int u16(int offset) const { return u8(offset) | (u8(offset + 1) << 8); }
    quint32 u32(int offset) const { return quint32(u16(offset)) | (quint32(u16(offset + 2)) << 16); }
    double f64(int offset) const
    {
        quint64 bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | quint64(u8(offset + i));
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // An unicode string with a 16-bit character count at the offset (compressed Latin-1 or UTF-16).
    QString string(int offset) const
    {
        const int count = u16(offset);
        const bool wide = u8(offset + 2) & 1;
        const int at = offset + 3;
        const int available = std::max(0, size - at) / (wide ? 2 : 1);
        const int n = std::min(count, available);
        const char *p = m_data.constData() + m_body + at;
        if (!wide)
            return QString::fromLatin1(p, n);
        QString text(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            text[i] = QChar(char16_t(quint8(p[2 * qsizetype(i)]) | (quint8(p[2 * qsizetype(i) + 1]) << 8)));
        return text;
    }

    int type = 0;
    int size = 0;

private:
    int u16At(qsizetype at) const { return quint8(m_data.at(at)) | (quint8(m_data.at(at + 1)) << 8); }

    const QByteArray &m_data;
    qsizetype m_next;
    qsizetype m_body = 0;
};

// For every sheet, the texts of its logical, error and formula cells.
std::vector<CellTexts> recordCells(const QString &path)
{
    const QByteArray data = workbookStream(path);
    std::vector<CellTexts> sheets;
    Records globals(data);
    if (!globals.next() || globals.type != 0x0809 || globals.u16(0) != 0x0600)
        return sheets; // not BIFF8
    std::vector<quint32> offsets;
    std::vector<int> xfFormats;
    QHash<int, NumberKind> formats;
    bool date1904 = false;
    while (globals.next() && globals.type != 0x000A) {
        switch (globals.type) {
        case 0x0085: // BOUNDSHEET
            offsets.push_back(globals.u32(0));
            break;
        case 0x00E0: // XF
            xfFormats.push_back(globals.u16(2));
            break;
        case 0x041E: // FORMAT
            formats.insert(globals.u16(0), kindOfFormatCode(globals.string(2)));
            break;
        case 0x0022: // DATEMODE
            date1904 = globals.u16(0) == 1;
            break;
        default:
            break;
        }
    }
    auto kindOfXf = [&](int xf) {
        if (xf < 0 || xf >= int(xfFormats.size()))
            return NumberKind::Plain;
        const int format = xfFormats[size_t(xf)];
        return formats.contains(format) ? formats.value(format) : kindOfBuiltinFormat(format);
    };
    for (const quint32 offset : offsets) {
        CellTexts cells;
        Records r(data, qsizetype(offset));
        int depth = 0;
        quint64 pendingString = 0;
        bool awaitingString = false;
        while (r.next()) {
            if (r.type == 0x0809) {
                ++depth;
            } else if (r.type == 0x000A) {
                if (--depth <= 0)
                    break;
            } else if (depth != 1) {
                continue;                  // inside an embedded chart
            } else if (r.type == 0x0205) { // BOOLERR
                cells.insert(cellKey(r.u16(0), r.u16(2)), r.u8(7) ? QString() : logicalCellText(r.u8(6) != 0));
            } else if (r.type == 0x0006) { // FORMULA
                const quint64 key = cellKey(r.u16(0), r.u16(2));
                awaitingString = false;
                if (r.u16(12) != 0xFFFF) {
                    cells.insert(key, numberCellText(r.f64(6), kindOfXf(r.u16(4)), date1904));
                } else if (r.u8(6) == 0) {
                    awaitingString = true;
                    pendingString = key;
                } else {
                    cells.insert(key, r.u8(6) == 1 ? logicalCellText(r.u8(8) != 0) : QString());
                }
            } else if (r.type == 0x0207 && awaitingString) { // STRING: the text result of the formula before
                cells.insert(pendingString, r.string(0));
                awaitingString = false;
            }
        }
        sheets.push_back(std::move(cells));
    }
    return sheets;
}

struct SheetInfo {
    QString name;
    int rows = 0;
    int columns = 0;
    CellTexts recordCells;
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
        if (row < 0 || column < 0 || row >= rowCount(sheet) || column >= columnCount(sheet))
            return {};
        const CellTexts &own = m_sheets[size_t(sheet)].recordCells;
        if (const auto it = own.constFind(cellKey(row, column)); it != own.cend())
            return it.value();
        if (!select(sheet))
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
    std::vector<CellTexts> ownCells = recordCells(path);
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
        if (i < ownCells.size()) {
            info.recordCells = std::move(ownCells[i]);
            for (auto it = info.recordCells.cbegin(); it != info.recordCells.cend(); ++it) {
                info.rows = std::max(info.rows, int(it.key() >> 16) + 1);
                info.columns = std::max(info.columns, int(it.key() & 0xFFFF) + 1);
            }
        }
        sheets.push_back(std::move(info));
    }
    return std::make_unique<XlsBook>(handle, std::move(sheets));
}

} // namespace yw::excel
