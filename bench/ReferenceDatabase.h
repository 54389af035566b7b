#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace benchmark
{
class State;
}

struct sqlite3;

namespace yw::excelimport
{
struct ImportRow;
}

namespace yw::bench
{

// Shape of the reference database the benchmarks run on.
struct ReferenceShape {
    int persons = 100000;
    int bigGroupChildren = 10000; // one group holds this many persons directly (0 for none)
};

// How a protected copy is keyed: as the store keys it (Argon2id, see FileKey), or by SQLCipher's own PBKDF2
// derivation from the passphrase, the way the store keyed files before, kept to compare with.
enum class Keying { Store, SqlcipherPbkdf2 };

// Builds (once per shape, kept in the temporary folder) a store of realistic persons in groups three levels deep,
// some persons listed under two parents, with events, products and related-file entries. Returns the file path;
// with a password, that of a protected copy.
QString referenceDatabase(const ReferenceShape &shape, const QString &password = {}, Keying keying = Keying::Store);

// The day the benchmarks take as today: the current events of the reference database lie around it.
QDate referenceToday();

// Item numbers of the persons in the database of that shape: 1 is the root, then groups, then persons.
int firstPersonNumber(const ReferenceShape &shape);
// The group that holds bigGroupChildren persons directly.
int bigGroupNumber(const ReferenceShape &shape);

// A fresh copy of the reference database under the name, in a temporary folder kept for the run, for a benchmark
// that changes it; empty when it could not be made.
QString scratchCopy(const ReferenceShape &shape, const QString &name);
// A file in that folder.
QString scratchPath(const QString &name);

// For the floors of imports, on a file opened with plain SQLite: the rows inserted as the import writes them
// (numbered on from the largest item number; one prepared statement for each set of fields), and their numbers
// appended to the parent's child list.
std::vector<int> plainInsertRows(sqlite3 *db, const std::vector<excelimport::ImportRow> &rows);
void plainAppendChildren(sqlite3 *db, int parent, const std::vector<int> &numbers);
// The floor of an import, every iteration of the state: a fresh file from freshFile, opened with plain SQLite (not
// timed), the rows inserted and appended to the parent's child list in one transaction (timed).
void timePlainImport(benchmark::State &state, const std::function<QString()> &freshFile,
                     const std::vector<excelimport::ImportRow> &rows, int parent);

} // namespace yw::bench
