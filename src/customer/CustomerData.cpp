#include "customer/CustomerData.h"

#include "common/EntryList.h"
#include "common/ListSeparators.h"
#include "common/TextRules.h"
#include "events/EventEntry.h"
#include "store/PersonRecord.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace yw::customer
{

namespace
{

constexpr double Tolerance = 1e-7;

// Trailing ASCII and full-width spaces removed; the rest as typed.
QString trimEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == text::FullWidthSpace))
        --end;
    return text.left(end);
}

// A field of a product: no list separator may reach the stored list.
QString productField(const QString &text)
{
    return trimEnd(listsep::removeSeparators(text));
}

// The picture reference keeps its "⊙" at the start (the related-files folder) and loses every other separator.
QString pictureField(const QString &text)
{
    // Trimmed after the separators go, so that a space before a removed separator does not stay at the end.
    if (text.startsWith(listsep::Folder))
        return trimEnd(listsep::Folder + listsep::removeSeparators(text.mid(1)));
    return trimEnd(listsep::removeSeparators(text));
}

QString orderField(const QString &text)
{
    return text::trimLine(listsep::removeSeparators(text));
}

// A number read leniently, rounded half away from zero; unreadable text gives nothing.
bool readWhole(const QString &text, long long &value)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = std::llround(std::clamp(d, -1e12, 1e12));
    return true;
}

QList<int> widths(const QList<int> &narrow, int pageWidth)
{
    if (pageWidth < 760)
        return narrow;
    const int m = (pageWidth - 708) / 8;
    QList<int> result;
    for (int i = 0; i < narrow.size(); ++i) {
        if (i == 0)
            result << std::min(26 + m, 46);
        else if (i == 2)
            result << 165 + m;
        else if (i == 3)
            result << 110 + m;
        else
            result << 70 + m;
    }
    return result;
}

} // namespace

const std::array<Category, 10> &categories()
{
    static const std::array<Category, 10> table = {{
        {QChar(u'0'), QStringLiteral("需求选择框"), QStringLiteral("需求方")},
        {QChar(u'1'), QStringLiteral("潜在需求选择框"), QStringLiteral("潜在需求方")},
        {QChar(u'2'), QStringLiteral("经销选择框"), QStringLiteral("经销方")},
        {QChar(u'3'), QStringLiteral("潜在经销选择框"), QStringLiteral("潜在经销方")},
        {QChar(u'4'), QStringLiteral("供货选择框"), QStringLiteral("供货方")},
        {QChar(u'5'), QStringLiteral("潜在供货选择框"), QStringLiteral("潜在供货方")},
        {QChar(u'6'), QStringLiteral("竞争选择框"), QStringLiteral("竞争方")},
        {QChar(u'7'), QStringLiteral("潜在竞争选择框"), QStringLiteral("潜在竞争方")},
        {QChar(u'8'), QStringLiteral("合作选择框"), QStringLiteral("合作方")},
        {QChar(u'9'), QStringLiteral("潜在合作选择框"), QStringLiteral("潜在合作方")},
    }};
    return table;
}

QString normalizedCategories(const QString &stored)
{
    return text::removeAllSpaces(text::toHalfWidth(stored));
}

bool hasCategory(const QString &text, QChar digit)
{
    return text.contains(digit);
}

QString tickCategory(const QString &text, QChar digit)
{
    return text.contains(digit) ? text : text + digit;
}

QString clearCategory(const QString &text, QChar digit)
{
    QString result = text;
    result.remove(digit);
    return result;
}

QStringList evaluationItems()
{
    return {QStringLiteral("经营水平"), QStringLiteral("财务信誉"), QStringLiteral("购买份额"),
            QStringLiteral("经销份额"), QStringLiteral("供货份额"), QStringLiteral("利惠贡献"),
            QStringLiteral("价值潜力"), QStringLiteral("竞争关系")};
}

Evaluation readEvaluation(const QString &stored)
{
    Evaluation values{};
    const QString text = text::removeAllSpaces(stored);
    if (text.isEmpty())
        return values;
    const QStringList parts = text.split(listsep::Field);
    for (int i = 0; i < EvaluationItems && i < parts.size(); ++i) {
        long long v = 0;
        if (readWhole(parts.at(i), v))
            values[i] = int(std::clamp<long long>(v, 0, 100));
    }
    return values;
}

QString writeEvaluation(const Evaluation &values)
{
    QString text;
    for (int v : values)
        text += QString::number(std::clamp(v, 0, 100)) + listsep::Field;
    return text;
}

QString clampTyped(const QString &typed)
{
    long long v = 0;
    if (!readWhole(typed.trimmed(), v))
        return typed;
    if (v < 0)
        return QStringLiteral("0");
    if (v > 100)
        return QStringLiteral("100");
    return typed;
}

int readValue(const QString &text)
{
    long long v = 0;
    if (!readWhole(text.trimmed(), v))
        return 0;
    return int(std::clamp<long long>(v, 0, 100));
}

bool ChartGeometry::isSwatch(double x, double y) const
{
    const double e = 8 * slot;
    return x >= e + 43 - Tolerance && x <= e + 50 + Tolerance && y >= 12 - Tolerance && y <= 22 + Tolerance;
}

int ChartGeometry::barAt(double x, double y) const
{
    if (y < 12 - Tolerance)
        return 0;
    if (x >= 37 - Tolerance && x < slot + Left - Tolerance)
        return 1;
    for (int k = 2; k <= EvaluationItems; ++k) {
        if (x > (k - 1) * slot + Left + Tolerance && x < k * slot + Left - Tolerance)
            return k;
    }
    return 0;
}

int ChartGeometry::valueAt(double y)
{
    const double v = std::round((Zero - y) / (Zero - Full) * 100.0);
    return int(std::clamp(v, 0.0, 100.0));
}

double ChartGeometry::topOf(int value)
{
    return Zero - (Zero - Full) * std::clamp(value, 0, 100) / 100.0;
}

QStringList productCategories()
{
    return {F::需求商品, F::经销商品, F::供货商品};
}

QStringList ProductEntry::fields() const
{
    return {number, name, spec, unit, price, cost, picture, description};
}

ProductEntry ProductEntry::fromFields(const QStringList &fields)
{
    ProductEntry e;
    QString *const targets[FieldCount] = {&e.number, &e.name, &e.spec,    &e.unit,
                                          &e.price,  &e.cost, &e.picture, &e.description};
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        *targets[i] = fields.at(i);
    return e;
}

QStringList ProductEntry::row() const
{
    return {number, name, spec, unit, cost, price};
}

QString encodeProducts(const QList<ProductEntry> &list)
{
    QList<QStringList> entries;
    entries.reserve(list.size());
    for (const ProductEntry &e : list) {
        QStringList fields = e.fields();
        for (int i = 0; i < fields.size(); ++i)
            fields[i] = i == 6 ? pictureField(fields[i]) : productField(fields[i]);
        entries.append(fields);
    }
    return entrylist::encode(entries, listsep::Field, listsep::Entry);
}

QList<ProductEntry> decodeProducts(const QString &text)
{
    QList<ProductEntry> list;
    for (const QStringList &fields : entrylist::decode(text, ProductEntry::FieldCount, listsep::Field, listsep::Entry))
        list.append(ProductEntry::fromFields(fields));
    return list;
}

QStringList OrderLine::fields() const
{
    return {number, name, spec, unit, price, quantity, total};
}

OrderLine OrderLine::fromFields(const QStringList &fields)
{
    OrderLine l;
    QString *const targets[FieldCount] = {&l.number, &l.name, &l.spec, &l.unit, &l.price, &l.quantity, &l.total};
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        *targets[i] = fields.at(i);
    return l;
}

QString encodeLines(const QList<OrderLine> &lines)
{
    QList<QStringList> entries;
    entries.reserve(lines.size());
    for (const OrderLine &l : lines) {
        QStringList fields = l.fields();
        for (QString &f : fields)
            f = orderField(f);
        entries.append(fields);
    }
    return entrylist::encode(entries, listsep::LineField, listsep::LineEnd);
}

QList<OrderLine> decodeLines(const QString &text)
{
    QList<OrderLine> lines;
    for (const QStringList &fields :
         entrylist::decode(text, OrderLine::FieldCount, listsep::LineField, listsep::LineEnd))
        lines.append(OrderLine::fromFields(fields));
    return lines;
}

QStringList OrderEntry::fields() const
{
    return {number, title, date, seller, buyer, payable, paid, goods};
}

OrderEntry OrderEntry::fromFields(const QStringList &fields)
{
    OrderEntry o;
    QString *const targets[FieldCount] = {&o.number, &o.title,   &o.date, &o.seller,
                                          &o.buyer,  &o.payable, &o.paid, &o.goods};
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        *targets[i] = fields.at(i);
    return o;
}

QStringList OrderEntry::row() const
{
    return {number, title, date, seller, buyer, payable, paid};
}

QString encodeOrders(const QList<OrderEntry> &list)
{
    QList<QStringList> entries;
    entries.reserve(list.size());
    for (const OrderEntry &o : list) {
        QStringList fields = o.fields();
        for (int i = 0; i < 7; ++i)
            fields[i] = orderField(fields[i]);
        // Only "◇" and "□" may nest inside an order; a goods text that holds anything else is rebuilt from the
        // lines it reads as.
        QString &goods = fields[7];
        if (goods.contains(listsep::Field) || goods.contains(listsep::Entry) || goods.contains(listsep::Folder))
            goods = encodeLines(decodeLines(goods));
        entries.append(fields);
    }
    return entrylist::encode(entries, listsep::Field, listsep::Entry);
}

QList<OrderEntry> decodeOrders(const QString &text)
{
    QList<OrderEntry> list;
    for (const QStringList &fields : entrylist::decode(text, OrderEntry::FieldCount, listsep::Field, listsep::Entry))
        list.append(OrderEntry::fromFields(fields));
    return list;
}

QStringList orderCategories()
{
    return {F::未结订单, F::已结订单};
}

void sortOrders(QList<OrderEntry> &list, OrderList kind, int &tracked)
{
    if (list.size() < 2)
        return;
    QList<qint64> keys;
    keys.reserve(list.size());
    for (const OrderEntry &o : std::as_const(list))
        keys.append(events::dateKey(o.date));
    const bool ascending = kind == OrderList::Open;
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (qsizetype j = 0; j < list.size(); ++j) {
            const bool swap = ascending ? keys[i] < keys[j] : keys[i] > keys[j];
            if (!swap)
                continue;
            list.swapItemsAt(i, j);
            keys.swapItemsAt(i, j);
            if (tracked == i + 1)
                tracked = int(j + 1);
            else if (tracked == j + 1)
                tracked = int(i + 1);
        }
    }
}

QList<int> productColumnWidths(int pageWidth)
{
    return widths({26, 70, 165, 110, 70, 70, 70}, pageWidth);
}

QList<int> orderColumnWidths(int pageWidth)
{
    return widths({26, 80, 165, 100, 80, 80, 80, 80}, pageWidth);
}

QList<int> goodsColumnWidths(int pageWidth)
{
    return widths({26, 70, 165, 110, 70, 70, 70, 70}, pageWidth);
}

int orderListHeight(int pageHeight)
{
    return std::max(0, (pageHeight - 294) / 2);
}

} // namespace yw::customer

namespace yw::customer
{
quint32 swapRedBlue(qint64 colour)
{
    const quint32 v = quint32(colour) & 0xFFFFFFu;
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}
} // namespace yw::customer
