#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace yw
{

// The group names offered for quick group creation, stored in "TYFZ" as names joined by "、".
namespace CommonGroups
{

inline const QChar Separator = QChar(0x3001); // "、"

// The list for a stored text: the default "亲人", "朋友", "同事" for an empty text, else the names.
QStringList fromText(const QString &text);

// The text typed by the user made ready for storing: spaces removed, runs of "、" made single, one leading and
// one trailing "、" dropped. No value when nothing remains or the text holds a character that cannot be part of
// a group list (".", ",", "，", ";", "；", "\", "/").
std::optional<QString> normalise(const QString &typed);

} // namespace CommonGroups

} // namespace yw
