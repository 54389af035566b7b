#pragma once

#include <QString>

namespace yw
{

// What can be told of a database file from its bytes alone, without a password: enough to say why a file that
// would not open did not, in words a user can act on.
enum class FileCondition {
    Missing,       // no such file, or not a regular file
    Empty,         // zero bytes
    NotDatabase,   // neither a plain SQLite file nor anything an encrypted one could be
    HeaderDamaged, // a plain SQLite file whose header holds impossible values
    Truncated,     // a plain SQLite file shorter than its header says, or not whole pages
    Plain,         // a plain SQLite file that looks whole
    Encrypted,     // whole pages of what looks like ciphertext: a protected file, if anything
};

// Reads at most the first page; never writes.
FileCondition examineDatabaseFile(const QString &path);

} // namespace yw
