#pragma once

#include "excel/WorkbookBridge.h"

#include <QStringList>

#include <vector>

namespace yw::test
{

// A workbook held as tables of texts, for the logic that reads cells: sheets of rows of cells.
class TableBook : public InputBook
{
public:
    explicit TableBook(std::vector<std::vector<QStringList>> sheets) : m_sheets(std::move(sheets)) {}
    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override { return QStringLiteral("Sheet%1").arg(sheet + 1); }
    int rowCount(int sheet) const override { return int(m_sheets.at(size_t(sheet)).size()); }
    int columnCount(int sheet) const override
    {
        qsizetype n = 0;
        for (const QStringList &row : m_sheets.at(size_t(sheet)))
            n = std::max(n, row.size());
        return int(n);
    }
    QString cellText(int sheet, int row, int column) const override
    {
        if (sheet < 0 || sheet >= sheetCount() || row < 0 || row >= rowCount(sheet))
            return {};
        return m_sheets[size_t(sheet)][size_t(row)].value(column);
    }

private:
    std::vector<std::vector<QStringList>> m_sheets;
};

} // namespace yw::test
