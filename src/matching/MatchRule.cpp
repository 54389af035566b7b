#include "matching/MatchRule.h"

#include "common/TextRules.h"

namespace yw::matching
{

namespace
{

void addDistinct(QStringList &list, const QString &value)
{
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

} // namespace

QString normalName(const QString &name)
{
    const QString half = text::toHalfWidth(name);
    QString result;
    result.reserve(half.size());
    for (const QChar c : half)
        if (!c.isSpace())
            result.append(c);
    return result;
}

QString normalPhone(const QString &phone)
{
    const QString half = text::toHalfWidth(phone);
    bool plus = false;
    bool seenDigit = false;
    QString digits;
    digits.reserve(half.size());
    for (const QChar c : half) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
            seenDigit = true;
        } else if (c == QLatin1Char('+') && !seenDigit) {
            plus = true;
        }
    }
    if (plus && digits.startsWith(QLatin1String("86")))
        digits.remove(0, 2);
    else if (!plus && digits.startsWith(QLatin1String("0086")))
        digits.remove(0, 4);
    else if (!plus && digits.size() == 13 && digits.startsWith(QLatin1String("861")))
        digits.remove(0, 2);
    return digits.size() >= MinPhoneDigits ? digits : QString();
}

QString normalEmail(const QString &email)
{
    const QString trimmed = text::trimLine(text::toHalfWidth(email)).trimmed();
    if (!trimmed.contains(QLatin1Char('@')))
        return {};
    return trimmed.toLower();
}

const std::vector<FieldId> &phoneFields()
{
    static const std::vector<FieldId> fields = {F::个人电话,  F::个人电话2, F::家庭电话,
                                                F::家庭电话2, F::单位电话,  F::单位电话2};
    return fields;
}

const std::vector<FieldId> &emailFields()
{
    static const std::vector<FieldId> fields = {F::个人电邮, F::个人电邮2, F::单位电邮, F::单位电邮2};
    return fields;
}

bool PersonKeys::sharesContact(const PersonKeys &other) const
{
    for (const QString &p : phones)
        if (other.phones.contains(p))
            return true;
    for (const QString &e : emails)
        if (other.emails.contains(e))
            return true;
    return false;
}

PersonKeys keysOf(const PersonRecord &record)
{
    PersonKeys keys;
    if (record.text(F::性别) == Gender::Group)
        return keys;
    keys.name = normalName(record.text(F::姓名));
    for (FieldId field : phoneFields())
        addDistinct(keys.phones, normalPhone(record.text(field)));
    for (FieldId field : emailFields())
        addDistinct(keys.emails, normalEmail(record.text(field)));
    return keys;
}

Verdict compare(const PersonKeys &a, const PersonKeys &b)
{
    if (a.name.isEmpty() || a.name != b.name)
        return Verdict::Different;
    return a.sharesContact(b) ? Verdict::Match : Verdict::Possible;
}

} // namespace yw::matching
