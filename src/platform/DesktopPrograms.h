#pragma once

#include "platform/Shell.h"

#include <QByteArray>

// The desktop's registry of programs by file type, read through GIO: the shared MIME database gives a file's type
// (from its name and its first bytes), the desktop entries in the XDG data folders and the mimeapps.list files
// give the programs and the default. Programs are started by GIO from their desktop entry: the Exec line's field
// codes are expanded with the file as one argument each, and no shell runs in between.
namespace yw::desktopprograms
{

// The file's MIME type, e.g. "text/html"; "application/octet-stream" when nothing more is known.
QByteArray contentTypeOf(const QString &filePath);
// The programs registered for the file's type, the default first; each listed once.
QList<ProgramChoice> programsFor(const QString &filePath);
OpenOutcome openWithDefault(const QString &filePath);
// Starts the program with the desktop-entry id programId on the file; false when no such entry exists or the
// program could not be started.
bool openWith(const QString &programId, const QString &filePath);

} // namespace yw::desktopprograms
