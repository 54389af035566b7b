#pragma once

#include <QByteArray>
#include <QString>

namespace yw::referencepages
{

// The five reference pages the program carries, in the order of the tools page's options. Each is an HTML 4.0
// document in GBK without a character-set declaration; a copy is written into the settings folder, where the user
// may edit it, and the browser shows that copy.
constexpr int Count = 5;

// "各国首都.htm", "国际区号.htm", "省巿简称.htm", "求助电话.htm", "邮编区号.htm"; empty for any other index.
QString fileName(int page);

// The built-in copy, byte for byte; empty for an unknown index.
QByteArray builtIn(int page);

// The copy's path in the settings folder (given with or without a trailing "/").
QString filePath(const QString &settingsFolder, int page);

// Writes the built-in copy when no file of that name exists, or when the file there is, byte for byte, a copy an
// earlier version of the program wrote (so corrected data reaches users who never edited the page). Any other
// file, one the user edited among them, is never touched; a failed write is not reported: the caller shows
// whatever is at the path.
void writeIfMissing(const QString &settingsFolder, int page);
void writeAllMissing(const QString &settingsFolder);

// Whether these bytes are a built-in copy of the page from an earlier version of the program.
bool isEarlierBuiltIn(int page, const QByteArray &bytes);

// A page file as text: the pages carry no character-set declaration, so the bytes are read as GBK.
QString decode(const QByteArray &bytes);

} // namespace yw::referencepages
