#pragma once

#include <QDate>
#include <QString>

namespace yw::bench
{

// Shape of the reference database the benchmarks run on.
struct ReferenceShape {
    int persons = 100000;
    int bigGroupChildren = 10000; // one group holds this many persons directly (0 for none)
};

// Builds (once per shape, kept in the temporary folder) a store of realistic persons in groups three levels deep,
// some persons listed under two parents, with events, products and related-file entries. Returns the file path.
QString referenceDatabase(const ReferenceShape &shape, const QString &password = {});

// The day the benchmarks take as today: the current events of the reference database lie around it.
QDate referenceToday();

// Item numbers of the persons in the database of that shape: 1 is the root, then groups, then persons.
int firstPersonNumber(const ReferenceShape &shape);

} // namespace yw::bench
