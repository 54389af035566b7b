#pragma once

#include <QString>

// The characters that delimit the entries and fields of the lists kept in memo fields (events, products, orders,
// goods lines, related files). The list format has no escape, so a text that ends up inside a list must not
// contain any of them.
namespace yw::text
{

// "■", "◎", "◇", "□" and "⊙".
const QString &listSeparators();
bool containsListSeparator(const QString &text);
// The text with every separator character removed; the other characters keep their order.
QString removeListSeparators(const QString &text);

} // namespace yw::text
