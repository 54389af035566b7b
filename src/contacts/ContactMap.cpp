#include "contacts/ContactMap.h"

#include "common/DateText.h"
#include "common/ListSeparators.h"
#include "common/TextRules.h"
#include "store/PersonRecord.h"

#include <QHash>
#include <QRegularExpression>

namespace yw::contacts
{

namespace
{

// The fields a kind of phone, mail address or home page fills, in order, and the TYPE a card gives them.
struct Typed {
    const char16_t *property;
    Kind kind;
    FieldId first;
    FieldId second;
    const char *typeOut;
};

const Typed TypedFields[] = {
    {u"TEL", Kind::Personal, F::个人电话, F::个人电话2, "CELL"},
    {u"TEL", Kind::Home, F::家庭电话, F::家庭电话2, "HOME"},
    {u"TEL", Kind::Work, F::单位电话, F::单位电话2, "WORK"},
    {u"EMAIL", Kind::Personal, F::个人电邮, F::个人电邮2, "INTERNET,HOME"},
    {u"EMAIL", Kind::Work, F::单位电邮, F::单位电邮2, "INTERNET,WORK"},
    {u"URL", Kind::Personal, F::个人主页, F::个人主页2, "HOME"},
    {u"URL", Kind::Work, F::单位主页, F::单位主页2, "WORK"},
};

// Properties with one plain text each.
struct Plain {
    const char16_t *property;
    FieldId field;
};

const Plain PlainFields[] = {
    {u"NICKNAME", F::昵称}, {u"TITLE", F::职位}, {u"ROLE", F::职业}, {u"X-QQ", F::QQ号}, {u"X-WECHAT", F::微信号},
};

// Addresses: the text and the postcode of each kind.
struct Place {
    Kind kind;
    FieldId address;
    FieldId postcode;
    const char *typeOut;
};

const Place Places[] = {
    {Kind::Home, F::家庭住址, F::家址邮编, "HOME"},
    {Kind::Work, F::工作地址, F::单位邮编, "WORK"},
};

QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

const QString &str(FieldId f)
{
    return f.name();
}

// A kind with no fields of its own for the property (a home mail address) uses the personal ones.
const Typed *typedFor(const QString &property, Kind kind)
{
    const Typed *personal = nullptr;
    for (const Typed &t : TypedFields) {
        if (str(t.property) != property)
            continue;
        if (t.kind == kind)
            return &t;
        if (t.kind == Kind::Personal)
            personal = &t;
    }
    return personal;
}

QString clean(const QString &text)
{
    return listsep::removeSeparators(text).trimmed();
}

// The note line's label for a property the record has no place for.
QString labelOf(const vcard::Property &p)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("TEL"), QStringLiteral("电话")},
        {QStringLiteral("EMAIL"), QStringLiteral("电邮")},
        {QStringLiteral("URL"), QStringLiteral("主页")},
        {QStringLiteral("ADR"), QStringLiteral("地址")},
        {QStringLiteral("ORG"), QStringLiteral("单位")},
        {QStringLiteral("TITLE"), F::职位},
        {QStringLiteral("ROLE"), F::职业},
        {QStringLiteral("NICKNAME"), F::昵称},
        {QStringLiteral("BDAY"), QStringLiteral("生日")},
        {QStringLiteral("IMPP"), QStringLiteral("即时通讯")},
        {QStringLiteral("X-QQ"), QStringLiteral("QQ")},
        {QStringLiteral("X-WECHAT"), QStringLiteral("微信")},
        {QStringLiteral("ANNIVERSARY"), QStringLiteral("纪念日")},
        {QStringLiteral("CATEGORIES"), QStringLiteral("分组")},
        {QStringLiteral("PHOTO"), F::头像},
        {QStringLiteral("GENDER"), F::性别},
    };
    QString label = labels.value(p.name, p.name);
    QStringList kinds;
    for (const QString &t : p.types)
        if (t != u"pref" && t != u"voice" && t != u"internet" && !t.startsWith(u"x-"))
            kinds.append(t);
    if (!kinds.isEmpty())
        label += u'（' + kinds.join(u',') + u'）';
    return label;
}

// Properties that describe the file or the card rather than the person.
bool isBookkeeping(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("PRODID"),  QStringLiteral("REV"),         QStringLiteral("UID"),
        QStringLiteral("KIND"),    QStringLiteral("SOURCE"),      QStringLiteral("CLIENTPIDMAP"),
        QStringLiteral("LABEL"),   QStringLiteral("SORT-STRING"), QStringLiteral("NAME"),
        QStringLiteral("PROFILE"), QStringLiteral("MAILER"),      QStringLiteral("LOGO"),
        QStringLiteral("SOUND"),   QStringLiteral("KEY"),
    };
    return names.contains(name) || name.startsWith(QStringLiteral("X-AB"));
}

// "ADR" parts (post box, extended, street, city, region, postcode, country) as one line: Chinese addresses from
// the country down without separators, others from the street up with ", ".
QString addressText(const QStringList &parts)
{
    auto part = [&](int i) { return i < parts.size() ? parts.at(i).trimmed() : QString(); };
    const QStringList chinese = {part(6), part(4), part(3), part(2), part(1), part(0)};
    QStringList present;
    for (const QString &p : chinese)
        if (!p.isEmpty())
            present.append(p);
    if (isChinese(present.join(QString())))
        return present.join(QString());
    QStringList western;
    for (int i : {0, 1, 2, 3, 4, 6})
        if (!part(i).isEmpty())
            western.append(part(i));
    return western.join(QStringLiteral(", "));
}

// Whether the text is longer than the field holds (the store cuts it there).
bool overflows(const QString &field, const QString &text)
{
    const int index = PersonRecord::indexOf(field);
    if (index < 0)
        return false;
    const FieldSpec &spec = PersonRecord::schema()[size_t(index)];
    return spec.type == FieldType::Text && text::gbByteLength(text) > spec.length;
}

// The type of picture the bytes hold, for the card's TYPE.
const char *pictureType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return "PNG";
    if (bytes.startsWith("GIF8"))
        return "GIF";
    if (bytes.startsWith("BM"))
        return "BMP";
    return "JPEG";
}

} // namespace

bool isChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

Kind kindOf(const QStringList &types)
{
    for (const QString &raw : types) {
        const QString t = raw.toLower().remove(u'*').trimmed();
        if (t == u"work" || t == u"business" || t == u"单位" || t == u"工作" || t == u"company")
            return Kind::Work;
        if (t == u"home" || t == u"住宅" || t == u"家庭" || t == u"家")
            return Kind::Home;
    }
    return Kind::Personal;
}

// ---- Collector ----

void Collector::setName(const QString &name)
{
    if (m_name.isEmpty())
        m_name = clean(name);
}

void Collector::setNameParts(const QString &family, const QString &given, const QString &middle)
{
    m_family = clean(family);
    m_given = clean(given);
    m_middle = clean(middle);
}

void Collector::setGender(const QString &text)
{
    const QString t = clean(text).toLower();
    if (t == u"m" || t == u"male" || t == u"男" || t == u"男性")
        m_gender = Gender::Male;
    else if (t == u"f" || t == u"female" || t == u"女" || t == u"女性")
        m_gender = Gender::Female;
    else if (m_gender.isEmpty())
        m_gender = Gender::Unknown;
}

void Collector::setBirthday(const QString &raw)
{
    QString text = clean(raw);
    if (text.isEmpty() || m_birthday.isValid())
        return;
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression zone(QStringLiteral("(T[0-9:.]+)(Z|[+-]\\d{2}:?\\d{2})$"));
    // Outlook writes month/day/year, and "0/0/00" for none.
    static const QRegularExpression american(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    if (text == QStringLiteral("0/0/00"))
        return;
    if (const auto m = noYear.match(text); m.hasMatch()) {
        m_birthday = QDate(NoYear, m.captured(1).toInt(), m.captured(2).toInt());
        m_exact = false;
    } else if (const auto a = american.match(text); a.hasMatch()) {
        m_birthday = QDate(a.captured(3).toInt(), a.captured(1).toInt(), a.captured(2).toInt());
        m_exact = m_birthday.isValid();
    } else {
        text.replace(zone, QStringLiteral("\\1"));
        m_birthday = excelimport::parseDate(text);
        if (!m_birthday.isValid())
            m_birthday = text::parseDateText(text);
        m_exact = m_birthday.isValid() && m_birthday.year() != NoYear;
    }
    if (!m_birthday.isValid())
        extra(QStringLiteral("生日"), text);
}

void Collector::setBirthdayDate(const QDate &date, bool exact)
{
    if (!date.isValid() || m_birthday.isValid())
        return;
    m_birthday = date;
    m_exact = exact;
}

void Collector::setPortrait(const QByteArray &bytes)
{
    if (m_portrait.isEmpty())
        m_portrait = bytes;
}

void Collector::slot(const QStringList &fields, const QString &value, const QString &label)
{
    const QString text = clean(value);
    if (text.isEmpty())
        return;
    for (const QString &f : fields)
        for (const auto &[field, held] : m_fields)
            if (field == f && held == text)
                return;
    for (const QString &f : fields) {
        const bool taken = std::any_of(m_fields.begin(), m_fields.end(), [&](const auto &p) { return p.first == f; });
        if (!taken) {
            m_fields.emplace_back(f, text);
            // The field keeps what fits; the note keeps the whole.
            if (overflows(f, text))
                extra(label, text);
            return;
        }
    }
    extra(label, text);
}

void Collector::phone(Kind kind, const QString &number)
{
    const Typed *t = typedFor(QStringLiteral("TEL"), kind);
    slot({str(t->first), str(t->second)}, number, QStringLiteral("电话"));
}

void Collector::email(Kind kind, const QString &address)
{
    const Typed *t = typedFor(QStringLiteral("EMAIL"), kind);
    slot({str(t->first), str(t->second)}, address, QStringLiteral("电邮"));
}

void Collector::homePage(Kind kind, const QString &url)
{
    const Typed *t = typedFor(QStringLiteral("URL"), kind);
    slot({str(t->first), str(t->second)}, url, QStringLiteral("主页"));
}

void Collector::address(Kind kind, const QString &text, const QString &postcode)
{
    const Place &place = kind == Kind::Work ? Places[1] : Places[0];
    const QString a = clean(text), p = clean(postcode);
    const auto held = [&](FieldId f) {
        return std::any_of(m_fields.begin(), m_fields.end(), [&](const auto &x) { return x.first == str(f); });
    };
    if (held(place.address) || (a.isEmpty() && held(place.postcode))) {
        extra(QStringLiteral("地址"), p.isEmpty() ? a : a + QStringLiteral("（") + p + QStringLiteral("）"));
        return;
    }
    if (!a.isEmpty())
        m_fields.emplace_back(str(place.address), a);
    if (overflows(str(place.address), a))
        extra(QStringLiteral("地址"), a);
    if (!p.isEmpty() && !held(place.postcode))
        m_fields.emplace_back(str(place.postcode), p);
}

void Collector::field(const QString &field, const QString &value, const QString &label)
{
    slot({field}, value, label);
}

void Collector::note(const QString &text)
{
    const QString t = listsep::removeSeparators(text).trimmed();
    if (!t.isEmpty())
        m_notes.append(t);
}

void Collector::extra(const QString &label, const QString &value)
{
    const QString v = listsep::removeSeparators(value).trimmed();
    if (!v.isEmpty())
        m_extras.append(listsep::removeSeparators(label) + QStringLiteral("：") + v);
}

excelimport::ImportRow Collector::row() const
{
    excelimport::ImportRow row;
    row.name = m_name;
    if (row.name.isEmpty()) {
        if (isChinese(m_family + m_given))
            row.name = m_family + m_middle + m_given;
        else
            row.name =
                QStringList{m_given, m_middle, m_family}.filter(QRegularExpression(QStringLiteral("\\S"))).join(u' ');
    }
    row.gender = m_gender.isEmpty() ? Gender::Unknown : m_gender;
    QStringList extras = m_extras;
    if (overflows(F::姓名, row.name))
        extras.prepend(QStringLiteral("姓名：") + row.name);
    row.birthday = text::dateText(m_birthday);
    row.birthdayExact = m_exact;
    row.portrait = m_portrait;
    // Schema order, as the workbook import writes them.
    QStringList notes = m_notes;
    notes += extras;
    for (const FieldSpec &f : PersonRecord::schema()) {
        if (f.name == F::一般备注) {
            if (!notes.isEmpty())
                row.fields.emplace_back(F::一般备注, notes.join(u'\n'));
            continue;
        }
        for (const auto &[field, value] : m_fields)
            if (field == f.name)
                row.fields.emplace_back(field, value);
    }
    return row;
}

// ---- cards ----

std::optional<excelimport::ImportRow> rowOfCard(const vcard::Card &card)
{
    Collector c;
    for (const vcard::Property &p : card.properties) {
        const QString &name = p.name;
        if (name == u"FN") {
            c.setName(p.text());
        } else if (name == u"N") {
            const QStringList parts = p.components();
            c.setNameParts(parts.value(0), parts.value(1), parts.value(2));
        } else if (name == u"TEL") {
            if (p.hasType(QStringLiteral("fax")) || p.hasType(QStringLiteral("pager")))
                c.extra(labelOf(p), p.text());
            else
                c.phone(kindOf(p.types), p.text().remove(QStringLiteral("tel:")));
        } else if (name == u"EMAIL") {
            c.email(kindOf(p.types), p.text());
        } else if (name == u"URL") {
            c.homePage(kindOf(p.types), p.text());
        } else if (name == u"ADR") {
            const QStringList parts = p.components();
            c.address(kindOf(p.types), addressText(parts), parts.value(5));
        } else if (name == u"ORG") {
            const QStringList parts = p.components();
            c.field(F::单位名称, parts.value(0), labelOf(p));
            if (parts.size() > 1)
                c.field(F::部门, parts.mid(1).join(u' '), labelOf(p));
        } else if (name == u"BDAY") {
            c.setBirthday(p.text());
        } else if (name == u"NOTE") {
            c.note(p.text());
        } else if (name == u"PHOTO") {
            if (!p.binary.isEmpty())
                c.setPortrait(p.binary);
            else if (!p.broken)
                c.extra(labelOf(p), p.text());
        } else if (name == u"GENDER" || name == u"X-GENDER") {
            c.setGender(p.components().value(0));
        } else if (name == u"IMPP" || name == u"X-WEIXIN") {
            const QString v = p.text();
            const QString scheme = v.section(u':', 0, 0).toLower();
            if (name == u"X-WEIXIN" || scheme == u"weixin" || scheme == u"wechat")
                c.field(F::微信号, name == u"X-WEIXIN" ? v : v.section(u':', 1), labelOf(p));
            else if (scheme == u"qq" || scheme == u"tencent")
                c.field(F::QQ号, v.section(u':', 1), labelOf(p));
            else
                c.extra(labelOf(p), v);
        } else if (name == u"X-ANDROID-CUSTOM") {
            // Android's own rows: the nickname is kept, the rest describe the phone's database.
            const QStringList parts = p.components();
            if (parts.value(0) == u"vnd.android.cursor.item/nickname")
                c.field(F::昵称, parts.value(1), labelOf(p));
        } else if (isBookkeeping(name)) {
            continue;
        } else if (p.binary.isEmpty()) {
            bool plain = false;
            for (const Plain &f : PlainFields)
                if (name == str(f.property)) {
                    c.field(str(f.field), p.text(), labelOf(p));
                    plain = true;
                }
            if (!plain)
                c.extra(labelOf(p), p.text());
        }
    }
    excelimport::ImportRow row = c.row();
    if (row.name.isEmpty())
        return std::nullopt;
    return row;
}

const QStringList &cardFields()
{
    static const QStringList fields = [] {
        QStringList f = {F::姓名, F::性别, F::出生日, F::生日准确, F::头像};
        for (const Typed &t : TypedFields)
            f << str(t.first) << str(t.second);
        for (const Plain &p : PlainFields)
            f << str(p.field);
        for (const Place &p : Places)
            f << str(p.address) << str(p.postcode);
        f << F::单位名称 << F::部门 << F::一般备注 << F::项目名称;
        return f;
    }();
    return fields;
}

QByteArray cardOf(const QStringList &values, const QByteArray &portrait, bool exact)
{
    const QStringList &fields = cardFields();
    auto value = [&](const QString &field) { return values.value(fields.indexOf(field)); };
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    auto line = [&](const QString &text) { out += vcard::foldedLine(text.toUtf8()); };

    // A person without a name (older data, or one named only in the tree) is written under the tree's caption, so
    // that the card is read back.
    const QString name = value(F::姓名).trimmed().isEmpty() ? value(F::项目名称) : value(F::姓名);
    line(QStringLiteral("FN:") + vcard::escaped(name));
    // N: a Chinese name's first character is the family name; a Western one's last word.
    QString family, given;
    if (isChinese(name)) {
        family = name.left(1);
        given = name.mid(1);
    } else if (const qsizetype space = name.lastIndexOf(u' '); space > 0) {
        family = name.mid(space + 1);
        given = name.left(space);
    } else {
        given = name;
    }
    line(QStringLiteral("N:%1;%2;;;").arg(vcard::escaped(family), vcard::escaped(given)));
    const QString gender = value(F::性别);
    if (gender == Gender::Male || gender == Gender::Female)
        line(QStringLiteral("X-GENDER:") + (gender == Gender::Male ? u'M' : u'F'));
    if (const QDate birthday = text::parseDateText(value(F::出生日)); birthday.isValid())
        line(QStringLiteral("BDAY:") + (birthday.year() == NoYear && !exact
                                            ? birthday.toString(QStringLiteral("--MMdd"))
                                            : birthday.toString(QStringLiteral("yyyy-MM-dd"))));
    for (const Plain &p : PlainFields)
        if (const QString v = value(str(p.field)); !v.isEmpty())
            line(str(p.property) + u':' + vcard::escaped(v));
    for (const Typed &t : TypedFields)
        for (FieldId f : {t.first, t.second})
            if (const QString v = value(str(f)); !v.isEmpty())
                line(str(t.property) + QStringLiteral(";TYPE=") + QLatin1String(t.typeOut) + u':' +
                     (str(t.property) == u"URL" ? vcard::escapedUri(v) : vcard::escaped(v)));
    for (const Place &p : Places) {
        const QString a = value(str(p.address)), code = value(str(p.postcode));
        if (!a.isEmpty() || !code.isEmpty())
            line(QStringLiteral("ADR;TYPE=") + QLatin1String(p.typeOut) + QStringLiteral(":;;") + vcard::escaped(a) +
                 QStringLiteral(";;;") + vcard::escaped(code) + u';');
    }
    const QString org = value(F::单位名称), department = value(F::部门);
    if (!org.isEmpty() || !department.isEmpty())
        line(QStringLiteral("ORG:") + vcard::escaped(org) +
             (department.isEmpty() ? QString() : u';' + vcard::escaped(department)));
    if (const QString note = value(F::一般备注); !note.isEmpty())
        line(QStringLiteral("NOTE:") + vcard::escaped(note));
    if (!portrait.isEmpty()) {
        QByteArray photo = "PHOTO;ENCODING=b;TYPE=";
        photo += pictureType(portrait);
        photo += ':';
        photo += portrait.toBase64();
        out += vcard::foldedLine(photo);
    }
    out += "END:VCARD\r\n";
    return out;
}

} // namespace yw::contacts
