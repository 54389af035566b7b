#pragma once

#include <QString>

namespace yw
{

// Names of the files and folders that make up a database.
namespace DatabasePaths
{

// Filter of the database file dialogs.
QString fileFilter();
// Name of the folder beside a database that keeps the files its records refer to.
QString relatedFilesName(); // "相关资料"

// The path under which a chosen name is created: the file name in lower case, ".edb" appended unless it ends so
// already. The folder part stays as chosen, since on a case-sensitive file system a lower-cased folder may not
// exist.
QString forNewDatabase(const QString &chosen);
// The folder of a file, ending in "/".
QString folderOf(const QString &filePath);
// The related-files folder of a database folder, ending in "/".
QString relatedFilesFolder(const QString &databaseFolder);

// The folder a database file dialog starts in: the remembered folder when it is still usable, else the program's
// folder followed by "/". A remembered folder is usable when it exists, and, if it is the root of a volume, when
// that volume holds more than 50 MB (so an empty card reader slot is not offered).
QString initialDialogFolder(const QString &remembered, const QString &runFolder);

} // namespace DatabasePaths

} // namespace yw
