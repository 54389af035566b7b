#pragma once

#include "contacts/VCard.h"
#include "excel/ExcelImport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace yw::contacts
{

// The year a birthday without one is stored with ("--0307" becomes 1604年3月7日, not marked exact). 1604 is a leap
// year, so 29 February fits, and no living person was born in it; a card written for such a date leaves the year
// out again.
inline constexpr int NoYear = 1604;

// Where a phone number, mail address, home page or address belongs.
enum class Kind {
    Personal, // "cell", and values without a kind
    Home,
    Work,
};

// Gathers one person's fields as the contact formats hand them over. Each typed value takes the first free field
// of its kind ("个人电话", then "个人电话2"); a value with no free field, and anything the record has no place for,
// becomes a short line of its own under the note ("电话：…"), and so does the whole of a text longer than its field
// holds (the field keeps what fits). Every text loses the list separators, and a value already held by its field
// is not taken twice.
class Collector
{
public:
    void setName(const QString &name);
    // N's parts: family and given names joined without a space when either is Chinese, else "given family".
    void setNameParts(const QString &family, const QString &given, const QString &middle = {});
    void setGender(const QString &text); // "M", "F", "男", "女", "male", "female"; anything else is unknown
    // A vCard or spreadsheet birthday: "1980-05-03", "19800503", "1980-05-03T00:00:00Z", "--0503", "--05-03",
    // "1980年5月3日"; a text that is not a date goes to the note lines.
    void setBirthday(const QString &text);
    // A birthday found otherwise (an ID number, an age); an invalid date is ignored.
    void setBirthdayDate(const QDate &date, bool exact);
    void setPortrait(const QByteArray &bytes);

    void phone(Kind kind, const QString &number);
    void email(Kind kind, const QString &address);
    void homePage(Kind kind, const QString &url);
    void address(Kind kind, const QString &text, const QString &postcode);
    // A field of the record without kinds ("昵称", "单位名称", "QQ号"); a second, different value goes to the note
    // lines under the label.
    void field(const QString &field, const QString &value, const QString &label);
    void note(const QString &text);
    // A value the record has no place for.
    void extra(const QString &label, const QString &value);

    bool hasName() const { return !m_name.isEmpty(); }
    // The row the Excel import writes; the note lines follow the note.
    excelimport::ImportRow row() const;

private:
    void slot(const QStringList &fields, const QString &value, const QString &label);

    QString m_name;
    QString m_family, m_given, m_middle;
    QString m_gender;
    QDate m_birthday;
    bool m_exact = false;
    QByteArray m_portrait;
    std::vector<std::pair<QString, QString>> m_fields;
    QStringList m_notes;
    QStringList m_extras;
};

// The kind a vCard TYPE list or a spreadsheet's type cell ("* Home", "Work", "Mobile", "手机") names.
Kind kindOf(const QStringList &types);

// A card's person, or none when the card gives no name.
std::optional<excelimport::ImportRow> rowOfCard(const vcard::Card &card);

// The fields a card is written from, in this order; "头像" is read as bytes, "生日准确" as a logical value.
const QStringList &cardFields();
// A vCard 3.0 card (UTF-8, folded, CRLF) for a person whose cardFields() values are given in that order; the texts
// of "头像" and "生日准确" are not used, their values come as portrait and exact. A person whose "姓名" is empty is
// written under the tree caption "项目名称". Every value is escaped, so none can end its line or the card.
QByteArray cardOf(const QStringList &values, const QByteArray &portrait, bool exact);

// True when the text holds a Han character: such names are written without a space between family and given
// names.
bool isChinese(const QString &text);

} // namespace yw::contacts
