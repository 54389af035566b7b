// .xls files written as BIFF8 records of our own inside an OLE2 compound file made by libgsf. Only what a text
// list needs is written:
//   globals: BOF, CODEPAGE (UTF-16), WINDOW1, four FONT records (all "宋体" 10), the fifteen style XFs and the
//            default cell XF every workbook carries, one cell XF with wrapping, STYLE "Normal", BOUNDSHEET
//            "sheet1", SST (continued in CONTINUE records), EXTSST, EOF;
//   sheet:   BOF, COLINFO per sized column, DIMENSIONS, LABELSST cells in row order, WINDOW2, EOF.
// Strings are stored uncompressed (UTF-16). The whole file is built in memory and written by QSaveFile.
#include "excel/WorkbookFormats.h"

#include <QHash>
#include <QSaveFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace yw::excel
{

namespace
{

constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;
constexpr int MaxRecordData = 8224;
constexpr quint16 DefaultCellXf = 15;
constexpr quint16 TextXf = 16;

class Bytes
{
public:
    QByteArray data;
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void utf16(const QString &text) { data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }
};

class Stream : public Bytes
{
public:
    void record(int type, const QByteArray &body)
    {
        u16(type);
        u16(int(body.size()));
        data.append(body);
    }
};

QByteArray bof(int kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0x00000041);
    b.u32(0x00000006);
    return b.data;
}

QByteArray font()
{
    const QString name = QStringLiteral("宋体");
    Bytes b;
    b.u16(200);    // height in twentieths of a point: 10 pt
    b.u16(0);      // no italic, strike-out, outline
    b.u16(0x7FFF); // the window text colour
    b.u16(400);    // normal weight
    b.u16(0);      // no super- or subscript
    b.u8(0);       // no underline
    b.u8(0);       // family
    b.u8(0x86);    // character set GB2312
    b.u8(0);
    b.u8(int(name.size()));
    b.u8(1); // UTF-16
    b.utf16(name);
    return b.data;
}

// A style XF (parent none) or a cell XF (parent the Normal style); alignment bits 0-2 horizontal, 3 wrap, 4-6
// vertical (2 bottom); the used-attribute bits say which groups a cell XF sets itself.
QByteArray xf(bool style, int alignment, int usedAttributes)
{
    Bytes b;
    b.u16(0); // font 0
    b.u16(0); // number format "General"
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(alignment);
    b.u8(0);
    b.u8(0);
    b.u8(usedAttributes);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0); // pattern colours: automatic
    return b.data;
}

class XlsBook : public OutputBook
{
public:
    BookFormat format() const override { return BookFormat::Xls; }
    int maxRows() const override { return XlsMaxRows; }
    int maxColumns() const override { return XlsMaxColumns; }

    void setColumnWidth(int column, double characters) override
    {
        if (column < 0 || column >= XlsMaxColumns)
            return;
        m_widths[column] = int(std::clamp(characters, 0.0, 255.0) * 256);
    }

    void writeText(int row, int column, const QString &text) override
    {
        if (row < 0 || column < 0 || row >= XlsMaxRows || column >= XlsMaxColumns) {
            m_outOfRange = true;
            return;
        }
        int index = -1;
        if (!text.isEmpty()) {
            const QString cell = cellLimited(text);
            auto it = m_stringIndex.constFind(cell);
            if (it == m_stringIndex.cend()) {
                it = m_stringIndex.insert(cell, int(m_strings.size()));
                m_strings.push_back(cell);
            }
            index = it.value();
            ++m_stringUses;
        }
        m_cells.push_back({row, column, index});
    }

    bool save(const QString &path, QString *error) override
    {
        if (m_outOfRange) {
            if (error)
                *error = QStringLiteral("EXCEL(*.xls)文件最多容纳%1行、%2列，请改存为EXCEL 2007(*.xlsx)文件。")
                             .arg(XlsMaxRows)
                             .arg(XlsMaxColumns);
            return false;
        }
        const QByteArray file = compoundFile(workbookStream());
        if (file.isEmpty()) {
            if (error)
                *error = writeFailedReason(path, QString());
            return false;
        }
        QSaveFile out(path);
        out.setDirectWriteFallback(true);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit()) {
            if (error)
                *error = writeFailedReason(path, out.errorString());
            return false;
        }
        return true;
    }

private:
    struct Cell {
        int row;
        int column;
        int string; // -1 for an empty text, which leaves the cell empty
    };

    QByteArray workbookStream()
    {
        Stream s;
        s.record(0x0809, bof(0x0005));
        s.record(0x0042, QByteArray::fromHex("b004")); // CODEPAGE 1200: UTF-16
        s.record(0x003D, QByteArray::fromHex("000000005c35ed303800000000000100"
                                             "5802"));
        for (int i = 0; i < 4; ++i)
            s.record(0x0031, font());
        s.record(0x00E0, xf(true, 0x20, 0x00));
        for (int i = 1; i < 15; ++i)
            s.record(0x00E0, xf(true, 0x20, 0xF4));
        s.record(0x00E0, xf(false, 0x20, 0x00));           // DefaultCellXf
        s.record(0x00E0, xf(false, 0x28, 0x10));           // TextXf: wrapping
        s.record(0x0293, QByteArray::fromHex("008000ff")); // STYLE: the built-in "Normal" on XF 0
        const qsizetype sheetOffsetAt = s.data.size() + 4;
        {
            Bytes b;
            b.u32(0); // patched below
            b.u8(0);  // visible
            b.u8(0);  // worksheet
            const QString name = QStringLiteral("sheet1");
            b.u8(int(name.size()));
            b.u8(0); // compressed Latin-1
            b.data.append(name.toLatin1());
            s.record(0x0085, b.data);
        }
        writeStrings(s);
        s.record(0x000A, {});

        const quint32 sheetOffset = quint32(s.data.size());
        for (int i = 0; i < 4; ++i)
            s.data[sheetOffsetAt + i] = char((sheetOffset >> (8 * i)) & 0xFF);
        writeSheet(s);
        // Short streams would go into the compound file's mini stream; some readers want the workbook outside it.
        if (s.data.size() < 4096)
            s.data.append(QByteArray(4096 - s.data.size(), '\0'));
        return s.data;
    }

    // SST with its CONTINUE records, then EXTSST with the place of every eighth string. A string is never split
    // inside its header; when its characters go on in a CONTINUE record, that record starts with the flags byte.
    void writeStrings(Stream &s)
    {
        const int perBucket = std::max(8, int((m_strings.size() + 127) / 128));
        Bytes ext;
        ext.u16(perBucket);
        qsizetype recordStart = s.data.size();
        Bytes body;
        body.u32(quint32(m_stringUses));
        body.u32(quint32(m_strings.size()));
        int recordType = 0x00FC;
        auto flush = [&] {
            s.record(recordType, body.data);
            recordType = 0x003C;
            body.data.clear();
            recordStart = s.data.size();
        };
        for (size_t i = 0; i < m_strings.size(); ++i) {
            const QString &text = m_strings[i];
            if (body.data.size() + 3 + 2 > MaxRecordData)
                flush();
            if (i % size_t(perBucket) == 0) {
                const qsizetype inRecord = 4 + body.data.size();
                ext.u32(quint32(recordStart + inRecord));
                ext.u16(int(inRecord));
                ext.u16(0);
            }
            body.u16(int(text.size()));
            body.u8(1);
            qsizetype done = 0;
            while (done < text.size()) {
                qsizetype room = (MaxRecordData - body.data.size()) / 2;
                if (room <= 0) {
                    flush();
                    body.u8(1); // the rest of the string, uncompressed
                    room = (MaxRecordData - 1) / 2;
                }
                qsizetype n = std::min(room, text.size() - done);
                // Keep a surrogate pair in one record.
                if (n < text.size() - done && n > 1 && text.at(done + n - 1).isHighSurrogate())
                    --n;
                body.utf16(text.mid(done, n));
                done += n;
            }
        }
        flush();
        s.record(0x00FF, ext.data);
    }

    void writeSheet(Stream &s)
    {
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        // A later write to the same cell wins; only the last write of each cell is kept, so that the used range
        // below does not count a cell whose text was cleared again.
        std::vector<Cell> cells;
        cells.reserve(m_cells.size());
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &c = m_cells[i];
            const bool superseded =
                i + 1 < m_cells.size() && m_cells[i + 1].row == c.row && m_cells[i + 1].column == c.column;
            if (!superseded && c.string >= 0)
                cells.push_back(c);
        }
        s.record(0x0809, bof(0x0010));
        for (const auto &[column, width] : m_widths) {
            Bytes b;
            b.u16(column);
            b.u16(column);
            b.u16(width);
            b.u16(DefaultCellXf);
            b.u16(0);
            b.u16(0);
            s.record(0x007D, b.data);
        }
        int rows = 0, columns = 0;
        for (const Cell &c : cells) {
            rows = std::max(rows, c.row + 1);
            columns = std::max(columns, c.column + 1);
        }
        Bytes dimensions;
        dimensions.u32(0);
        dimensions.u32(quint32(rows));
        dimensions.u16(0);
        dimensions.u16(columns);
        dimensions.u16(0);
        s.record(0x0200, dimensions.data);
        for (const Cell &c : cells) {
            Bytes b;
            b.u16(c.row);
            b.u16(c.column);
            b.u16(TextXf);
            b.u32(quint32(c.string));
            s.record(0x00FD, b.data); // LABELSST
        }
        s.record(0x023E, QByteArray::fromHex("b60600000000400000000000000000000000"));
        s.record(0x000A, {});
    }

    static QByteArray compoundFile(const QByteArray &workbook)
    {
        initGsf();
        GsfOutput *memory = gsf_output_memory_new();
        GsfOutfile *ole = gsf_outfile_msole_new(memory);
        QByteArray file;
        if (ole) {
            GsfOutput *stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
            const bool written = stream &&
                                 gsf_output_write(stream, size_t(workbook.size()),
                                                  reinterpret_cast<const guint8 *>(workbook.constData())) &&
                                 gsf_output_close(stream);
            if (stream)
                g_object_unref(stream);
            if (gsf_output_close(GSF_OUTPUT(ole)) && written) {
                const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
                file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory)));
            }
            g_object_unref(ole);
        }
        if (!gsf_output_is_closed(memory))
            gsf_output_close(memory);
        g_object_unref(memory);
        return file;
    }

    std::vector<Cell> m_cells;
    std::vector<QString> m_strings;
    QHash<QString, int> m_stringIndex;
    qint64 m_stringUses = 0;
    std::map<int, int> m_widths;
    bool m_outOfRange = false;
};

} // namespace

void initGsf()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });
}

std::unique_ptr<OutputBook> createXls()
{
    return std::make_unique<XlsBook>();
}

} // namespace yw::excel
