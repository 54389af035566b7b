#include "app/CommonGroups.h"

#include "common/TextRules.h"

namespace yw::CommonGroups
{

QStringList fromText(const QString &text)
{
    if (text.isEmpty())
        return {QStringLiteral("亲人"), QStringLiteral("朋友"), QStringLiteral("同事")};
    if (!text.contains(Separator))
        return {text};
    return text.split(Separator);
}

std::optional<QString> normalise(const QString &typed)
{
    QString text = text::removeAllSpaces(typed);
    if (QString(text).remove(Separator).isEmpty())
        return std::nullopt;
    const QString doubled = QString(2, Separator);
    while (text.contains(doubled))
        text.replace(doubled, QString(Separator));
    if (text.startsWith(Separator))
        text.remove(0, 1);
    if (text.endsWith(Separator))
        text.chop(1);
    static const QString forbidden = QStringLiteral(".,，;；\\/");
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : forbidden) {
        if (text.contains(c))
            return std::nullopt;
    }
    return text;
}

} // namespace yw::CommonGroups
