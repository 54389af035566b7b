#pragma once

#include "excel/WorkbookBridge.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace yw
{

class PersonStore;

// Exporting people to a workbook: one row per person, one column per chosen field, under the captions that fit the
// people's career type.
namespace excelexport
{

inline const QString NoChildrenText = QStringLiteral("此项没有子项人员。");
inline const QString NothingTickedText = QStringLiteral("请勾选要导出的项目.");
inline const QString DoneText = QStringLiteral("导出完毕。");
inline const QString FailedPrefix = QStringLiteral("导出失败：");
inline const QString MessageTitle = QStringLiteral("提示");
inline const QString SaveDialogTitle = QStringLiteral("导出EXCEL名单");

// The first and last field positions (1-based, schema order) that can be exported: "姓名" to "职业备注".
inline constexpr int FirstField = 11;
inline constexpr int LastField = 64;

enum class Choice {
    ThisPerson,        // "仅此人"
    Children,          // "子项人员": the direct children that are persons, groups skipped
    PersonAndChildren, // "此人及子项人员"
};

struct Entry {
    int number;
    QString careerType;
};

// The people a menu choice on the item exports, in order. Records that are missing are left out. An empty list
// for Children means NoChildrenText.
std::vector<Entry> chooseEntries(PersonStore &store, int number, Choice choice);

// The career category whose captions the columns get: the first of no type, "政府机关单位人员", "企业事业单位人员",
// "个体、自由职业", "农林牧渔业", "打工者", "部队", "学生" that any entry has; none when no entry has one of these.
std::optional<QString> chooseCategory(const std::vector<Entry> &entries);

// A field's caption for a career type: the label the career page gives it ("学校名称" for a student's "单位名称",
// "业务电话" for a self-employed person's "单位电话"), "公历出生日" for "出生日", "邮编" for "单位邮编", and the field
// name for the rest. For a type the career page does not know, the relabelled fields have an empty caption.
QString caption(int position, const QString &careerType);

struct Column {
    QString caption;
    int position; // 1-based field position
};

// The columns offered for a category: every field from FirstField to LastField under its caption, a caption that
// is already listed skipped. None without a category.
std::vector<Column> columnsFor(const std::optional<QString> &category);

struct Table {
    QStringList header;
    std::vector<QStringList> rows; // each as long as the header
};

// The header is the ticked columns' captions in order. For each entry whose record exists (the first record with
// its number), a row gets each ticked field's value under every column whose caption equals that field's caption
// for the person's own career type; a value with no such column is not written, a cell with no value stays empty.
// An empty "姓名" is written as the item's caption in the tree, so that every row names its person (and an import
// of the file takes it). The progress callback, if given, hears (rows built, entries) now and then.
Table buildTable(PersonStore &store, const std::vector<Entry> &entries, const std::vector<Column> &ticked,
                 const std::function<void(int, int)> &progress = {});

struct Outcome {
    bool ok = false;
    QString message; // DoneText, or FailedPrefix followed by the reason
};

// Writes the table as the first sheet "sheet1" of a new workbook (header in row 0) and saves it. The message is
// DoneText only when the file was written.
Outcome writeTable(const Table &table, const QString &path, BookFormat format,
                   const WorkbookBridge &bridge = WorkbookBridge::standard());

} // namespace excelexport

} // namespace yw
