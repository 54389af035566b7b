#include "common/ListSeparators.h"

namespace yw::text
{

const QString &listSeparators()
{
    static const QString separators = QStringLiteral("■◎◇□⊙");
    return separators;
}

bool containsListSeparator(const QString &text)
{
    for (const QChar c : text)
        if (listSeparators().contains(c))
            return true;
    return false;
}

QString removeListSeparators(const QString &text)
{
    if (!containsListSeparator(text))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (!listSeparators().contains(c))
            clean.append(c);
    return clean;
}

} // namespace yw::text
