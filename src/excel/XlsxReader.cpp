// .xlsx files read with minizip and pugixml. The package is opened once; the shared strings and the number
// formats are read at opening, each sheet the first time one of its cells is asked for. Element and attribute
// names are compared without their namespace prefixes, since writers differ in the prefixes they choose.
#include "excel/CellText.h"
#include "excel/WorkbookFormats.h"

#include "common/DateText.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace yw::excel
{

namespace
{

// No part of a workbook the program reads comes near this; a larger one is refused rather than unpacked.
constexpr quint64 MaxPartSize = 512ull << 20;
constexpr int MaxRows = 1 << 20;
constexpr int MaxColumns = 1 << 14;

const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (isNamed(c, name))
            return c;
    return {};
}

// The attribute by its local name ("id" finds "r:id").
pugi::xml_attribute attribute(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a;
    return {};
}

// Texts in the package escape characters XML cannot carry as "_xHHHH_".
QString unescaped(const char *utf8)
{
    QString text = QString::fromUtf8(utf8);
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

// The text of a shared or inline string: its own <t>, or the <t> of every run; phonetic runs are left out.
QString stringItemText(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (isNamed(c, "t"))
            text += unescaped(c.child_value());
        else if (isNamed(c, "r"))
            text += unescaped(child(c, "t").child_value());
    }
    return text;
}

// "AB12" → column 27, row 11; false for anything else or a cell beyond the format's limits.
bool parseReference(const char *ref, int &row, int &column)
{
    int c = 0, r = 0;
    const char *p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p)
        if ((c = c * 26 + (*p - 'A' + 1)) > MaxColumns)
            return false;
    if (p == ref || c == 0)
        return false;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((r = r * 10 + (*p - '0')) > MaxRows)
            return false;
    if (*p != 0 || r == 0)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

struct Sheet {
    QString name;
    QString part;
    bool loaded = false;
    int rows = 0;
    int columns = 0;
    QHash<quint64, QString> cells;
};

quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 16) | quint32(column);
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

    // The part's bytes; none when it is missing, damaged or too large.
    std::optional<QByteArray> read(const QString &part) const
    {
        const QByteArray name = part.toUtf8();
        if (unzLocateFile(m_zip, name.constData(), 2) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > MaxPartSize || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        qsizetype got = 0;
        int n = 0;
        while (got < data.size() &&
               (n = unzReadCurrentFile(m_zip, data.data() + got,
                                       unsigned(std::min<qsizetype>(data.size() - got, 1 << 20)))) > 0)
            got += n;
        // The declared size must be the real one, and the checksum must match (reported at closing).
        char extra;
        const bool complete = got == data.size() && unzReadCurrentFile(m_zip, &extra, 1) == 0;
        const bool intact = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (!complete || !intact || n < 0)
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip;
};

bool parse(pugi::xml_document &doc, QByteArray &data)
{
    return doc.load_buffer_inplace(data.data(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single)
               .status == pugi::status_ok;
}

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

class XlsxBook : public InputBook
{
public:
    explicit XlsxBook(const QString &path) : m_package(path) {}

    bool load(QString *error)
    {
        auto fail = [&] {
            if (error)
                *error = unreadableReason();
            return false;
        };
        if (!m_package.isOpen())
            return fail();
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        if (auto rels = m_package.read(QStringLiteral("_rels/.rels"))) {
            pugi::xml_document doc;
            if (parse(doc, *rels))
                for (pugi::xml_node r : child(doc, "Relationships").children())
                    if (QString::fromUtf8(attribute(r, "Type").value()).endsWith(QLatin1String("/officeDocument")))
                        workbookPart = resolved(QString(), QString::fromUtf8(attribute(r, "Target").value()));
        }
        auto workbookData = m_package.read(workbookPart);
        pugi::xml_document workbook;
        if (!workbookData || !parse(workbook, *workbookData))
            return fail();
        const pugi::xml_node root = child(workbook, "workbook");
        if (!root)
            return fail();
        const QString properties = QString::fromUtf8(attribute(child(root, "workbookPr"), "date1904").value());
        m_date1904 = properties == QLatin1String("1") || properties == QLatin1String("true");

        QHash<QString, QString> targets;
        QString sharedStringsPart, stylesPart;
        if (auto rels = m_package.read(relationshipsOf(workbookPart))) {
            pugi::xml_document doc;
            if (parse(doc, *rels)) {
                for (pugi::xml_node r : child(doc, "Relationships").children()) {
                    const QString target = resolved(workbookPart, QString::fromUtf8(attribute(r, "Target").value()));
                    const QString type = QString::fromUtf8(attribute(r, "Type").value());
                    targets.insert(QString::fromUtf8(attribute(r, "Id").value()), target);
                    if (type.endsWith(QLatin1String("/sharedStrings")))
                        sharedStringsPart = target;
                    else if (type.endsWith(QLatin1String("/styles")))
                        stylesPart = target;
                }
            }
        }
        for (pugi::xml_node s : child(root, "sheets").children()) {
            if (!isNamed(s, "sheet"))
                continue;
            Sheet sheet;
            sheet.name = QString::fromUtf8(attribute(s, "name").value());
            sheet.part = targets.value(QString::fromUtf8(attribute(s, "id").value()));
            m_sheets.push_back(std::move(sheet));
        }
        if (!sharedStringsPart.isEmpty())
            loadSharedStrings(sharedStringsPart);
        if (!stylesPart.isEmpty())
            loadStyles(stylesPart);
        return true;
    }

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override { return valid(sheet) ? m_sheets[size_t(sheet)].name : QString(); }
    int rowCount(int sheet) const override { return valid(sheet) ? loaded(sheet).rows : 0; }
    int columnCount(int sheet) const override { return valid(sheet) ? loaded(sheet).columns : 0; }
    QString cellText(int sheet, int row, int column) const override
    {
        if (!valid(sheet) || row < 0 || column < 0 || column > 0xFFFF)
            return {};
        return loaded(sheet).cells.value(cellKey(row, column));
    }

private:
    bool valid(int sheet) const { return sheet >= 0 && sheet < sheetCount(); }

    void loadSharedStrings(const QString &part)
    {
        auto data = m_package.read(part);
        pugi::xml_document doc;
        if (!data || !parse(doc, *data))
            return;
        for (pugi::xml_node si : child(doc, "sst").children())
            if (isNamed(si, "si"))
                m_strings.push_back(stringItemText(si));
    }

    void loadStyles(const QString &part)
    {
        auto data = m_package.read(part);
        pugi::xml_document doc;
        if (!data || !parse(doc, *data))
            return;
        const pugi::xml_node root = child(doc, "styleSheet");
        QHash<int, NumberKind> custom;
        for (pugi::xml_node f : child(root, "numFmts").children())
            if (isNamed(f, "numFmt"))
                custom.insert(attribute(f, "numFmtId").as_int(),
                              kindOfFormatCode(QString::fromUtf8(attribute(f, "formatCode").value())));
        for (pugi::xml_node xf : child(root, "cellXfs").children()) {
            if (!isNamed(xf, "xf"))
                continue;
            const int id = attribute(xf, "numFmtId").as_int();
            m_styleKinds.push_back(custom.contains(id) ? custom.value(id) : kindOfBuiltinFormat(id));
        }
    }

    const Sheet &loaded(int index) const
    {
        Sheet &sheet = m_sheets[size_t(index)];
        if (sheet.loaded)
            return sheet;
        sheet.loaded = true;
        auto data = sheet.part.isEmpty() ? std::nullopt : m_package.read(sheet.part);
        pugi::xml_document doc;
        if (!data || !parse(doc, *data))
            return sheet;
        int row = -1;
        for (pugi::xml_node r : child(child(doc, "worksheet"), "sheetData").children()) {
            if (!isNamed(r, "row"))
                continue;
            const pugi::xml_attribute rowNumber = attribute(r, "r");
            row = rowNumber ? rowNumber.as_int() - 1 : row + 1;
            if (row < 0 || row >= MaxRows)
                continue;
            int column = -1;
            for (pugi::xml_node c : r.children()) {
                if (!isNamed(c, "c"))
                    continue;
                int cellRow = row;
                if (const pugi::xml_attribute ref = attribute(c, "r");
                    !ref || !parseReference(ref.value(), cellRow, column))
                    ++column;
                if (cellRow != row || column >= MaxColumns)
                    continue;
                const QString text = cellText(c);
                if (text.isEmpty())
                    continue;
                sheet.cells.insert(cellKey(row, column), text);
                sheet.rows = std::max(sheet.rows, row + 1);
                sheet.columns = std::max(sheet.columns, column + 1);
            }
        }
        return sheet;
    }

    QString cellText(const pugi::xml_node &c) const
    {
        const char *type = attribute(c, "t").value();
        const char *value = child(c, "v").child_value();
        if (std::strcmp(type, "s") == 0) {
            const size_t index = size_t(std::strtoul(value, nullptr, 10));
            return *value && index < m_strings.size() ? m_strings[index] : QString();
        }
        if (std::strcmp(type, "inlineStr") == 0)
            return stringItemText(child(c, "is"));
        if (std::strcmp(type, "str") == 0)
            return unescaped(value);
        if (std::strcmp(type, "b") == 0)
            return *value ? logicalCellText(std::strcmp(value, "0") != 0) : QString();
        if (std::strcmp(type, "e") == 0)
            return {};
        if (std::strcmp(type, "d") == 0) {
            QDateTime moment = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
            const QDate date =
                moment.isValid() ? moment.date() : QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
            return text::dateText(date);
        }
        if (!*value)
            return {};
        // Independent of the C locale, which Qt sets from the environment.
        double number = 0;
        const char *end = value + std::strlen(value);
        if (std::from_chars(value, end, number).ec != std::errc())
            return {};
        const pugi::xml_attribute style = attribute(c, "s");
        const size_t s = style ? size_t(style.as_uint()) : 0;
        const NumberKind kind = s < m_styleKinds.size() ? m_styleKinds[s] : NumberKind::Plain;
        return numberCellText(number, kind, m_date1904);
    }

    Package m_package;
    mutable std::vector<Sheet> m_sheets;
    std::vector<QString> m_strings;
    std::vector<NumberKind> m_styleKinds;
    bool m_date1904 = false;
};

} // namespace

std::unique_ptr<InputBook> openXlsx(const QString &path, QString *error)
{
    auto book = std::make_unique<XlsxBook>(path);
    if (!book->load(error))
        return nullptr;
    return book;
}

} // namespace yw::excel
