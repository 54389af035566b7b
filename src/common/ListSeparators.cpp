#include "common/ListSeparators.h"

#include <algorithm>

namespace yw::listsep
{

QString all()
{
    const QChar separators[] = {Field, Entry, LineField, LineEnd, Folder};
    return QString(separators, 5);
}

bool isSeparator(QChar c)
{
    return c == Field || c == Entry || c == LineField || c == LineEnd || c == Folder;
}

bool containsSeparator(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isSeparator);
}

QString removeSeparators(const QString &text)
{
    if (!containsSeparator(text))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (!isSeparator(c))
            clean.append(c);
    }
    return clean;
}

} // namespace yw::listsep
