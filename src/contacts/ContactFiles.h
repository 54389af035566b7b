#pragma once

#include "excel/ExcelExport.h"
#include "excel/ExcelImport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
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

// The largest contact file read: far above any real address book (ten thousand cards with photos stay well below),
// so that a damaged or hostile file cannot take the machine's memory.
inline constexpr qint64 MaxFileBytes = 100LL * 1024 * 1024;
inline const QString MaxFileText = QStringLiteral("100 MB");

// What a reading has to tell beyond its rows.
struct ReadReport {
    QString refusal;   // the file was not read, and why (shown instead of NothingFoundText)
    QStringList notes; // said after the import: cards whose text could not be decoded, quotes that were not closed
};

// ---- CSV ----

// The rows of a CSV text: comma or tab separated (the one the first line has more of), fields in double quotes
// may hold separators, doubled quotes and line breaks. Empty lines are left out. A quote that opens a field and is
// never closed is taken as a plain character (the rest of the file would otherwise become one field); the lines
// where such quotes stood (counted from 1) are added to strayQuoteLines. When cancel becomes true, no rows.
std::vector<QStringList> parseCsv(const QString &text, std::vector<int> *strayQuoteLines = nullptr,
                                  const std::atomic<bool> *cancel = nullptr);
// A table as CSV: UTF-8 with a byte-order mark (so spreadsheet programs read Chinese correctly), commas, CRLF,
// fields quoted when they hold a comma, a quote, a line break, a tab or edge spaces. A cell a spreadsheet would take
// for a formula (beginning with "=", "+", "-", "@", a tab or a carriage return, unless it is plainly a number or a
// phone number) is written quoted behind an apostrophe, so that it shows as text; readCsv takes the apostrophe off
// again.
QByteArray csvOf(const QStringList &header, const std::vector<QStringList> &rows);

// ---- reading a file ----

// A .vcf file (by its extension, else by a BEGIN:VCARD in it) or a CSV file read into rows for
// excelimport::writeRows. Status NoNameHeader (show the report's refusal, else NothingFoundText) when no person
// could be read; skipped counts the cards or rows that were not taken (no name, broken cards). Both readers take
// UTF-16 (with or without a byte-order mark), UTF-8 and GB18030 files. When cancel becomes true (it is looked at
// every few hundred lines), reading stops and gives no rows.
excelimport::ImportSheet readContactFile(const QByteArray &bytes, const QString &path, const QDate &today,
                                         ReadReport *report = nullptr, const std::atomic<bool> *cancel = nullptr);
// The file at path: refused with a message naming the limit when it is larger than MaxFileBytes, before it is read.
excelimport::ImportSheet readContactPath(const QString &path, const QDate &today, ReadReport *report = nullptr,
                                         const std::atomic<bool> *cancel = nullptr);
excelimport::ImportSheet readVCards(const QByteArray &bytes, ReadReport *report = nullptr,
                                    const std::atomic<bool> *cancel = nullptr);
// CSV columns are taken by the workbook import's header table and birthday rules (a birthday column, else an ID
// number, else an age) and by the column names of Google Contacts, Outlook and Thunderbird exports ("Given Name",
// "E-mail 1 - Value", "Mobile Phone", "Home Street", "Birth Month", …); texts keep their spaces and lose the list
// separators. A value with no field (a fax number, "Custom 1", a column of no known program) becomes a line of its
// own under "一般备注".
excelimport::ImportSheet readCsv(const QByteArray &bytes, const QDate &today, ReadReport *report = nullptr,
                                 const std::atomic<bool> *cancel = nullptr);

// The message after an import: the workbook import's summary (excelimport::summaryText), followed by the report's
// notes.
QString importedText(const excelimport::ImportSheet &sheet, const excelimport::ImportCounts &counts,
                     const ReadReport &report = {});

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
