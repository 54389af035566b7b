#pragma once

// The four library back ends behind WorkbookBridge; only the bridge calls them.
#include "excel/WorkbookBridge.h"

namespace yw::excel
{

std::unique_ptr<InputBook> openXls(const QString &path, QString *error);
std::unique_ptr<InputBook> openXlsx(const QString &path, QString *error);
std::unique_ptr<OutputBook> createXls();
std::unique_ptr<OutputBook> createXlsx();

// libgsf's types, registered once for both .xls back ends.
void initGsf();

// Longest text a cell of either format holds, in UTF-16 units.
inline constexpr int MaxCellText = 32767;
// The text cut to the cell limit, never between the halves of a surrogate pair.
QString cellLimited(const QString &text);

// Reasons for the user, shared by the back ends.
QString unreadableReason();
QString writeFailedReason(const QString &path, const QString &detail);

} // namespace yw::excel
