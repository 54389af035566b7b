#include "print/PrintSheet.h"

#include <algorithm>

namespace yw
{

void PrintSheet::clear()
{
    m_widths.clear();
    m_heights.clear();
    m_cells.clear();
    m_merges.clear();
}

void PrintSheet::setRowCount(int rows, int height)
{
    while (m_heights.size() > rows)
        m_heights.removeLast();
    growTo(rows, height);
}

void PrintSheet::growTo(int rows, int height)
{
    while (m_heights.size() < rows)
        m_heights.append(height);
}

int PrintSheet::totalWidth() const
{
    int total = 0;
    for (int w : m_widths)
        total += w;
    return total;
}

void PrintSheet::setText(int row, int column, const QString &text, bool label)
{
    Cell &c = m_cells[{row, column}];
    c = Cell{};
    c.text = text;
    c.label = label;
}

void PrintSheet::setPicture(int row, int column, const QString &path)
{
    Cell &c = m_cells[{row, column}];
    c = Cell{};
    c.picture = true;
    c.picturePath = path;
}

void PrintSheet::setPictureData(int row, int column, const QByteArray &data)
{
    Cell &c = m_cells[{row, column}];
    c = Cell{};
    c.picture = true;
    c.pictureData = data;
}

PrintSheet::Cell PrintSheet::cell(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? Cell{} : it->second;
}

void PrintSheet::merge(int row, int column, int lastRow, int lastColumn)
{
    const Merge m{row, column, lastRow - row + 1, lastColumn - column + 1};
    m_merges.removeIf([&m](const Merge &old) {
        return m.contains(old.row, old.column) && m.contains(old.row + old.rows - 1, old.column + old.columns - 1);
    });
    m_merges.append(m);
}

PrintSheet::Merge PrintSheet::spanAt(int row, int column) const
{
    const auto it = std::find_if(m_merges.begin(), m_merges.end(),
                                 [row, column](const Merge &m) { return m.contains(row, column); });
    return it == m_merges.end() ? Merge{row, column, 1, 1} : *it;
}

} // namespace yw
