#pragma once

#include "excel/WorkbookBridge.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

// Reading a list of people from a workbook and adding them to the store. The header row is recognised by the usual
// Chinese captions of contact lists; every cell loses its spaces (half- and full-width) and any list separator
// before use.
namespace excelimport
{

inline const QString NoHeaderTitle = QStringLiteral("提示：");
inline const QString NoHeaderText =
    QStringLiteral("含有 “姓名”表头的Excel文件才能导入，\n此Excel文件不符合要求，导入失败。");
inline const QString HeaderOnlyTitle = QStringLiteral("提示");
inline const QString HeaderOnlyText = QStringLiteral("您要导入的Excel文件仅含有表头而没有人员名单，不能导入。");

// The field a header names ("姓名" for "客户姓名", "个人电话" for "手机"), or "年龄" and "身份证", which only serve
// to derive the birthday; empty for a header the table does not know. The header is compared exactly.
QString targetOfHeader(const QString &header);
bool isNameHeader(const QString &header);
// "教师" → "企业事业单位人员"; a text outside the table gives the empty text.
QString normalisedCareerType(const QString &text);
// "男" for "男" or "男性", "女" for "女" or "女性", "未知" for anything else.
QString normalisedGender(const QString &text);
// A cell made ready for use: spaces and list separators removed.
QString cleanedCell(const QString &text);

// The date a birthday cell reads as: "2024年3月7日", "2024-3-7", "2024/03/07", "2024.3.7" or "20240307", each
// optionally followed by a time of day; invalid for anything else or a day that does not exist.
QDate parseDate(const QString &text);
// The birth date in characters 7 to 14 of an ID number (year, month, day); invalid when they are not a date or a
// day after today.
QDate birthdayOfIdNumber(const QString &idNumber, const QDate &today);
// The date n years before today for an age text "n岁" or "n"; invalid when the text does not start with a number.
QDate birthdayOfAge(const QString &age, const QDate &today);

// One person read from a row.
struct ImportRow {
    QString name;
    QString gender;   // "男", "女" or "未知"
    QString birthday; // as "2024年3月7日"; empty when no date resulted
    // Every other mapped field with its cell text (the career type normalised), in schema order.
    std::vector<std::pair<QString, QString>> fields;
    // Set by imports that know them (contact files); a workbook leaves both empty.
    bool birthdayExact = false; // "生日准确"; written only with a birthday
    QByteArray portrait = {};   // "头像"; written when not empty
};

struct ImportSheet {
    enum class Status {
        Ready,
        NoNameHeader, // the file was read and has no name header: show NoHeaderText
        HeaderOnly,   // show HeaderOnlyText
        Unreadable,   // the file could not be read (or the reading was cancelled): show reason
    };
    Status status = Status::NoNameHeader;
    QString reason; // why an Unreadable file could not be read, in the user's words
    int sheet = -1; // the sheet the header was found on
    std::vector<ImportRow> rows;
    int skipped = 0;           // entries not taken
    QStringList skippedDetail; // the first few of them with the reason, as "第5行：没有姓名"
};

// How many skipped entries ImportSheet::skippedDetail names.
inline constexpr int SkippedDetailCount = 5;

// Finds the header on the first sheet whose first row holds a name header (reading each first row until five
// empty cells in a row), maps the header row's columns (the rightmost of two columns for one field wins), and
// reads the rows below down to the last name before five empty name cells. Rows that hold something but no name,
// and named rows after the end, are skipped and counted. Only the first birthday source that has a column is used:
// the birthday column, else the ID number, else the age. A set cancel flag ends the reading with Unreadable.
ImportSheet readSheet(const InputBook *book, const QDate &today, const std::atomic<bool> *cancel = nullptr);

// What an import did with the persons of its file, as the user chose in the preview.
struct ImportCounts {
    int added = 0;
    int updated = 0;   // existing persons with at least one field written
    int unchanged = 0; // chosen for an update that had nothing to write
    int skipped = 0;   // left out by the user
};

// The first line of every import's message: "新增N人、更新M人、跳过K人。", with "另有U人没有需要填写或更改的内容。"
// when an update had nothing to write.
QString countsText(const ImportCounts &counts);
// The message after an import: countsText, then the entries of the file that were not taken ("文件中另有M项没有
// 导入："), the first of them one a line with the reason.
QString summaryText(const ImportSheet &sheet, const ImportCounts &counts);
inline const QString SummaryTitle = QStringLiteral("提示");

// A person the import added, for the tree to show.
struct ImportedPerson {
    int number;
    QString name;
    QString gender;
};

struct ImportResult {
    bool ok = false;
    bool cancelled = false; // nothing was written because the cancel flag was set
    QString error;          // why nothing was written
    std::vector<ImportedPerson> people;
};

// Adds one record per row, numbered on from the largest item number, in one transaction. With a parent, the new
// numbers are appended to its child list in that transaction; without one the people become top-level items
// after the last one. On any failure (the parent missing included) the store is left as it was. The progress
// callback, if given, hears (rows written, rows) now and then; a cancel flag set by then (or at any row) rolls the
// transaction back.
ImportResult writeRows(PersonStore &store, const std::vector<ImportRow> &rows, std::optional<int> parent,
                       const std::function<void(int, int)> &progress = {}, const std::atomic<bool> *cancel = nullptr);

} // namespace excelimport

} // namespace yw
