#pragma once

#include <QString>
#include <QStringList>

// How the records refer to related files. In memory a reference is the file's full path; stored, the first
// occurrence of the related-files folder's path (letters compared without regard to case) becomes "⊙", so a
// database moved together with its "相关资料" folder still finds every file. A list of references is stored as the
// stored forms, each followed by "◎". There is no escaping: a path holding "◎" cannot be stored. None reaches a
// list: every file is recorded as RelatedFiles::bringIn placed it, and the copy rule names no file with a separator.
namespace yw::fileref
{

inline constexpr QChar FolderMark = QChar(0x2299); // "⊙"
inline constexpr QChar EndMark = QChar(0x25CE);    // "◎"

// The stored form of a full path; a path outside the folder (or any path when the folder is empty) is unchanged.
QString storedForm(const QString &path, const QString &folder);
// The full path of a stored form: its first "⊙" becomes the folder's path.
QString resolve(const QString &stored, const QString &folder);

// The memo text of a list: every entry's stored form followed by "◎"; an empty list is the empty text.
QString encodeList(const QStringList &paths, const QString &folder);
// The full paths of a memo text, in order. Empty pieces (the one after the last "◎" among them) are dropped.
QStringList decodeList(const QString &memo, const QString &folder);

} // namespace yw::fileref
