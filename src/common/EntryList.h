#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The memo list format shared by events, products, orders, goods lines and file lists: every entry is its fields
// in order, each followed by the field separator, and the entry is closed by the entry separator; entries follow
// one another with nothing between them, and an empty list is the empty text. There is no escape: no field may
// contain either separator (see ListSeparators.h).
namespace yw::entrylist
{

QString encode(const QList<QStringList> &entries, QChar fieldSeparator, QChar entrySeparator);

// Splits at every entry separator (a last piece that is empty is dropped, every other piece is an entry, even an
// empty one), then each piece at every field separator; the first fieldCount parts become the fields, missing
// ones are empty and any beyond are ignored. Every separator is a single UTF-16 unit, so a character of another
// script never matches one.
QList<QStringList> decode(const QString &text, int fieldCount, QChar fieldSeparator, QChar entrySeparator);

} // namespace yw::entrylist
