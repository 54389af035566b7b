#pragma once

#include "store/PersonRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

// When two records are taken for the same person. Names, phone numbers and e-mail addresses are compared in a
// normal form:
// - a name without any space (ASCII, full-width, tabs and other blanks) and with the full-width forms made
//   half-width (common/TextRules' toHalfWidth); letter case counts, so "Li Lei" and "li lei" stay apart;
// - a phone number as its digits only, full-width digits made ASCII, the country code of China taken off when it
//   leads: "+86", "0086", or a bare "86" in front of an eleven-digit mobile number starting with 1 (a bare "86"
//   before anything else is kept, since 86 also begins ordinary numbers). Fewer than five digits is no number
//   ("无", "-", "0" are placeholders, not phones);
// - an e-mail address trimmed of spaces, made half-width and lower case; a text without "@" is no address.
// A *match* is the same name and at least one equal phone or address in any of the phone or e-mail fields (a work
// phone of one may equal the personal phone of the other). A *possible match* is the same name with no shared
// phone or address. Equal phones or addresses under different names (a family phone) are neither. An empty name
// matches nothing, and groups are never matched.
namespace yw::matching
{

inline constexpr int MinPhoneDigits = 5;

QString normalName(const QString &name);
// The empty text when the value is no usable number.
QString normalPhone(const QString &phone);
// The empty text when the value is no address.
QString normalEmail(const QString &email);

// The fields that hold phone numbers ("个人电话" … "单位电话2") and e-mail addresses ("个人电邮" … "单位电邮2").
const std::vector<FieldId> &phoneFields();
const std::vector<FieldId> &emailFields();

// The keys of one person: normal name, and the distinct normal phones and addresses of its contact fields.
struct PersonKeys {
    QString name;
    QStringList phones;
    QStringList emails;

    // Whether the two share a phone or an address.
    bool sharesContact(const PersonKeys &other) const;
};
PersonKeys keysOf(const PersonRecord &record);

enum class Verdict { Different, Possible, Match };
// The rule applied to two persons' keys.
Verdict compare(const PersonKeys &a, const PersonKeys &b);

} // namespace yw::matching
