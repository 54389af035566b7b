#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The customer file of a person: the category digits, the eight-item evaluation, the three product lists and the
// open and closed orders with their goods lines, as they are written into the person's record. Logic only; the
// pages draw and edit these values.
namespace yw::customer
{

// ---- Categories: field "客户类别", one decimal digit per category in the order of ticking, each at most once.

struct Category {
    QChar digit;
    QString boxName; // objectName of the check box
    QString caption;
};
// The ten categories, digit "0" first.
const std::array<Category, 10> &categories();

// The stored text as the page reads it: every space removed and full-width characters made half-width.
QString normalizedCategories(const QString &stored);
// Whether the digit occurs anywhere in the (normalized) text.
bool hasCategory(const QString &text, QChar digit);
// Ticking appends the digit unless it is already there; clearing removes every occurrence.
QString tickCategory(const QString &text, QChar digit);
QString clearCategory(const QString &text, QChar digit);

// ---- Evaluation: field "客户评估", eight whole numbers 0..100, each followed by "■".

inline constexpr int EvaluationItems = 8;
using Evaluation = std::array<int, EvaluationItems>;
// "经营水平" ... "竞争关系", in storage order.
QStringList evaluationItems();
// Lenient reading: spaces removed, split at "■" into at most eight parts, each read as a decimal number rounded
// to a whole one and kept within 0..100; a missing or unreadable part gives 0, an empty text eight zeros.
Evaluation readEvaluation(const QString &stored);
QString writeEvaluation(const Evaluation &values);
// The value box while typing: a text that reads as a whole number below 0 becomes "0", above 100 "100"; any
// other text (a number in range, a lone "-", nothing) stays as typed.
QString clampTyped(const QString &typed);
// The value box read as a whole number (rounded; unreadable text gives 0), within 0..100.
int readValue(const QString &text);

// ---- The evaluation chart's geometry: eight slots of width d = (W - 66) / 8 from x = 36; value 0 at y = 154 and
// 100 at y = 16; the colour swatch at x 8d + 43 .. 8d + 50, y 12 .. 22.

struct ChartGeometry {
    explicit ChartGeometry(int width) : slot((width - 66) / 8.0) {}
    double slot;
    bool isSwatch(double x, double y) const;
    // The bar (1..8) a click chooses, 0 for a slot boundary, outside the slots or above y = 12.
    int barAt(double x, double y) const;
    // The value a click at height y sets: round((154 - y) / 138 * 100), within 0..100 (a click below the zero
    // line gives 0).
    static int valueAt(double y);
    // The top of a bar of the value (y of its upper edge).
    static double topOf(int value);
    static constexpr double Zero = 154.0;
    static constexpr double Full = 16.0;
    static constexpr double Left = 36.0;
};

// The default bar colour "ZZTS": pure red in the Windows 0x00BBGGRR form.
inline constexpr int DefaultChartColour = 255;

// ---- Products: fields "需求商品", "经销商品", "供货商品".

inline constexpr int ProductCategories = 3;
// "需求商品", "经销商品", "供货商品": the radio captions, combo items and record fields.
QStringList productCategories();

struct ProductEntry {
    static constexpr int FieldCount = 8;
    QString number;      // "编号"
    QString name;        // "商品名称"
    QString spec;        // "规格"
    QString unit;        // "单位"
    QString price;       // "报价"
    QString cost;        // "成本"
    QString picture;     // empty, or a stored file reference starting with "⊙"
    QString description; // "简介"

    QStringList fields() const;
    static ProductEntry fromFields(const QStringList &fields);
    // The row of the product list: number, name, spec, unit, cost, price (cost before price on screen).
    QStringList row() const;
    bool operator==(const ProductEntry &other) const = default;
};

// Each field followed by "■", the entry closed by "◎". Fields are cleaned on the way out: trailing spaces and
// every list separator go (the picture reference keeps its leading "⊙").
QString encodeProducts(const QList<ProductEntry> &list);
QList<ProductEntry> decodeProducts(const QString &text);

// ---- Orders: fields "未结订单" and "已结订单", each order's goods lines nested in its eighth field.

struct OrderLine {
    static constexpr int FieldCount = 7;
    QString number;   // "编号"
    QString name;     // "商品名称"
    QString spec;     // "规格"
    QString unit;     // "单位"
    QString price;    // "价格"
    QString quantity; // "数量"
    QString total;    // "总额"

    QStringList fields() const;
    static OrderLine fromFields(const QStringList &fields);
    bool operator==(const OrderLine &other) const = default;
};

// Each field followed by "◇", the line closed by "□"; no lines give the empty text.
QString encodeLines(const QList<OrderLine> &lines);
QList<OrderLine> decodeLines(const QString &text);

struct OrderEntry {
    static constexpr int FieldCount = 8;
    QString number;  // "编号"
    QString title;   // "订单标题"
    QString date;    // "时间", written as 2024年5月1日
    QString seller;  // "卖方"
    QString buyer;   // "买方"
    QString payable; // "应付"
    QString paid;    // "实付"
    QString goods;   // the encoded goods lines

    QStringList fields() const;
    static OrderEntry fromFields(const QStringList &fields);
    // The row of the order list: fields 1 to 7.
    QStringList row() const;
    bool operator==(const OrderEntry &other) const = default;
};

// Each field followed by "■", the order closed by "◎". The seven texts lose surrounding spaces and every list
// separator; the goods text keeps only well-formed goods lines (it is re-encoded from its lines).
QString encodeOrders(const QList<OrderEntry> &list);
QList<OrderEntry> decodeOrders(const QString &text);

enum class OrderList { Open = 0, Closed = 1 };
// "未结订单", "已结订单": combo items and record fields.
QStringList orderCategories();

// The all-pairs exchange sort by the date key: for every position i and every position j, orders i and j swap
// when key(i) < key(j) for the open list (leaving it oldest first) or key(i) > key(j) for the closed list (newest
// first). `tracked` (1-based, 0 for none) follows its order through every swap. A list of one is not touched.
void sortOrders(QList<OrderEntry> &list, OrderList kind, int &tracked);

// ---- Column widths and heights of the three lists (the mark column first).

// Up to 759 pixels of page width the base widths; from 760 on m = floor((W - 708) / 8): the mark column 26 + m
// (at most 46), the name/title column 165 + m, the third column 110 + m, every other column 70 + m.
QList<int> productColumnWidths(int pageWidth);
QList<int> orderColumnWidths(int pageWidth);
QList<int> goodsColumnWidths(int pageWidth);
// Each of the two order lists is floor((H - 294) / 2) pixels high, never negative.
int orderListHeight(int pageHeight);

} // namespace yw::customer

namespace yw::customer
{
// Colours: settings keep them as 0x00BBGGRR, the colour picker speaks 0xRRGGBB; the swap is its own inverse.
quint32 swapRedBlue(qint64 colour);
} // namespace yw::customer
