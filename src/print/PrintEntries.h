#pragma once

#include "print/PrintSheet.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace yw
{

// One line of the field grid "资料高表": a piece of the person's data the user may put on the printed sheet.
struct PrintFieldEntry {
    QString field; // the record's field, or "年龄", "生肖", "星座" for the values computed from "出生日"
    QString label; // as printed: the career page's caption for the career fields, "邮编" for "单位邮编"
    QString state; // "默认项目", "有数据" or "无数据"
    QString value; // the text printed
    bool selected = false;
};

// One picture of the picture grid "图片高表".
struct PrintPictureEntry {
    QString path;
    bool selected = false;
};

// The entries of the one-person sheet and the builders of the two printed sheets.
namespace printsheet
{

inline const QString FixedState = QStringLiteral("默认项目");
inline const QString HasDataState = QStringLiteral("有数据");
inline const QString NoDataState = QStringLiteral("无数据");

// "姓名", "性别" and "头像" lead every entry list, always selected and never changed by the user.
inline constexpr int FixedCount = 3;

// The record's fields the entries are read from, as the store gives them.
using PersonFields = QHash<QString, QVariant>;
const QStringList &sourceFields();

// The person's entries in grid order. Without allEntries an entry whose field is empty is left out ("年龄", "生肖"
// and "星座" follow "出生日"); the fixed three are always there. Selections: the fixed three selected, all others
// not. "Today" is the clock's day, for the age.
QList<PrintFieldEntry> fieldEntries(const PersonFields &person, bool allEntries, const QDate &today);

// The data sheet: five columns (160, 600, 160, 400, 280), name and gender in row 0, the selected entries below in
// entry order (long lines over columns 1 to 3, four-row memo blocks, two short entries per row), the portrait
// merged over column 4 from row 0 down to at least row 5 and to the end of a memo block that starts beside it.
PrintSheet buildDataSheet(const QList<PrintFieldEntry> &entries, const QByteArray &portrait);

// The picture sheet: one column, one row per picture, each picture centred in its cell.
PrintSheet buildPictureSheet(const QStringList &paths);

// Sheet geometry, in sheet units.
inline constexpr int DataRowHeight = 55;
inline constexpr int PictureRowHeight = 1600;
inline constexpr int PictureColumnWidth = 1000;

} // namespace printsheet
} // namespace yw
