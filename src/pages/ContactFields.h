#pragma once

#include <QString>
#include <QStringList>

// The eighteen contact fields and the captions their selectors show. The work phone, work e-mail and work home
// page fields also go by the prefixes "业务" and "学校", which follow the career type; all three forms name the
// same field.
namespace yw::contact
{

inline const QString WorkPrefix = QStringLiteral("单位");
inline const QString BusinessPrefix = QStringLiteral("业务");
inline const QString SchoolPrefix = QStringLiteral("学校");

// The field a selector caption names; empty when it names none.
QString fieldOfCaption(const QString &caption);

// The six work fields a prefix renames, in menu order: "单位电话", "单位电话2", "单位电邮", "单位电邮2", "单位主页",
// "单位主页2".
const QStringList &prefixedFields();

// A work field's caption under a prefix ("单位电邮2", "学校" → "学校电邮2"); other fields are their own caption.
QString captionOf(const QString &field, const QString &prefix);

// A caption that names a prefixed work field, renamed to the prefix given ("学校电邮2", "业务" → "业务电邮2");
// every other caption comes back unchanged.
QString renamedForPrefix(const QString &caption, const QString &prefix);

} // namespace yw::contact
