#pragma once

#include <QByteArray>
#include <QString>

namespace yw
{

// The program's own HTML help, carried as a resource and written beside the program so that the desktop's
// browser can show it.
class HelpFile
{
public:
    static QString fileName(); // "我的缘网簿使用帮助.html"
    static QByteArray builtInCopy();
    // MD5 of the built-in copy, as 32 lower-case hexadecimal characters.
    static QString expectedDigest();

    // Makes sure the folder holds the built-in copy: writes it when the file is missing or its digest differs
    // (a copy edited or damaged by someone). Returns the file's path, or empty text when it could not be written.
    static QString ensureWritten(const QString &folder);
};

} // namespace yw
