// .xls files (BIFF8, Excel 97 to 2003) read record by record: libgsf opens the compound file and hands over the
// workbook stream, and everything inside it is read here with bounds checks on every field. The globals give the
// sheets, the shared strings (SST, continued over CONTINUE records), the cells' number formats and the date system;
// each sheet's records give its cells, which are kept as they are stored and turned into text when read. A number
// is shown through its cell's format (a date as the program's date text), a logical value as "真" or "假", an error
// as empty text and a formula as its stored result.
//
// A file of an older Excel (BIFF5 and before) and an encrypted file are refused, each with its own reason. The
// workbook stream counts against the reading's budget of bytes before it is read, every cell that holds something
// and every shared string against its budget of cells, and the cancel flag is looked at every few thousand records.
#include "excel/CellText.h"
#include "excel/WorkbookFormats.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace yw::excel
{

namespace
{

quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint32(column);
}

// The workbook stream of the compound file; empty when there is none or it is over the budget (which then says so).
QByteArray workbookStream(const QString &path, ReadBudget &budget)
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
            if (size > 0 && budget.takeBytes(qint64(size))) {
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

QString charactersAt(const char *p, qsizetype n, bool wide)
{
    if (!wide)
        return QString::fromLatin1(p, n);
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(char16_t(quint8(p[2 * i]) | (quint8(p[2 * i + 1]) << 8)));
    return text;
}

// A bounds-checked walk over the records of a BIFF8 stream. A field beyond the record's end reads as 0.
class Records
{
public:
    explicit Records(const QByteArray &data, qsizetype at = 0) : m_data(data), m_next(at) {}
    bool next()
    {
        if (m_next < 0 || m_next + 4 > m_data.size())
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
    int u8(int offset) const { return offset >= 0 && offset < size ? quint8(m_data.at(m_body + offset)) : 0; }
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
    // A string with a 16-bit character count at the offset, then its option byte (compressed Latin-1 or UTF-16).
    QString string(int offset) const { return stringAt(offset, u16(offset), offset + 3, u8(offset + 2) & 1); }
    // A string with an 8-bit character count (sheet names).
    QString shortString(int offset) const { return stringAt(offset, u8(offset), offset + 2, u8(offset + 1) & 1); }
    QByteArray body() const { return m_data.mid(m_body, size); }

    int type = 0;
    int size = 0;

private:
    int u16At(qsizetype at) const { return quint8(m_data.at(at)) | (quint8(m_data.at(at + 1)) << 8); }
    QString stringAt(int offset, int count, int at, bool wide) const
    {
        if (offset < 0 || at > size)
            return {};
        const int available = (size - at) / (wide ? 2 : 1);
        return charactersAt(m_data.constData() + m_body + at, std::min(count, available), wide);
    }

    const QByteArray &m_data;
    qsizetype m_next;
    qsizetype m_body = 0;
};

// The shared string table: the SST record and the CONTINUE records after it, read as one sequence of bytes except
// where a string's characters go on in the next record, which then starts with a new option byte (the characters
// may change between one and two bytes there).
class Continued
{
public:
    explicit Continued(const std::vector<QByteArray> &parts) : m_parts(parts) {}

    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    int byte()
    {
        settle();
        if (m_part >= m_parts.size())
            return -1;
        return quint8(m_parts[m_part].at(m_at++));
    }
    quint32 number(int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint32(std::max(0, byte())) << (8 * i);
        return value;
    }
    void skip(quint64 n)
    {
        while (n > 0 && !atEnd()) {
            const quint64 step = std::min<quint64>(n, quint64(m_parts[m_part].size() - m_at));
            m_at += qsizetype(step);
            n -= step;
        }
    }
    QString characters(int count, bool wide)
    {
        QString text;
        text.reserve(std::min(count, 4096));
        while (text.size() < count && m_part < m_parts.size()) {
            const QByteArray &part = m_parts[m_part];
            if (m_at >= part.size()) {
                // The characters go on in the next record, behind a new option byte.
                if (++m_part >= m_parts.size())
                    break;
                m_at = 0;
                if (!m_parts[m_part].isEmpty())
                    wide = quint8(m_parts[m_part].at(m_at++)) & 1;
                continue;
            }
            const qsizetype room = (part.size() - m_at) / (wide ? 2 : 1);
            if (room == 0) {
                m_at = part.size(); // half a character at the end of a record: the file is damaged there
                continue;
            }
            const qsizetype n = std::min<qsizetype>(room, count - text.size());
            text += charactersAt(part.constData() + m_at, n, wide);
            m_at += n * (wide ? 2 : 1);
        }
        return text;
    }

private:
    void settle()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }

    const std::vector<QByteArray> &m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

QStringList sharedStrings(const std::vector<QByteArray> &parts, ReadBudget &budget)
{
    QStringList strings;
    if (parts.empty())
        return strings;
    Continued in(parts);
    in.number(4); // total uses
    const quint32 unique = in.number(4);
    strings.reserve(qsizetype(std::min<quint32>(unique, 1u << 16)));
    for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
        if (!budget.takeString() || (i % 4096 == 0 && !budget.goOn()))
            break;
        const int count = int(in.number(2));
        const int options = in.byte();
        if (options < 0)
            break;
        const quint32 runs = options & 0x08 ? in.number(2) : 0;
        const quint32 extra = options & 0x04 ? in.number(4) : 0;
        strings.append(in.characters(count, options & 0x01));
        in.skip(quint64(runs) * 4 + extra);
    }
    return strings;
}

// A cell as stored: a number under its format, a shared string, or a text of its own (a label, a formula's text
// or logical result, a logical value; empty for an error).
struct Cell {
    enum Kind : quint8 { Number, Shared, Own };
    double number = 0;
    quint32 index = 0; // the shared string, or the sheet's own text
    quint16 xf = 0;
    Kind kind = Own;
};

struct Sheet {
    QString name;
    int rows = 0;
    int columns = 0;
    QHash<quint64, Cell> cells;
    QStringList texts;
};

struct Book {
    std::vector<Sheet> sheets;
    QStringList shared;
    std::vector<int> xfFormats;
    QHash<int, NumberKind> formats;
    bool date1904 = false;
    bool encrypted = false;
    bool older = false; // Excel 95 or before: not read

    NumberKind kindOfXf(int xf) const
    {
        if (xf < 0 || xf >= int(xfFormats.size()))
            return NumberKind::Plain;
        const int format = xfFormats[size_t(xf)];
        return formats.contains(format) ? formats.value(format) : kindOfBuiltinFormat(format);
    }
};

// The rows and columns a BIFF8 sheet holds.
constexpr int XlsRows = 65536;
constexpr int XlsColumns = 256;

double rkNumber(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

// The cells of the sheet whose BOF is at the offset, until its EOF, the end of the stream or the end of the budget.
void readSheet(const QByteArray &data, quint32 offset, Sheet &sheet, ReadBudget &budget)
{
    auto put = [&sheet, &budget](int row, int column, Cell cell) {
        if (row < 0 || row >= XlsRows || column < 0 || column >= XlsColumns)
            return;
        const qsizetype before = sheet.cells.size();
        sheet.cells.insert(cellKey(row, column), cell);
        if (sheet.cells.size() > before && !budget.takeCell())
            return;
        sheet.rows = std::max(sheet.rows, row + 1);
        sheet.columns = std::max(sheet.columns, column + 1);
    };
    auto own = [&sheet](const QString &text) {
        Cell cell;
        cell.index = quint32(sheet.texts.size());
        sheet.texts.append(text);
        return cell;
    };
    auto number = [](double value, int xf) {
        Cell cell;
        cell.kind = Cell::Number;
        cell.number = value;
        cell.xf = quint16(xf);
        return cell;
    };
    Records r(data, qsizetype(offset));
    int depth = 0;
    int pendingRow = -1, pendingColumn = -1;
    for (int records = 0; !budget.failed() && r.next(); ++records) {
        if (records % 4096 == 4095 && !budget.goOn())
            break;
        if (r.type == 0x0809) {
            ++depth;
            continue;
        }
        if (r.type == 0x000A) {
            if (--depth <= 0)
                break;
            continue;
        }
        if (depth != 1)
            continue; // inside an embedded chart
        const int row = r.u16(0), column = r.u16(2), xf = r.u16(4);
        if (r.type != 0x0207)
            pendingRow = -1;
        switch (r.type) {
        case 0x0200: // DIMENSIONS: first row, one past the last row, first column, one past the last column
            sheet.rows = std::max(sheet.rows, int(std::min<quint32>(r.u32(4), XlsRows)));
            sheet.columns = std::max(sheet.columns, std::min(r.u16(10), XlsColumns));
            break;
        case 0x0203: // NUMBER
            put(row, column, number(r.f64(6), xf));
            break;
        case 0x027E: // RK
            put(row, column, number(rkNumber(r.u32(6)), xf));
            break;
        case 0x00BD: // MULRK: row, first column, a format and an RK number per cell, last column
            for (int i = 0; 4 + 6 * i + 6 <= r.size - 2; ++i)
                put(row, column + i, number(rkNumber(r.u32(6 + 6 * i)), r.u16(4 + 6 * i)));
            break;
        case 0x00FD: { // LABELSST
            Cell cell;
            cell.kind = Cell::Shared;
            cell.index = r.u32(6);
            put(row, column, cell);
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            put(row, column, own(r.string(6)));
            break;
        case 0x0205: // BOOLERR: the value, then 1 for an error
            put(row, column, own(r.u8(7) ? QString() : logicalCellText(r.u8(6) != 0)));
            break;
        case 0x0006: // FORMULA: a number, or, with 0xFFFF in bytes 12..13, the kind of another result in byte 6
            if (r.u16(12) != 0xFFFF) {
                put(row, column, number(r.f64(6), xf));
            } else if (r.u8(6) == 0) { // a text, in the STRING record that follows
                pendingRow = row;
                pendingColumn = column;
            } else {
                put(row, column, own(r.u8(6) == 1 ? logicalCellText(r.u8(8) != 0) : QString()));
            }
            break;
        case 0x0207: // STRING
            if (pendingRow >= 0)
                put(pendingRow, pendingColumn, own(r.string(0)));
            pendingRow = -1;
            break;
        default:
            break;
        }
    }
}

// The whole workbook; none for a stream that is not BIFF8 or a reading that ran out of budget.
std::optional<Book> readBook(const QByteArray &data, ReadBudget &budget)
{
    Records globals(data);
    if (!globals.next())
        return std::nullopt;
    Book book;
    // BOF records: 0x0809 with the version 0x0600 for BIFF8; BIFF5 has version 0x0500, BIFF2 to 4 other types.
    if (globals.type == 0x0809 && globals.u16(0) != 0x0600) {
        book.older = globals.u16(0) < 0x0600;
        return book.older ? std::optional<Book>(std::move(book)) : std::nullopt;
    }
    if (globals.type == 0x0009 || globals.type == 0x0209 || globals.type == 0x0409) {
        book.older = true;
        return book;
    }
    if (globals.type != 0x0809)
        return std::nullopt;
    std::vector<quint32> offsets;
    std::vector<QByteArray> sst;
    bool inSst = false;
    for (int records = 0; globals.next() && globals.type != 0x000A; ++records) {
        if (records % 4096 == 4095 && !budget.goOn())
            return std::nullopt;
        if (globals.type == 0x003C && inSst) { // CONTINUE of the SST
            sst.push_back(globals.body());
            continue;
        }
        inSst = false;
        switch (globals.type) {
        case 0x002F: // FILEPASS
            book.encrypted = true;
            return book;
        case 0x0085: // BOUNDSHEET: offset, visibility, kind (0 for a worksheet), name
            if (!budget.takeSheet())
                return std::nullopt;
            if (globals.u8(5) == 0) {
                offsets.push_back(globals.u32(0));
                Sheet sheet;
                sheet.name = globals.shortString(6);
                book.sheets.push_back(std::move(sheet));
            }
            break;
        case 0x00FC: // SST
            if (sst.empty()) {
                sst.push_back(globals.body());
                inSst = true;
            }
            break;
        case 0x00E0: // XF
            book.xfFormats.push_back(globals.u16(2));
            break;
        case 0x041E: // FORMAT
            book.formats.insert(globals.u16(0), kindOfFormatCode(globals.string(2)));
            break;
        case 0x0022: // DATEMODE
            book.date1904 = globals.u16(0) == 1;
            break;
        default:
            break;
        }
    }
    book.shared = sharedStrings(sst, budget);
    for (size_t i = 0; i < offsets.size() && !budget.failed(); ++i)
        readSheet(data, offsets[i], book.sheets[i], budget);
    if (budget.failed())
        return std::nullopt;
    return book;
}

class XlsBook : public InputBook
{
public:
    explicit XlsBook(Book book) : m_book(std::move(book)) {}

    int sheetCount() const override { return int(m_book.sheets.size()); }
    QString sheetName(int sheet) const override { return valid(sheet) ? m_book.sheets[size_t(sheet)].name : QString(); }
    int rowCount(int sheet) const override { return valid(sheet) ? m_book.sheets[size_t(sheet)].rows : 0; }
    int columnCount(int sheet) const override { return valid(sheet) ? m_book.sheets[size_t(sheet)].columns : 0; }

    QString cellText(int sheet, int row, int column) const override
    {
        if (!valid(sheet) || row < 0 || column < 0 || row >= XlsRows || column >= XlsColumns)
            return {};
        const Sheet &s = m_book.sheets[size_t(sheet)];
        const auto it = s.cells.constFind(cellKey(row, column));
        if (it == s.cells.cend())
            return {};
        const Cell &cell = it.value();
        switch (cell.kind) {
        case Cell::Number:
            return numberCellText(cell.number, m_book.kindOfXf(cell.xf), m_book.date1904);
        case Cell::Shared:
            return cell.index < quint32(m_book.shared.size()) ? m_book.shared.at(qsizetype(cell.index)) : QString();
        case Cell::Own:
            break;
        }
        return cell.index < quint32(s.texts.size()) ? s.texts.at(qsizetype(cell.index)) : QString();
    }

private:
    bool valid(int sheet) const { return sheet >= 0 && sheet < sheetCount(); }

    Book m_book;
};

} // namespace

std::unique_ptr<InputBook> openXls(const QString &path, ReadBudget &budget)
{
    const QByteArray stream = workbookStream(path, budget);
    if (budget.failed())
        return nullptr;
    std::optional<Book> book = readBook(stream, budget);
    if (budget.failed())
        return nullptr;
    const QString reason =
        !book             ? unreadableReason()
        : book->older     ? QStringLiteral("这是Excel 95或更早版本的文件，请先在Excel中另存为“Excel 97-2003 工作簿(*.xls)”"
                                               "或“Excel 工作簿(*.xlsx)”，再导入。")
        : book->encrypted ? QStringLiteral("文件设有密码保护，请先在Excel中取消密码再导入。")
                          : QString();
    if (!reason.isEmpty()) {
        budget.fail(reason);
        return nullptr;
    }
    return std::make_unique<XlsBook>(std::move(*book));
}

} // namespace yw::excel
