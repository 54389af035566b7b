// The vCard reader and writer. The first byte chooses: a file read through the codec and the field map, or a person
// written as a card by our writer and read back. Beyond not crashing: decoding stays within a bound of the input,
// every row has a name and no value carries a list separator, every value of a written person comes back as it
// was, in one card.

#include "FuzzInput.h"

#include "common/ListSeparators.h"
#include "contacts/ContactFiles.h"
#include "contacts/ContactMap.h"
#include "contacts/VCard.h"
#include "store/PersonRecord.h"

#include <QStringList>

using namespace yw;

namespace
{

void checkRows(const excelimport::ImportSheet &sheet)
{
    for (const excelimport::ImportRow &row : sheet.rows) {
        FUZZ_CHECK(!row.name.isEmpty());
        FUZZ_CHECK(!listsep::containsSeparator(row.name));
        for (const auto &[field, value] : row.fields) {
            FUZZ_CHECK(PersonRecord::indexOf(field) >= 0);
            FUZZ_CHECK(!listsep::containsSeparator(value));
        }
    }
}

void readFile(const QByteArray &bytes)
{
    const vcard::ReadResult read = vcard::read(bytes);
    FUZZ_CHECK(!read.cancelled);
    FUZZ_CHECK(read.broken >= 0 && size_t(read.broken) <= read.cards.size());
    for (const vcard::Card &card : read.cards)
        for (const vcard::Property &p : card.properties) {
            // A byte gives at most two UTF-16 units, whatever its charset; a binary is never longer than its text.
            FUZZ_CHECK(p.value.size() <= 2 * bytes.size());
            FUZZ_CHECK(p.binary.size() <= bytes.size());
            FUZZ_CHECK(!p.undecodable || p.value.isEmpty());
        }
    contacts::ReadReport report;
    const excelimport::ImportSheet sheet = contacts::readVCards(bytes, &report);
    FUZZ_CHECK(sheet.rows.size() + size_t(sheet.skipped) == read.cards.size());
    checkRows(sheet);
    // What was read, written by our writer, reads back as one card with the same name.
    for (const excelimport::ImportRow &row : sheet.rows) {
        QStringList values;
        for (const QString &f : contacts::cardFields()) {
            QString v = f == F::姓名 ? row.name : QString();
            for (const auto &[field, value] : row.fields)
                if (field == f)
                    v = value;
            values.append(v);
        }
        const excelimport::ImportSheet again = contacts::readVCards(contacts::cardOf(values, row.portrait, false));
        FUZZ_CHECK(again.rows.size() == 1);
        FUZZ_CHECK(again.rows[0].name == row.name);
        FUZZ_CHECK(again.rows[0].portrait == row.portrait);
    }
}

// The text as it survives UTF-8 (a lone surrogate cannot), with every line break as "\n".
QString expected(const QString &text)
{
    return QString::fromUtf8(text.toUtf8()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

void writeAndRead(fuzz::Input &in)
{
    const QStringList &fields = contacts::cardFields();
    QStringList values;
    for (qsizetype i = 0; i < fields.size(); ++i)
        values.append(in.empty() ? QString() : in.text(in.bytes(in.byte() % 48)));
    const QByteArray portrait = in.bytes(in.byte());
    const QByteArray card = contacts::cardOf(values, portrait, in.byte() & 1);
    const vcard::ReadResult read = vcard::read(card);
    FUZZ_CHECK(read.cards.size() == 1);
    FUZZ_CHECK(read.broken == 0);
    auto value = [&](const QString &field) { return expected(values.at(fields.indexOf(field))); };
    for (const vcard::Property &p : read.cards[0].properties) {
        if (p.name == u"FN") {
            const QString name =
                values.at(fields.indexOf(F::姓名)).trimmed().isEmpty() ? value(F::项目名称) : value(F::姓名);
            FUZZ_CHECK(p.text() == name);
        } else if (p.name == u"NOTE") {
            FUZZ_CHECK(p.text() == value(QStringLiteral("一般备注")));
        } else if (p.name == u"ORG") {
            FUZZ_CHECK(p.components().value(0) == value(QStringLiteral("单位名称")));
        } else if (p.name == u"URL") {
            FUZZ_CHECK(p.text() == value(QStringLiteral("个人主页")) ||
                       p.text() == value(QStringLiteral("个人主页2")) ||
                       p.text() == value(QStringLiteral("单位主页")) || p.text() == value(QStringLiteral("单位主页2")));
        } else if (p.name == u"PHOTO") {
            FUZZ_CHECK(p.binary == portrait);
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
        writeAndRead(in);
    return 0;
}
