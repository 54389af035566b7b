// The CSV reader and writer. The first byte chooses: a file read into rows (UTF-8, GB18030 or UTF-16, any columns),
// or a table written by our writer and parsed back. Beyond not crashing: parsing never makes text (a quote read as
// a plain character is the only character it may add), every row has a name and no value carries a list separator,
// and a written table parses back cell by cell, a cell that a spreadsheet would evaluate behind one apostrophe.

#include "FuzzInput.h"

#include "common/ListSeparators.h"
#include "contacts/ContactFiles.h"
#include "contacts/VCard.h"
#include "store/PersonRecord.h"

#include <QDate>
#include <QStringList>

using namespace yw;

namespace
{

void readFile(const QByteArray &bytes)
{
    const QString text = vcard::decodeFile(bytes);
    std::vector<int> strayQuotes;
    const std::vector<QStringList> rows = contacts::parseCsv(text, &strayQuotes);
    qsizetype cells = 0;
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            cells += cell.size();
    FUZZ_CHECK(cells <= text.size() + qsizetype(strayQuotes.size()));
    for (int line : strayQuotes)
        FUZZ_CHECK(line >= 1 && line <= text.size() + 1);

    contacts::ReadReport report;
    const excelimport::ImportSheet sheet = contacts::readCsv(bytes, QDate(2026, 12, 14), &report);
    FUZZ_CHECK(sheet.skipped >= 0);
    FUZZ_CHECK(sheet.rows.size() <= rows.size());
    for (const excelimport::ImportRow &row : sheet.rows) {
        FUZZ_CHECK(!row.name.isEmpty());
        FUZZ_CHECK(!listsep::containsSeparator(row.name));
        for (const auto &[field, value] : row.fields) {
            FUZZ_CHECK(PersonRecord::indexOf(field) >= 0);
            FUZZ_CHECK(!listsep::containsSeparator(value));
        }
    }
}

// Digits and the characters of a written number or phone number only.
bool numberLike(const QString &cell)
{
    for (const QChar c : cell)
        if (!c.isDigit() && !QStringLiteral(" ()+-.,").contains(c))
            return false;
    return true;
}

bool formulaLead(const QString &cell)
{
    return !cell.isEmpty() && (cell.at(0) == u'=' || cell.at(0) == u'+' || cell.at(0) == u'-' || cell.at(0) == u'@' ||
                               cell.at(0) == u'\t' || cell.at(0) == u'\r');
}

void writeAndParse(fuzz::Input &in)
{
    const int width = 2 + in.byte() % 4;
    const int height = in.byte() % 6;
    auto rowOf = [&] {
        QStringList row;
        for (int j = 0; j < width; ++j)
            row.append(QString::fromUtf8(in.text(in.bytes(in.byte() % 24)).toUtf8()));
        return row;
    };
    QStringList header = rowOf();
    std::vector<QStringList> rows;
    for (int i = 0; i < height; ++i)
        rows.push_back(rowOf());
    const QByteArray file = contacts::csvOf(header, rows);
    // A byte-order mark that begins the first cell cannot be told from the file's own.
    if (header[0].startsWith(QChar(0xFEFF)))
        header[0].remove(0, 1);
    const QString text = vcard::decodeFile(file);
    FUZZ_CHECK(text == QString::fromUtf8(file.mid(3)));
    std::vector<int> strayQuotes;
    const std::vector<QStringList> parsed = contacts::parseCsv(text, &strayQuotes);
    FUZZ_CHECK(strayQuotes.empty());
    FUZZ_CHECK(parsed.size() == rows.size() + 1);
    for (size_t i = 0; i < parsed.size(); ++i) {
        const QStringList &written = i == 0 ? header : rows[i - 1];
        FUZZ_CHECK(parsed[i].size() == written.size());
        for (qsizetype j = 0; j < written.size(); ++j) {
            const QString &cell = parsed[i].at(j);
            // Either the cell itself, or it behind the apostrophe that keeps a spreadsheet from evaluating it; a
            // cell in the file never starts a formula, unless it is a plain number.
            FUZZ_CHECK(cell == written.at(j) || cell == u'\'' + written.at(j));
            FUZZ_CHECK(!formulaLead(cell) || numberLike(cell));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    if (in.byte() % 2 == 0)
        readFile(in.rest());
    else
        writeAndParse(in);
    return 0;
}
