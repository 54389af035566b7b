#pragma once

#include "excel/ExcelExport.h"
#include "excel/ExcelImport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace yw
{

class PersonStore;

// Contact files in and out: vCard (.vcf) and CSV tables as phones and mail programs write them.
namespace contacts
{

inline const QString MessageTitle = QStringLiteral("提示");
inline const QString NothingFoundText =
    QStringLiteral("此文件中没有可导入的联系人：vCard文件要含有带姓名的名片，CSV文件要含有“姓名”或“Name”等表头。");

// ---- CSV ----

// The rows of a CSV text: comma or tab separated (the one the first line has more of), fields in double quotes
// may hold separators, doubled quotes and line breaks. Empty lines are left out.
std::vector<QStringList> parseCsv(const QString &text);
// A table as CSV: UTF-8 with a byte-order mark (so spreadsheet programs read Chinese correctly), commas, CRLF,
// fields quoted when they hold a comma, a quote, a line break or edge spaces.
QByteArray csvOf(const QStringList &header, const std::vector<QStringList> &rows);

// ---- reading a file ----

// A .vcf file (by its extension, else by a BEGIN:VCARD in it) or a CSV file read into rows for
// excelimport::writeRows. Status NoNameHeader (show NothingFoundText) when no person could be read; skipped counts
// the cards or rows that were not taken (no name, broken cards).
excelimport::ImportSheet readContactFile(const QByteArray &bytes, const QString &path, const QDate &today);
excelimport::ImportSheet readVCards(const QByteArray &bytes);
// CSV columns are taken by the workbook import's header table and birthday rules (a birthday column, else an ID
// number, else an age) and by the column names of Google Contacts and Outlook exports ("Given Name",
// "E-mail 1 - Value", "Mobile Phone", "Home Street", …); texts keep their spaces and lose the list separators.
excelimport::ImportSheet readCsv(const QByteArray &bytes, const QDate &today);

// "已导入N人，跳过M项。" for the message after an import.
QString importedText(const excelimport::ImportSheet &sheet);

// ---- writing ----

// One vCard 3.0 card per person, in the given order; missing records are left out. The progress callback, if
// given, hears (people done, people) now and then.
QByteArray cardsOf(PersonStore &store, const std::vector<int> &numbers,
                   const std::function<void(int, int)> &progress = {});

// Writes the bytes so that an existing file is replaced only by a complete new one. The message is
// excelexport::DoneText, or FailedPrefix with the reason.
excelexport::Outcome saveBytes(const QByteArray &bytes, const QString &path);
// The export page's table as CSV.
excelexport::Outcome writeCsv(const excelexport::Table &table, const QString &path);

} // namespace contacts

} // namespace yw
