// The memo codecs of the record: events, products, orders with their goods lines, related-file lists, the customer
// evaluation and the category digits. The first byte chooses the codec, the rest is the stored text. Beyond not
// crashing, every codec must be stable: what it reads, written and read again, is what it read.

#include "FuzzInput.h"

#include "customer/CustomerData.h"
#include "events/EventEntry.h"
#include "files/FileRefs.h"

#include <QStringList>

using namespace yw;

namespace
{

void eventList(const QString &text)
{
    const QList<EventEntry> read = events::decodeList(text);
    FUZZ_CHECK(events::decodeList(events::encodeList(read)) == read);
    for (const EventEntry &e : read)
        FUZZ_CHECK(events::dateKey(e.setDate) >= 0);
    // The sort keeps every entry and lets the tracked one follow its entry.
    QList<EventEntry> sorted = read;
    const int tracked = read.isEmpty() ? 0 : int(text.size() % read.size()) + 1;
    int current = tracked;
    events::sortByDate(sorted, current);
    FUZZ_CHECK(sorted.size() == read.size());
    if (!read.isEmpty()) {
        FUZZ_CHECK(current >= 1 && current <= sorted.size());
        FUZZ_CHECK(sorted.at(current - 1) == read.at(tracked - 1));
    }
    for (qsizetype i = 1; i < sorted.size(); ++i)
        FUZZ_CHECK(events::dateKey(sorted.at(i - 1).setDate) <= events::dateKey(sorted.at(i).setDate));
}

void products(const QString &text)
{
    const QList<customer::ProductEntry> read = customer::decodeProducts(text);
    const QList<customer::ProductEntry> once = customer::decodeProducts(customer::encodeProducts(read));
    FUZZ_CHECK(once.size() == read.size());
    FUZZ_CHECK(customer::decodeProducts(customer::encodeProducts(once)) == once);
}

void orders(const QString &text)
{
    using namespace customer;
    const QList<OrderEntry> read = decodeOrders(text);
    const QList<OrderEntry> once = decodeOrders(encodeOrders(read));
    FUZZ_CHECK(once.size() == read.size());
    FUZZ_CHECK(decodeOrders(encodeOrders(once)) == once);
    for (const OrderEntry &o : once) {
        const QList<OrderLine> lines = decodeLines(encodeLines(decodeLines(o.goods)));
        FUZZ_CHECK(lines.size() == decodeLines(o.goods).size());
        FUZZ_CHECK(decodeLines(encodeLines(lines)) == lines);
    }
    for (const OrderList kind : {OrderList::Open, OrderList::Closed}) {
        QList<OrderEntry> sorted = once;
        int tracked = once.isEmpty() ? 0 : 1;
        sortOrders(sorted, kind, tracked);
        FUZZ_CHECK(sorted.size() == once.size());
        if (!once.isEmpty())
            FUZZ_CHECK(sorted.at(tracked - 1) == once.at(0));
    }
}

void fileList(const QString &text)
{
    const QString folder = QStringLiteral("/home/用户/文档/相关资料");
    const QStringList read = fileref::decodeList(text, folder);
    for (const QString &path : read)
        FUZZ_CHECK(!path.isEmpty() && !path.contains(fileref::EndMark));
    const QStringList again = fileref::decodeList(fileref::encodeList(read, folder), folder);
    FUZZ_CHECK(again.size() == read.size());
    // A path that itself holds "⊙" cannot come back (the format has no escape); every other one does, with the
    // folder's part in the folder's own spelling.
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (!read.at(i).contains(fileref::FolderMark))
            FUZZ_CHECK(again.at(i).compare(read.at(i), Qt::CaseInsensitive) == 0);
    }
}

void evaluation(const QString &text)
{
    const customer::Evaluation values = customer::readEvaluation(text);
    for (const int v : values)
        FUZZ_CHECK(v >= 0 && v <= 100);
    FUZZ_CHECK(customer::readEvaluation(customer::writeEvaluation(values)) == values);
    const int typed = customer::readValue(text);
    FUZZ_CHECK(typed >= 0 && typed <= 100);
    const QString clamped = customer::clampTyped(text);
    FUZZ_CHECK(customer::readValue(clamped) >= 0);
}

void categories(const QString &text, uint8_t choice)
{
    const QString normal = customer::normalizedCategories(text);
    FUZZ_CHECK(customer::normalizedCategories(normal) == normal);
    const QChar digit(u'0' + choice % 10);
    const QString ticked = customer::tickCategory(normal, digit);
    FUZZ_CHECK(customer::hasCategory(ticked, digit));
    FUZZ_CHECK(customer::tickCategory(ticked, digit) == ticked);
    FUZZ_CHECK(!customer::hasCategory(customer::clearCategory(ticked, digit), digit));
    for (int d = 0; d < 10; ++d) {
        const QChar other(u'0' + d);
        if (other != digit)
            FUZZ_CHECK(customer::hasCategory(ticked, other) == customer::hasCategory(normal, other));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t codec = in.byte();
    const uint8_t choice = in.byte();
    const QString text = in.text(in.rest());
    switch (codec % 6) {
    case 0:
        eventList(text);
        break;
    case 1:
        products(text);
        break;
    case 2:
        orders(text);
        break;
    case 3:
        fileList(text);
        break;
    case 4:
        evaluation(text);
        break;
    default:
        categories(text, choice);
        break;
    }
    return 0;
}
