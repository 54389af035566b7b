// .xlsx files read with minizip and libxml2's SAX parser. Every part is unpacked in small pieces that go straight
// into the parser, so no part is ever held whole: what the book keeps is the cells that hold something (a number
// with its style, or an index into a table of texts) and the texts themselves as UTF-8. The unpacked bytes, the
// cells and the shared strings are counted against the reading's budget, and the cancel flag is looked at between
// pieces; a reading that runs out of budget or is cancelled stops at once and gives no book.
//
// All sheets are read at opening, after the relationships, the workbook, the shared strings and the number formats.
// Element and attribute names are compared by their local names, since writers differ in the prefixes they choose.
// A document type declaration is refused (no workbook part has one), so no entity can be declared or expanded.
#include "excel/CellText.h"
#include "excel/WorkbookFormats.h"

#include "common/DateText.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QScopeGuard>

#include <libxml/parser.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace yw::excel
{

namespace
{

constexpr int MaxRows = 1 << 20;
constexpr int MaxColumns = 1 << 14;
// Unpacked bytes handed to the parser at a time; the cancel flag is looked at between pieces.
constexpr unsigned PieceSize = 64 << 10;
// The bytes kept of one text: enough for the longest text a cell holds even when every character is written as
// "_xHHHH_"; the rest is dropped as it comes (the text is cut to the cell limit when read anyway).
constexpr qsizetype MaxTextBytes = qsizetype(MaxCellText) * 7;

std::string_view view(const xmlChar *text)
{
    return text ? std::string_view(reinterpret_cast<const char *>(text)) : std::string_view();
}

// The attributes of an element as libxml2 hands them over: five pointers each (local name, prefix, namespace,
// value, end of value).
struct Attributes {
    int count;
    const xmlChar **items;

    std::string_view operator[](std::string_view name) const
    {
        for (int i = 0; i < count; ++i) {
            const xmlChar **a = items + 5 * i;
            if (view(a[0]) == name)
                return {reinterpret_cast<const char *>(a[3]), size_t(a[4] - a[3])};
        }
        return {};
    }
    QString text(std::string_view name) const
    {
        const std::string_view v = (*this)[name];
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
};

// A leading whole number as a spreadsheet attribute holds it; 0 when there is none.
long long integerOf(std::string_view text)
{
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Texts in the package escape characters XML cannot carry as "_xHHHH_".
QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// "AB12" → column 27, row 11; false for anything else or a cell beyond the format's limits.
bool parseReference(std::string_view ref, int &row, int &column)
{
    int c = 0, r = 0;
    size_t p = 0;
    for (; p < ref.size() && ref[p] >= 'A' && ref[p] <= 'Z'; ++p)
        if ((c = c * 26 + (ref[p] - 'A' + 1)) > MaxColumns)
            return false;
    if (p == 0 || c == 0)
        return false;
    for (; p < ref.size() && ref[p] >= '0' && ref[p] <= '9'; ++p)
        if ((r = r * 10 + (ref[p] - '0')) > MaxRows)
            return false;
    if (p != ref.size() || r == 0)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// Texts one after another in one block, found by their index.
class Texts
{
public:
    quint32 add(const QByteArray &text)
    {
        m_data.append(text);
        m_ends.push_back(quint32(m_data.size()));
        return quint32(m_ends.size() - 1);
    }
    size_t size() const { return m_ends.size(); }
    bool isEmpty(quint32 index) const { return index >= m_ends.size() || bytes(index).isEmpty(); }
    QByteArrayView bytes(quint32 index) const
    {
        if (index >= m_ends.size())
            return {};
        const quint32 begin = index == 0 ? 0 : m_ends[index - 1];
        return QByteArrayView(m_data.constData() + begin, qsizetype(m_ends[index] - begin));
    }
    // As a cell shows it: escapes resolved, cut to the cell limit.
    QString text(quint32 index) const { return cellLimited(unescaped(QString::fromUtf8(bytes(index)))); }

private:
    QByteArray m_data;
    std::vector<quint32> m_ends;
};

// A cell that holds something: a number under a style, a shared string, a text of the sheet's own, or a logical
// value.
struct Cell {
    enum Kind : quint8 { Number, Shared, Own, Logical };
    double number = 0;
    quint32 index = 0; // the style of a number, the text, or 0/1
    Kind kind = Own;
};

quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint32(column);
}

struct Sheet {
    QString name;
    QString part;
    int rows = 0;
    int columns = 0;
    // By key; the cells come in order in every file a spreadsheet program writes, so they are appended and
    // only sorted (the last of equal keys kept) when a file lists them otherwise. Less memory and much less time
    // than a hash table.
    std::vector<std::pair<quint64, Cell>> cells;
    bool sorted = true;
    Texts texts;

    void put(quint64 key, const Cell &cell)
    {
        if (!cells.empty() && key <= cells.back().first)
            sorted = false;
        cells.emplace_back(key, cell);
    }
    void finish()
    {
        if (sorted)
            return;
        std::stable_sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // Of equal keys the last one listed stands, as it would have replaced the others.
        auto out = cells.begin();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (std::next(it) != cells.end() && std::next(it)->first == it->first)
                continue;
            *out++ = *it;
        }
        cells.erase(out, cells.end());
        cells.shrink_to_fit();
        sorted = true;
    }
    const Cell *find(quint64 key) const
    {
        const auto it = std::lower_bound(cells.begin(), cells.end(), key,
                                         [](const auto &entry, quint64 k) { return entry.first < k; });
        return it != cells.end() && it->first == key ? &it->second : nullptr;
    }
};

// What a part's elements are handed to, each counted against the budget first. stop() ends the parsing early
// (the budget then says why).
class PartHandler
{
public:
    virtual ~PartHandler() = default;
    virtual void start(std::string_view name, const Attributes &attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char *, int) {}

    void stop()
    {
        if (m_context)
            xmlStopParser(m_context);
        m_stopped = true;
    }
    bool stopped() const { return m_stopped; }
    void attach(xmlParserCtxtPtr context, ReadBudget *budget)
    {
        m_context = context;
        m_budget = budget;
    }
    bool takeElement() { return !m_budget || m_budget->takeElement(); }

private:
    xmlParserCtxtPtr m_context = nullptr;
    ReadBudget *m_budget = nullptr;
    bool m_stopped = false;
};

// Collects the characters of the elements it is told to, up to MaxTextBytes.
class TextCollector
{
public:
    void begin() { m_on = true; }
    void pause() { m_on = false; }
    void add(const char *data, int length)
    {
        if (m_on && m_text.size() < MaxTextBytes)
            m_text.append(data, std::min<qsizetype>(length, MaxTextBytes - m_text.size()));
    }
    const QByteArray &text() const { return m_text; }
    // Empties the text, keeping its memory for the next one.
    void clear()
    {
        m_on = false;
        m_text.resize(0);
    }

private:
    bool m_on = false;
    QByteArray m_text;
};

void onStart(void *handler, const xmlChar *name, const xmlChar *, const xmlChar *, int, const xmlChar **, int count,
             int, const xmlChar **attributes)
{
    auto *h = static_cast<PartHandler *>(handler);
    if (!h->takeElement())
        return h->stop();
    h->start(view(name), Attributes{count, attributes});
}

void onEnd(void *handler, const xmlChar *name, const xmlChar *, const xmlChar *)
{
    static_cast<PartHandler *>(handler)->end(view(name));
}

void onText(void *handler, const xmlChar *text, int length)
{
    static_cast<PartHandler *>(handler)->text(reinterpret_cast<const char *>(text), length);
}

void onDocumentType(void *handler, const xmlChar *, const xmlChar *, const xmlChar *)
{
    static_cast<PartHandler *>(handler)->stop();
}

void onError(void *, xmlErrorPtr) {}

const xmlSAXHandler &saxHandler()
{
    static const xmlSAXHandler handler = [] {
        xmlInitParser();
        xmlSAXHandler h;
        std::memset(&h, 0, sizeof h);
        h.initialized = XML_SAX2_MAGIC;
        h.startElementNs = onStart;
        h.endElementNs = onEnd;
        h.characters = onText;
        h.cdataBlock = onText;
        h.internalSubset = onDocumentType;
        h.externalSubset = onDocumentType;
        h.serror = onError;
        return h;
    }();
    return handler;
}

class Package
{
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // Parses the part as it is unpacked. False when the part is missing; a damaged part, a part over the budget
    // or a cancel fails the budget (and gives true: the part was there).
    bool parse(const QString &part, PartHandler &handler, ReadBudget &budget) const
    {
        const QByteArray name = part.toUtf8();
        if (unzLocateFile(m_zip, name.constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            budget.fail(unreadableReason());
            return true;
        }
        // A part declared larger than what is left is refused before anything is unpacked.
        if (info.uncompressed_size > quint64(std::max<qint64>(budget.bytesLeft(), 0))) {
            budget.takeBytes(qint64(std::min<quint64>(info.uncompressed_size, quint64(1) << 62)));
            return true;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            budget.fail(unreadableReason());
            return true;
        }
        xmlParserCtxtPtr context =
            xmlCreatePushParserCtxt(const_cast<xmlSAXHandler *>(&saxHandler()), &handler, nullptr, 0, nullptr);
        if (!context) {
            unzCloseCurrentFile(m_zip);
            budget.fail(unreadableReason());
            return true;
        }
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        handler.attach(context, &budget);
        std::vector<char> piece(PieceSize);
        quint64 got = 0;
        bool sound = true;
        int n = 0;
        while (sound && budget.goOn() && (n = unzReadCurrentFile(m_zip, piece.data(), PieceSize)) > 0) {
            got += quint64(n);
            sound = budget.takeBytes(n) && xmlParseChunk(context, piece.data(), n, 0) == 0 && !handler.stopped();
        }
        if (sound && n == 0 && !budget.failed())
            sound = xmlParseChunk(context, nullptr, 0, 1) == 0 && context->wellFormed && !handler.stopped();
        handler.attach(nullptr, nullptr);
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
        // The declared size must be the real one, and the checksum must match (reported at closing).
        const bool intact = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (!budget.failed() && (!sound || n < 0 || got != info.uncompressed_size || !intact))
            budget.fail(unreadableReason());
        return true;
    }

private:
    unzFile m_zip;
};

// The folder of a part ("xl/workbook.xml" → "xl/") and a relationship target resolved against it.
QString resolved(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.split(u'/');
    parts.removeLast();
    for (const QString &piece : target.split(u'/')) {
        if (piece == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(u'/');
}

QString relationshipsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString id;
    QString type;
    QString target;
};

class RelationshipsHandler : public PartHandler
{
public:
    std::vector<Relationship> relationships;

    void start(std::string_view name, const Attributes &a) override
    {
        // A workbook needs one per sheet and a few more; any beyond are not kept.
        if (name == "Relationship" && relationships.size() < size_t(MaxSheets) * 2)
            relationships.push_back({a.text("Id"), a.text("Type"), a.text("Target")});
    }
    void end(std::string_view) override {}
};

class WorkbookHandler : public PartHandler
{
public:
    explicit WorkbookHandler(ReadBudget &budget) : m_budget(budget) {}

    bool found = false;
    bool date1904 = false;
    std::vector<std::pair<QString, QString>> sheets; // name, relationship id

    void start(std::string_view name, const Attributes &a) override
    {
        if (m_depth++ == 0) {
            found = name == "workbook";
            return;
        }
        if (name == "workbookPr") {
            const std::string_view value = a["date1904"];
            date1904 = value == "1" || value == "true";
        } else if (name == "sheet" && m_depth == 3 && m_inSheets) {
            if (!m_budget.takeSheet())
                return stop();
            sheets.emplace_back(a.text("name"), a.text("id"));
        } else if (name == "sheets" && m_depth == 2) {
            m_inSheets = true;
        }
    }
    void end(std::string_view name) override
    {
        if (--m_depth == 1 && name == "sheets")
            m_inSheets = false;
    }

private:
    ReadBudget &m_budget;
    int m_depth = 0;
    bool m_inSheets = false;
};

// Shared strings: each <si> gives one text, its own <t> or the <t> of every run; phonetic runs are left out.
class StringsHandler : public PartHandler
{
public:
    StringsHandler(Texts &strings, ReadBudget &budget) : m_strings(strings), m_budget(budget) {}

    void start(std::string_view name, const Attributes &) override
    {
        if (name == "si") {
            m_inItem = true;
            m_text.clear();
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_text.begin();
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            m_text.pause();
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si" && m_inItem) {
            m_inItem = false;
            if (!m_budget.takeString())
                return stop();
            m_strings.add(m_text.text());
            m_text.clear();
        }
    }
    void text(const char *data, int length) override { m_text.add(data, length); }

private:
    Texts &m_strings;
    ReadBudget &m_budget;
    TextCollector m_text;
    bool m_inItem = false;
    int m_phonetic = 0;
};

class StylesHandler : public PartHandler
{
public:
    std::vector<NumberKind> kinds;

    void start(std::string_view name, const Attributes &a) override
    {
        if (name == "numFmts")
            m_inFormats = true;
        else if (name == "cellXfs")
            m_inXfs = true;
        else if (name == "numFmt" && m_inFormats)
            m_custom.insert(int(integerOf(a["numFmtId"])), kindOfFormatCode(a.text("formatCode")));
        else if (name == "xf" && m_inXfs)
            m_xfFormats.push_back(int(integerOf(a["numFmtId"])));
    }
    void end(std::string_view name) override
    {
        if (name == "numFmts")
            m_inFormats = false;
        else if (name == "cellXfs")
            m_inXfs = false;
    }
    void finish()
    {
        kinds.reserve(m_xfFormats.size());
        for (int id : m_xfFormats)
            kinds.push_back(m_custom.contains(id) ? m_custom.value(id) : kindOfBuiltinFormat(id));
    }

private:
    QHash<int, NumberKind> m_custom;
    std::vector<int> m_xfFormats;
    bool m_inFormats = false;
    bool m_inXfs = false;
};

// The cells of a worksheet's <sheetData>.
class SheetHandler : public PartHandler
{
    // The cell types of the "t" attribute; anything else is a number.
    enum class Type { Number, Shared, Inline, Formula, Logical, Error, Date };
    static Type typeOf(std::string_view t)
    {
        return t == "s"           ? Type::Shared
               : t == "inlineStr" ? Type::Inline
               : t == "str"       ? Type::Formula
               : t == "b"         ? Type::Logical
               : t == "e"         ? Type::Error
               : t == "d"         ? Type::Date
                                  : Type::Number;
    }

public:
    SheetHandler(Sheet &sheet, const Texts &strings, ReadBudget &budget)
        : m_sheet(sheet), m_strings(strings), m_budget(budget)
    {
    }

    void start(std::string_view name, const Attributes &a) override
    {
        if (m_inCell) {
            // An inline string's text is in <is>, any other value in <v>.
            if (name == "v" && m_type != Type::Inline) {
                m_value.begin();
            } else if (name == "is") {
                m_inInline = true;
            } else if (name == "rPh") {
                ++m_phonetic;
            } else if (name == "t" && m_inInline && m_phonetic == 0) {
                m_value.begin();
            }
            return;
        }
        if (name == "sheetData") {
            m_inData = true;
        } else if (name == "row" && m_inData) {
            const std::string_view number = a["r"];
            m_row = number.empty() ? m_row + 1 : int(std::clamp<long long>(integerOf(number), -1, MaxRows + 1)) - 1;
            m_column = -1;
            m_inRow = true;
        } else if (name == "c" && m_inRow) {
            // Every cell counts, an empty one too: each costs its parsing.
            if (!m_budget.takeCell())
                return stop();
            m_inCell = true;
            m_inInline = false;
            m_phonetic = 0;
            m_value.clear();
            m_cellRow = m_row;
            const std::string_view ref = a["r"];
            if (ref.empty() || !parseReference(ref, m_cellRow, m_column))
                ++m_column;
            m_type = typeOf(a["t"]);
            m_style = quint32(std::clamp<long long>(integerOf(a["s"]), 0, 0xFFFFFFFFll));
        }
    }

    void end(std::string_view name) override
    {
        if (m_inCell) {
            if (name == "v" || name == "t")
                m_value.pause();
            else if (name == "is")
                m_inInline = false;
            else if (name == "rPh")
                --m_phonetic;
            else if (name == "c")
                finishCell();
            return;
        }
        if (name == "row")
            m_inRow = false;
        else if (name == "sheetData")
            m_inData = false;
    }

    void text(const char *data, int length) override { m_value.add(data, length); }

private:
    void finishCell()
    {
        m_inCell = false;
        const QByteArray &value = m_value.text();
        const auto cleared = qScopeGuard([this] { m_value.clear(); });
        if (m_row < 0 || m_row >= MaxRows || m_cellRow != m_row || m_column >= MaxColumns)
            return;
        Cell cell;
        if (m_type == Type::Shared) {
            const size_t index = size_t(std::strtoul(value.constData(), nullptr, 10));
            if (value.isEmpty() || index >= m_strings.size() || m_strings.isEmpty(quint32(index)))
                return;
            cell.kind = Cell::Shared;
            cell.index = quint32(index);
        } else if (m_type == Type::Inline || m_type == Type::Formula) {
            if (value.isEmpty())
                return;
            cell.index = m_sheet.texts.add(value);
        } else if (m_type == Type::Logical) {
            if (value.isEmpty())
                return;
            cell.kind = Cell::Logical;
            cell.index = value != "0";
        } else if (m_type == Type::Error) {
            return;
        } else if (m_type == Type::Date) {
            const QString text = QString::fromLatin1(value);
            const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
            const QString date =
                text::dateText(moment.isValid() ? moment.date() : QDate::fromString(text, Qt::ISODate));
            if (date.isEmpty())
                return;
            cell.index = m_sheet.texts.add(date.toUtf8());
        } else {
            // Independent of the C locale, which Qt sets from the environment.
            double number = 0;
            if (value.isEmpty() ||
                std::from_chars(value.constData(), value.constData() + value.size(), number).ec != std::errc() ||
                !std::isfinite(number))
                return;
            cell.kind = Cell::Number;
            cell.number = number;
            cell.index = m_style;
        }
        m_sheet.put(cellKey(m_row, m_column), cell);
        m_sheet.rows = std::max(m_sheet.rows, m_row + 1);
        m_sheet.columns = std::max(m_sheet.columns, m_column + 1);
    }

    Sheet &m_sheet;
    const Texts &m_strings;
    ReadBudget &m_budget;
    TextCollector m_value;
    bool m_inData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inInline = false;
    int m_phonetic = 0;
    int m_row = -1;
    int m_column = -1;
    int m_cellRow = -1;
    Type m_type = Type::Number;
    quint32 m_style = 0;
};

class XlsxBook : public InputBook
{
public:
    explicit XlsxBook(const QString &path) : m_package(path) {}

    bool load(ReadBudget &budget)
    {
        if (!m_package.isOpen()) {
            budget.fail(unreadableReason());
            return false;
        }
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        RelationshipsHandler packageRelations;
        m_package.parse(QStringLiteral("_rels/.rels"), packageRelations, budget);
        if (budget.failed())
            return false;
        for (const Relationship &r : packageRelations.relationships)
            if (r.type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = resolved(QString(), r.target);

        WorkbookHandler workbook(budget);
        if (!m_package.parse(workbookPart, workbook, budget) || !workbook.found)
            budget.fail(unreadableReason());
        if (budget.failed())
            return false;
        m_date1904 = workbook.date1904;

        QHash<QString, QString> targets;
        QString sharedStringsPart, stylesPart;
        RelationshipsHandler relations;
        m_package.parse(relationshipsOf(workbookPart), relations, budget);
        for (const Relationship &r : relations.relationships) {
            const QString target = resolved(workbookPart, r.target);
            targets.insert(r.id, target);
            if (r.type.endsWith(QLatin1String("/sharedStrings")))
                sharedStringsPart = target;
            else if (r.type.endsWith(QLatin1String("/styles")))
                stylesPart = target;
        }
        m_sheets.reserve(workbook.sheets.size());
        for (const auto &[name, id] : workbook.sheets) {
            Sheet sheet;
            sheet.name = name;
            sheet.part = targets.value(id);
            m_sheets.push_back(std::move(sheet));
        }
        if (!sharedStringsPart.isEmpty() && !budget.failed()) {
            StringsHandler strings(m_strings, budget);
            m_package.parse(sharedStringsPart, strings, budget);
        }
        if (!stylesPart.isEmpty() && !budget.failed()) {
            StylesHandler styles;
            m_package.parse(stylesPart, styles, budget);
            styles.finish();
            m_styleKinds = std::move(styles.kinds);
        }
        // A sheet whose part is missing reads as empty.
        for (Sheet &sheet : m_sheets) {
            if (budget.failed())
                break;
            SheetHandler handler(sheet, m_strings, budget);
            if (!sheet.part.isEmpty())
                m_package.parse(sheet.part, handler, budget);
            sheet.finish();
        }
        return !budget.failed();
    }

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].name : QString(); }
    int rowCount(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].rows : 0; }
    int columnCount(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].columns : 0; }
    QString cellText(int sheet, int row, int column) const override
    {
        if (!valid(sheet) || row < 0 || column < 0 || column > 0xFFFF)
            return {};
        const Sheet &s = m_sheets[size_t(sheet)];
        const Cell *found = s.find(cellKey(row, column));
        if (!found)
            return {};
        const Cell &cell = *found;
        switch (cell.kind) {
        case Cell::Number: {
            const NumberKind kind = cell.index < m_styleKinds.size() ? m_styleKinds[cell.index] : NumberKind::Plain;
            return numberCellText(cell.number, kind, m_date1904);
        }
        case Cell::Shared:
            return m_strings.text(cell.index);
        case Cell::Logical:
            return logicalCellText(cell.index != 0);
        case Cell::Own:
            break;
        }
        return s.texts.text(cell.index);
    }

private:
    bool valid(int sheet) const { return sheet >= 0 && sheet < sheetCount(); }

    Package m_package;
    std::vector<Sheet> m_sheets;
    Texts m_strings;
    std::vector<NumberKind> m_styleKinds;
    bool m_date1904 = false;
};

} // namespace

std::unique_ptr<InputBook> openXlsx(const QString &path, ReadBudget &budget)
{
    auto book = std::make_unique<XlsxBook>(path);
    if (!book->load(budget))
        return nullptr;
    return book;
}

} // namespace yw::excel
