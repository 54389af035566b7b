#include "contacts/ContactFiles.h"

#include "common/TextRules.h"
#include "contacts/ContactMap.h"
#include "contacts/VCard.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace yw::contacts
{

namespace
{

// ---- the columns of phone and mail exports ----

// A header as compared: lower case, without spaces.
QString key(const QString &header)
{
    return text::removeAllSpaces(header).toLower();
}

enum class Role {
    FullName,
    Given,
    Family,
    Middle,
    Nickname,
    Birthday,
    Note,
    Gender,
    Phone,
    Email,
    Page,
    Company,
    Department,
    JobTitle,
    Street,
    Street2, // a second street line, joined to the first
    City,
    Region,
    Postcode,
    Country,
    Type,  // of a numbered group: "Phone 1 - Type"
    Value, // of a numbered group
    Service,
    BirthYear, // Thunderbird's birthday in three columns
    BirthMonth,
    BirthDay,
    Groups,     // the contact groups: "* myContacts ::: 朋友"
    Extra,      // a value with no field: a note line under the label
    ExtraPhone, // a number with no field (a fax, a pager): a note line "电话（<column>）"
    Skip,       // what describes the export rather than the person (Outlook's "Priority" = "Normal")
};

struct Column {
    Role role;
    Kind kind = Kind::Personal;
    QString group; // "phone1", "address2": the numbered group of a Google column; empty for a fixed column
    QString label; // of an Extra value: the note line's label; the column's own name when empty
};

// Fixed columns of the Outlook and Google exports.
const QHash<QString, Column> &fixedColumns()
{
    static const QHash<QString, Column> table = [] {
        QHash<QString, Column> t;
        auto add = [&](std::initializer_list<const char *> names, Role role, Kind kind = Kind::Personal) {
            for (const char *n : names)
                t.insert(key(QString::fromUtf8(n)), Column{role, kind, {}, {}});
        };
        add({"Name", "Display Name", "Full Name"}, Role::FullName);
        add({"Given Name", "First Name"}, Role::Given);
        add({"Family Name", "Last Name", "Surname"}, Role::Family);
        add({"Additional Name", "Middle Name"}, Role::Middle);
        add({"Nickname", "Nick Name"}, Role::Nickname);
        add({"Birthday"}, Role::Birthday);
        add({"Notes", "Note"}, Role::Note);
        add({"Gender", "Sex"}, Role::Gender);
        add({"Mobile Phone", "Mobile Phone 2", "Primary Phone", "Other Phone", "Car Phone"}, Role::Phone);
        add({"Home Phone", "Home Phone 2"}, Role::Phone, Kind::Home);
        add({"Business Phone", "Business Phone 2", "Company Main Phone"}, Role::Phone, Kind::Work);
        add({"E-mail Address", "E-mail 2 Address", "E-mail 3 Address", "Email Address", "Primary Email",
             "Secondary Email"},
            Role::Email);
        add({"Web Page", "Personal Web Page"}, Role::Page);
        add({"Business Web Page"}, Role::Page, Kind::Work);
        add({"Company", "Organization", "Organization Name", "Organization 1 - Name"}, Role::Company);
        add({"Department", "Organization Department", "Organization 1 - Department"}, Role::Department);
        add({"Job Title", "Organization Title", "Organization 1 - Title"}, Role::JobTitle);
        add({"Home Street", "Home Address"}, Role::Street, Kind::Home);
        add({"Home City"}, Role::City, Kind::Home);
        add({"Home State"}, Role::Region, Kind::Home);
        add({"Home Postal Code", "Home ZipCode"}, Role::Postcode, Kind::Home);
        add({"Home Country/Region", "Home Country"}, Role::Country, Kind::Home);
        add({"Business Street", "Business Address"}, Role::Street, Kind::Work);
        add({"Business City"}, Role::City, Kind::Work);
        add({"Business State"}, Role::Region, Kind::Work);
        add({"Business Postal Code", "Business ZipCode"}, Role::Postcode, Kind::Work);
        add({"Business Country/Region", "Business Country"}, Role::Country, Kind::Work);
        // Thunderbird.
        add({"Mobile Number"}, Role::Phone);
        add({"Work Phone"}, Role::Phone, Kind::Work);
        add({"Work Address"}, Role::Street, Kind::Work);
        add({"Work City"}, Role::City, Kind::Work);
        add({"Work State"}, Role::Region, Kind::Work);
        add({"Work ZipCode", "Work Postal Code"}, Role::Postcode, Kind::Work);
        add({"Work Country"}, Role::Country, Kind::Work);
        add({"Home Address 2", "Home Street 2", "Home Street 3"}, Role::Street2, Kind::Home);
        add({"Work Address 2", "Business Street 2", "Business Street 3"}, Role::Street2, Kind::Work);
        add({"Web Page 1"}, Role::Page, Kind::Work); // Thunderbird's first web page is the work one
        add({"Web Page 2"}, Role::Page);
        add({"Birth Year"}, Role::BirthYear);
        add({"Birth Month"}, Role::BirthMonth);
        // Numbers the record has no field for.
        add({"Fax Number", "Pager Number", "Business Fax", "Home Fax", "Other Fax", "Pager", "Assistant's Phone",
             "Callback", "ISDN", "Radio Phone", "Telex", "TTY/TDD Phone"},
            Role::ExtraPhone);
        add({"Categories", "Group Membership", "Labels"}, Role::Groups);
        add({"Priority", "Sensitivity", "Private", "Initials", "File As", "E-mail Display Name",
             "E-mail 2 Display Name", "E-mail 3 Display Name", "E-mail Type", "E-mail 2 Type", "E-mail 3 Type"},
            Role::Skip);
        auto label = [&](std::initializer_list<const char *> names, const char16_t *text) {
            for (const char *n : names)
                t.insert(key(QString::fromUtf8(n)), Column{Role::Extra, Kind::Personal, {}, QString::fromUtf16(text)});
        };
        label({"Title", "Name Prefix"}, u"称谓");
        label({"Screen Name"}, u"即时通讯");
        return t;
    }();
    return table;
}

// Google's numbered groups: "E-mail 1 - Value", "Phone 2 - Type", "Address 1 - Postal Code", "IM 1 - Service".
std::optional<Column> groupColumn(const QString &header)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(e-mail|email|phone|website|address|im)(\\d+)-(type|label|value|formatted|street|city|"
                       "region|postalcode|country|service)$"));
    const auto m = pattern.match(key(header));
    if (!m.hasMatch())
        return std::nullopt;
    const QString what = m.captured(1), part = m.captured(3);
    static const QHash<QString, Role> parts = {
        {QStringLiteral("type"), Role::Type},       {QStringLiteral("label"), Role::Type},
        {QStringLiteral("value"), Role::Value},     {QStringLiteral("formatted"), Role::Value},
        {QStringLiteral("street"), Role::Street},   {QStringLiteral("city"), Role::City},
        {QStringLiteral("region"), Role::Region},   {QStringLiteral("postalcode"), Role::Postcode},
        {QStringLiteral("country"), Role::Country}, {QStringLiteral("service"), Role::Service},
    };
    return Column{
        parts.value(part), Kind::Personal, (what == u"email" ? QStringLiteral("e-mail") : what) + m.captured(2), {}};
}

// Google joins several values of one cell with " ::: ".
QStringList values(const QString &cell)
{
    QStringList out;
    for (const QString &v : cell.split(QStringLiteral(":::")))
        if (!v.trimmed().isEmpty())
            out.append(v.trimmed());
    return out;
}

// One row of foreign columns gathered into fields.
void gather(Collector &c, const std::vector<std::pair<int, Column>> &columns, const QStringList &row)
{
    struct Address {
        QString street, street2, city, region, postcode, country;
    };
    QString birthYear, birthMonth, birthDay;
    QHash<int, Address> fixedAddresses; // by kind
    struct Group {
        QString what, type, value, service;
        Address address;
    };
    QHash<QString, Group> groups;
    QStringList groupOrder; // groups in the order first met
    auto addressPart = [](Address &a, Role role, const QString &v) {
        switch (role) {
        case Role::Street:
            a.street = v;
            break;
        case Role::Street2:
            a.street2 = v;
            break;
        case Role::City:
            a.city = v;
            break;
        case Role::Region:
            a.region = v;
            break;
        case Role::Postcode:
            a.postcode = v;
            break;
        case Role::Country:
            a.country = v;
            break;
        default:
            break;
        }
    };
    for (const auto &[index, column] : columns) {
        const QString cell = row.value(index).trimmed();
        if (cell.isEmpty())
            continue;
        if (!column.group.isEmpty()) {
            if (!groups.contains(column.group))
                groupOrder.append(column.group);
            Group &g = groups[column.group];
            g.what = column.group;
            g.what.remove(QRegularExpression(QStringLiteral("\\d+$")));
            if (column.role == Role::Type)
                g.type = cell;
            else if (column.role == Role::Value)
                g.value = cell;
            else if (column.role == Role::Service)
                g.service = cell;
            else
                addressPart(g.address, column.role, cell);
            continue;
        }
        switch (column.role) {
        case Role::FullName:
            c.setName(cell);
            break;
        case Role::Nickname:
            c.field(F::昵称, cell, F::昵称);
            break;
        case Role::Birthday:
            c.setBirthday(cell);
            break;
        case Role::Note:
            c.note(cell);
            break;
        case Role::Gender:
            c.setGender(cell);
            break;
        case Role::Phone:
            for (const QString &v : values(cell))
                c.phone(column.kind, v);
            break;
        case Role::Email:
            for (const QString &v : values(cell))
                c.email(column.kind, v);
            break;
        case Role::Page:
            for (const QString &v : values(cell))
                c.homePage(column.kind, v);
            break;
        case Role::Company:
            c.field(F::单位名称, cell, QStringLiteral("单位"));
            break;
        case Role::Department:
            c.field(F::部门, cell, F::部门);
            break;
        case Role::JobTitle:
            c.field(F::职位, cell, F::职位);
            break;
        case Role::BirthYear:
            birthYear = cell;
            break;
        case Role::BirthMonth:
            birthMonth = cell;
            break;
        case Role::BirthDay:
            birthDay = cell;
            break;
        case Role::Groups: {
            QStringList groups;
            for (QString v : values(cell)) {
                if (v.compare(QStringLiteral("* myContacts"), Qt::CaseInsensitive) == 0)
                    continue; // Google's group of every contact
                if (v.startsWith(QStringLiteral("* ")))
                    v = v.mid(2);
                groups.append(v);
            }
            if (!groups.isEmpty())
                c.extra(QStringLiteral("分组"), groups.join(u','));
            break;
        }
        case Role::Extra:
            if (cell != QStringLiteral("0/0/00")) // Outlook's empty date
                c.extra(column.label, cell);
            break;
        case Role::ExtraPhone:
            for (const QString &v : values(cell))
                c.extra(QStringLiteral("电话（") + column.label + QStringLiteral("）"), v);
            break;
        case Role::Skip:
            break;
        default:
            addressPart(fixedAddresses[int(column.kind)], column.role, cell);
        }
    }
    // Names come as parts when there is no full name.
    QString family, given, middle;
    for (const auto &[index, column] : columns) {
        const QString cell = row.value(index).trimmed();
        if (column.role == Role::Family && column.group.isEmpty())
            family = cell;
        else if (column.role == Role::Given && column.group.isEmpty())
            given = cell;
        else if (column.role == Role::Middle && column.group.isEmpty())
            middle = cell;
    }
    c.setNameParts(family, given, middle);

    // Thunderbird's birthday: year, month and day in columns of their own; a month and day without a year is a
    // birthday without one.
    if (!birthYear.isEmpty() || !birthMonth.isEmpty() || !birthDay.isEmpty()) {
        bool yearOk = false, monthOk = false, dayOk = false;
        const int year = birthYear.toInt(&yearOk), month = birthMonth.toInt(&monthOk), day = birthDay.toInt(&dayOk);
        const bool hasYear = !birthYear.isEmpty();
        const QDate date(hasYear ? year : NoYear, month, day);
        if (monthOk && dayOk && (!hasYear || (yearOk && year > 0)) && date.isValid()) {
            c.setBirthdayDate(date, hasYear);
        } else {
            QString text;
            if (!birthYear.isEmpty())
                text += birthYear + u'年';
            if (!birthMonth.isEmpty())
                text += birthMonth + u'月';
            if (!birthDay.isEmpty())
                text += birthDay + u'日';
            c.extra(QStringLiteral("生日"), text);
        }
    }

    auto addAddress = [&](Kind kind, const Address &a, const QString &formatted) {
        const bool chinese = isChinese(a.country + a.region + a.city + a.street + a.street2);
        const QString street = a.street2.isEmpty() || a.street.isEmpty()
                                   ? a.street + a.street2
                                   : a.street + (chinese ? QString() : QStringLiteral(", ")) + a.street2;
        const QString text = formatted.isEmpty() ? (chinese ? a.country + a.region + a.city + street
                                                            : QStringList{street, a.city, a.region, a.country}
                                                                  .filter(QRegularExpression(QStringLiteral("\\S")))
                                                                  .join(QStringLiteral(", ")))
                                                 : formatted;
        if (!text.isEmpty() || !a.postcode.isEmpty())
            c.address(kind, text.simplified(), a.postcode);
    };
    for (int kind : {int(Kind::Home), int(Kind::Work)})
        if (fixedAddresses.contains(kind))
            addAddress(Kind(kind), fixedAddresses.value(kind), {});
    for (const QString &name : groupOrder) {
        const Group &g = groups.value(name);
        const Kind kind = kindOf({g.type});
        const QString type = g.type.toLower();
        if (g.what == u"phone") {
            for (const QString &v : values(g.value))
                if (type.contains(QStringLiteral("fax")) || type.contains(QStringLiteral("pager")))
                    c.extra(QStringLiteral("电话（") + g.type + QStringLiteral("）"), v);
                else
                    c.phone(kind, v);
        } else if (g.what == u"e-mail") {
            for (const QString &v : values(g.value))
                c.email(kind, v);
        } else if (g.what == u"website") {
            for (const QString &v : values(g.value))
                c.homePage(kind, v);
        } else if (g.what == u"address") {
            addAddress(kind, g.address, g.value);
        } else if (g.what == u"im") {
            const QString service = g.service.toLower();
            for (const QString &v : values(g.value)) {
                if (service.contains(QStringLiteral("qq")))
                    c.field(F::QQ号, v, QStringLiteral("QQ"));
                else if (service.contains(QStringLiteral("wechat")) || service.contains(QStringLiteral("weixin")) ||
                         service.contains(QStringLiteral("微信")))
                    c.field(F::微信号, v, QStringLiteral("微信"));
                else
                    c.extra(g.service.isEmpty() ? QStringLiteral("即时通讯") : g.service, v);
            }
        }
    }
}

bool rowHasText(const QStringList &row)
{
    return std::any_of(row.begin(), row.end(), [](const QString &c) { return !c.trimmed().isEmpty(); });
}

// The file's name goes on a line of its own after the first: a message box takes a first line that looks like markup
// for rich text, and a name is the file system's, not ours.
QString tooLargeText(const QString &path)
{
    return QStringLiteral("这个文件大于%1，不能导入：联系人文件远没有这么大，它可能已损坏或不是联系人文件。\n文件：%2")
        .arg(MaxFileText, QFileInfo(path).fileName());
}

QString failedReason(const QString &path, const QString &detail)
{
    return excelexport::FailedPrefix + QStringLiteral("无法写入文件“%1”（%2）。").arg(path, detail);
}

} // namespace

// ---- CSV ----

std::vector<QStringList> parseCsv(const QString &text, std::vector<int> *strayQuoteLines,
                                  const std::atomic<bool> *cancel)
{
    QStringView body(text);
    if (body.startsWith(QChar(0xFEFF)))
        body = body.mid(1);
    // The separator: the one the first line (outside quotes) holds more of.
    int commas = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : body) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    const QChar separator = tabs > commas ? u'\t' : u',';

    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false, wasQuoted = false;
    // The quote that opened the current quoted field, and what the field held before it, to read the quote again as
    // a plain character when it is never closed. A few such quotes are taken back; past that, each takes the rest of
    // the file, so reading stays linear.
    qsizetype quoteAt = -1;
    QString fieldBeforeQuote;
    int takenBack = 0;
    constexpr int MaxTakenBack = 16;
    auto lineOf = [&](qsizetype at) {
        int line = 1;
        for (qsizetype i = 0; i < at; ++i)
            if (body.at(i) == u'\n' || (body.at(i) == u'\r' && (i + 1 == body.size() || body.at(i + 1) != u'\n')))
                ++line;
        return line;
    };
    auto endField = [&] {
        row.append(field);
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        if (!(row.size() == 1 && row.first().isEmpty()))
            rows.push_back(std::move(row));
        row = QStringList();
    };
    for (qsizetype i = 0;; ++i) {
        if (i == body.size()) {
            if (!inQuotes)
                break;
            if (strayQuoteLines)
                strayQuoteLines->push_back(lineOf(quoteAt));
            if (takenBack == MaxTakenBack)
                break;
            ++takenBack;
            inQuotes = false;
            wasQuoted = false;
            field = fieldBeforeQuote + u'"';
            i = quoteAt;
            continue;
        }
        if (cancel && (i & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed))
            return {};
        const QChar c = body.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < body.size() && body.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else if (const QChar next = i + 1 < body.size() ? body.at(i + 1) : separator;
                           next != separator && next != u'\r' && next != u'\n' && takenBack < MaxTakenBack &&
                           (field.contains(u'\n') || field.contains(u'\r'))) {
                    // A field over several lines whose closing quote is followed by more text: the quote that
                    // opened it was a stray one, closed only by the quote of a later field.
                    if (strayQuoteLines)
                        strayQuoteLines->push_back(lineOf(quoteAt));
                    ++takenBack;
                    inQuotes = false;
                    wasQuoted = false;
                    field = fieldBeforeQuote + u'"';
                    i = quoteAt;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            quoteAt = i;
            fieldBeforeQuote = field;
            field.clear();
            inQuotes = true;
            wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < body.size() && body.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    if (cancel && cancel->load(std::memory_order_relaxed))
        return {};
    return rows;
}

namespace
{

bool isFormulaLead(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// A number ("-5", "+3.25") or a phone number ("+86 138 0013 8000", "+1 (555) 010-0199"): a spreadsheet computes
// nothing harmful from it, and people want to see it as it is.
bool isPlainNumber(const QString &cell)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    static const QRegularExpression phone(QStringLiteral("^\\+[0-9][0-9 ()-]*[0-9]$"));
    return number.match(cell).hasMatch() || phone.match(cell).hasMatch();
}

// The apostrophes a cell begins with, when a formula lead follows them; -1 when none does.
qsizetype apostrophesBeforeFormula(const QString &cell)
{
    qsizetype k = 0;
    while (k < cell.size() && cell.at(k) == u'\'')
        ++k;
    return k < cell.size() && isFormulaLead(cell.at(k)) ? k : -1;
}

// A cell as written: an apostrophe goes before a formula (and before apostrophes that precede one, so that reading
// takes exactly one off again).
bool needsGuard(const QString &cell)
{
    const qsizetype k = apostrophesBeforeFormula(cell);
    return k > 0 || (k == 0 && !isPlainNumber(cell));
}

// The cell as it was before csvOf guarded it.
QString unguarded(const QString &cell)
{
    return apostrophesBeforeFormula(cell) > 0 ? cell.mid(1) : cell;
}

} // namespace

QByteArray csvOf(const QStringList &header, const std::vector<QStringList> &rows)
{
    QByteArray out = "\xEF\xBB\xBF";
    auto line = [&](const QStringList &cells) {
        QStringList quoted;
        quoted.reserve(cells.size());
        for (const QString &raw : cells) {
            const bool guard = needsGuard(raw);
            const QString cell = guard ? u'\'' + raw : raw;
            // A tab is quoted too: the reader takes the separator from the first line's characters outside quotes.
            const bool needs = guard || cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') ||
                               cell.contains(u'\r') || cell.contains(u'\t') || cell.startsWith(u' ') ||
                               cell.endsWith(u' ');
            quoted.append(needs ? u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"' : cell);
        }
        out += quoted.join(u',').toUtf8();
        out += "\r\n";
    };
    line(header);
    for (const QStringList &r : rows)
        line(r);
    return out;
}

// ---- reading ----

excelimport::ImportSheet readVCards(const QByteArray &bytes, ReadReport *report, const std::atomic<bool> *cancel)
{
    excelimport::ImportSheet sheet;
    const vcard::ReadResult read = vcard::read(bytes, cancel);
    if (read.cancelled)
        return sheet;
    int position = 0;
    for (const vcard::Card &card : read.cards) {
        ++position;
        if (cancel && (position & 0xFF) == 0 && cancel->load(std::memory_order_relaxed))
            return {};
        std::optional<excelimport::ImportRow> row = rowOfCard(card);
        // Text in a charset that could not be read is left out rather than stored as garbage, and said.
        QStringList charsets;
        for (const vcard::Property &p : card.properties)
            if (p.undecodable && !charsets.contains(p.charset))
                charsets.append(p.charset);
        if (!charsets.isEmpty() && report)
            report->notes.append(QStringLiteral("第%1张名片%2中有按字符集“%3”读不出的文字，这些文字没有导入。")
                                     .arg(position)
                                     .arg(row ? QStringLiteral("（") + row->name + QStringLiteral("）") : QString(),
                                          charsets.join(QStringLiteral("”“"))));
        if (row)
            sheet.rows.push_back(std::move(*row));
    }
    // A broken card that still gave a person is taken; every card without one is skipped.
    sheet.skipped = int(read.cards.size() - sheet.rows.size());
    sheet.status =
        sheet.rows.empty() ? excelimport::ImportSheet::Status::NoNameHeader : excelimport::ImportSheet::Status::Ready;
    sheet.sheet = 0;
    return sheet;
}

excelimport::ImportSheet readCsv(const QByteArray &bytes, const QDate &today, ReadReport *report,
                                 const std::atomic<bool> *cancel)
{
    excelimport::ImportSheet sheet;
    std::vector<int> strayQuotes;
    std::vector<QStringList> rows = parseCsv(vcard::decodeFile(bytes), &strayQuotes, cancel);
    if (rows.empty())
        return sheet;
    if (report)
        for (int line : strayQuotes)
            report->notes.append(
                QStringLiteral("第%1行的引号没有配对，已把它当作普通字符读入，请核对这一行。").arg(line));
    for (QStringList &row : rows)
        for (QString &cell : row)
            cell = unguarded(cell);
    const QStringList &header = rows.front();
    const bool birthdayInParts =
        std::any_of(header.begin(), header.end(), [](const QString &h) { return key(h) == u"birthmonth"; });
    // Columns the workbook import's header table knows (the rightmost of two for one field wins), and the columns
    // of phone and mail exports; any other column's values go to the note lines under its name.
    QHash<QString, int> native;
    std::vector<std::pair<int, Column>> foreign;
    for (int j = 0; j < header.size(); ++j) {
        const QString h = excelimport::cleanedCell(header.at(j));
        if (h.isEmpty())
            continue;
        if (birthdayInParts &&
            header.at(j).simplified().compare(QStringLiteral("Birth Day"), Qt::CaseInsensitive) == 0) {
            foreign.emplace_back(j, Column{Role::BirthDay, Kind::Personal, {}, {}});
            continue;
        }
        QString target = excelimport::targetOfHeader(h);
        // The export's caption for the birthday and the field names themselves, so that an exported list reads
        // back.
        if (target.isEmpty() && h == QStringLiteral("公历出生日"))
            target = F::出生日;
        const int position = PersonRecord::indexOf(h) + 1;
        if (target.isEmpty() && position >= excelexport::FirstField && position <= excelexport::LastField)
            target = h;
        if (!target.isEmpty())
            native.insert(target, j);
        else if (const auto c = fixedColumns().constFind(key(header.at(j))); c != fixedColumns().constEnd())
            foreign.emplace_back(j, c.value());
        else if (const auto g = groupColumn(header.at(j)))
            foreign.emplace_back(j, *g);
        else if (position <= 0)
            foreign.emplace_back(j, Column{Role::Extra, Kind::Personal, {}, header.at(j).simplified()});
    }
    for (auto &[j, column] : foreign)
        if (column.label.isEmpty())
            column.label = header.at(j).simplified();
    const bool named =
        native.contains(F::姓名) || std::any_of(foreign.begin(), foreign.end(), [](const auto &f) {
            return (f.second.role == Role::FullName || f.second.role == Role::Given || f.second.role == Role::Family);
        });
    if (!named)
        return sheet;

    std::vector<std::pair<QString, int>> plain; // in schema order
    for (const FieldSpec &f : PersonRecord::schema())
        if (native.contains(f.name) && f.name != F::姓名 && f.name != F::性别 && f.name != F::出生日)
            plain.emplace_back(f.name, native.value(f.name));
    const auto column = [&](const QString &target) { return native.value(target, -1); };
    const int nameColumn = column(F::姓名), genderColumn = column(F::性别), birthdayColumn = column(F::出生日),
              idColumn = column(QStringLiteral("身份证")), ageColumn = column(QStringLiteral("年龄"));

    int filled = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        if (cancel && (r & 0xFF) == 0 && cancel->load(std::memory_order_relaxed))
            return {};
        const QStringList &row = rows[r];
        if (!rowHasText(row))
            continue;
        ++filled;
        Collector c;
        if (nameColumn >= 0)
            c.setName(row.value(nameColumn));
        if (genderColumn >= 0)
            c.setGender(row.value(genderColumn));
        // Only the first birthday source that has a column counts, as in a workbook.
        if (birthdayColumn >= 0)
            c.setBirthday(row.value(birthdayColumn));
        else if (idColumn >= 0)
            c.setBirthdayDate(excelimport::birthdayOfIdNumber(excelimport::cleanedCell(row.value(idColumn)), today),
                              true);
        else if (ageColumn >= 0)
            c.setBirthdayDate(excelimport::birthdayOfAge(excelimport::cleanedCell(row.value(ageColumn)), today), false);
        for (const auto &[field, j] : plain) {
            if (field == F::一般备注)
                c.note(row.value(j));
            else if (field == F::职业类型)
                c.field(field, excelimport::normalisedCareerType(excelimport::cleanedCell(row.value(j))), field);
            else
                c.field(field, row.value(j), header.at(j).trimmed());
        }
        gather(c, foreign, row);
        excelimport::ImportRow person = c.row();
        if (!person.name.isEmpty())
            sheet.rows.push_back(std::move(person));
    }
    if (cancel && cancel->load(std::memory_order_relaxed))
        return {};
    sheet.skipped = filled - int(sheet.rows.size());
    sheet.sheet = 0;
    sheet.status =
        sheet.rows.empty() ? excelimport::ImportSheet::Status::NoNameHeader : excelimport::ImportSheet::Status::Ready;
    return sheet;
}

excelimport::ImportSheet readContactFile(const QByteArray &bytes, const QString &path, const QDate &today,
                                         ReadReport *report, const std::atomic<bool> *cancel)
{
    if (bytes.size() > MaxFileBytes) {
        if (report)
            report->refusal = tooLargeText(path);
        return {};
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool isCard =
        suffix == u"vcf" || suffix == u"vcard" ||
        (suffix != u"csv" && suffix != u"txt" &&
         vcard::decodeFile(bytes.left(4096)).contains(QStringLiteral("BEGIN:VCARD"), Qt::CaseInsensitive));
    return isCard ? readVCards(bytes, report, cancel) : readCsv(bytes, today, report, cancel);
}

excelimport::ImportSheet readContactPath(const QString &path, const QDate &today, ReadReport *report,
                                         const std::atomic<bool> *cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > MaxFileBytes) {
        if (report)
            report->refusal = tooLargeText(path);
        return {};
    }
    // Read no further than the limit, whatever the size said.
    return readContactFile(file.read(MaxFileBytes + 1), path, today, report, cancel);
}

QString importedText(const excelimport::ImportSheet &sheet, const excelimport::ImportCounts &counts,
                     const ReadReport &report)
{
    QString text = excelimport::summaryText(sheet, counts);
    for (const QString &note : report.notes)
        text += u'\n' + note;
    return text;
}

// ---- writing ----

QByteArray cardsOf(PersonStore &store, const std::vector<int> &numbers, const std::function<void(int, int)> &progress)
{
    const QStringList &fields = cardFields();
    const int portrait = int(fields.indexOf(F::头像));
    const int exact = int(fields.indexOf(F::生日准确));
    const int total = int(numbers.size());
    std::vector<QByteArray> cards(numbers.size());

    QHash<int, std::vector<size_t>> wanted;
    for (size_t i = 0; i < numbers.size(); ++i)
        wanted[numbers[i]].push_back(i);
    int found = 0;
    auto take = [&](int number, const std::function<QString(int)> &text, const QByteArray &picture, bool isExact) {
        const auto it = wanted.find(number);
        if (it == wanted.end())
            return;
        QStringList values;
        values.reserve(fields.size());
        for (int k = 0; k < fields.size(); ++k)
            values.append(k == portrait || k == exact ? QString() : text(k));
        const QByteArray card = cardOf(values, picture, isExact);
        for (size_t i : it.value()) {
            cards[i] = card;
            ++found;
        }
        wanted.erase(it);
        if (progress && (found % 256 == 0 || wanted.isEmpty()))
            progress(found, total);
    };
    if (numbers.size() <= 256) {
        // A few people: each found by number from the first record on.
        for (int n : numbers) {
            if (!wanted.contains(n) || !store.findRecord(n))
                continue;
            take(
                n, [&](int k) { return store.read(fields.at(k)).toString(); }, store.read(F::头像).toByteArray(),
                store.read(fields.at(exact)).toBool());
        }
    } else {
        // Many: one pass over the store, the first record of each number winning.
        store.scan(QStringList{F::项目编号} + fields, [&](const ScanRow &r) {
            take(
                r.integer(0), [&](int k) { return r.text(k + 1); }, r.bytes(portrait + 1), r.logical(exact + 1));
            return !wanted.isEmpty();
        });
    }
    QByteArray out;
    qsizetype size = 0;
    for (const QByteArray &c : cards)
        size += c.size();
    out.reserve(size);
    for (const QByteArray &c : cards)
        out += c;
    if (progress)
        progress(total, total);
    return out;
}

excelexport::Outcome saveBytes(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, failedReason(path, file.errorString())};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {false, failedReason(path, file.errorString())};
    return {true, excelexport::DoneText};
}

excelexport::Outcome writeCsv(const excelexport::Table &table, const QString &path)
{
    return saveBytes(csvOf(table.header, table.rows), path);
}

} // namespace yw::contacts
