#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <utility>

namespace yw
{

// A small grid of our own that a printed sheet is built into before it is painted: column widths and row heights
// in sheet units, text and picture cells, merged rectangles and one font. It knows nothing of printers, so the
// builders can be checked cell by cell.
class PrintSheet
{
public:
    struct Cell {
        QString text;
        bool label = false;     // an emphasised caption ("姓名")
        bool picture = false;   // shows a picture instead of text
        QString picturePath;    // the picture's file, or
        QByteArray pictureData; // its bytes (the portrait)
    };
    // A rectangle of cells shown as one: its top left cell holds the content.
    struct Merge {
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
        bool contains(int r, int c) const { return r >= row && r < row + rows && c >= column && c < column + columns; }
        bool operator==(const Merge &) const = default;
    };

    // Empties the sheet: no rows, no columns, no merges.
    void clear();

    // Whether the cells are drawn with borders (the data sheet) or stand free (the picture sheet).
    bool gridLines() const { return m_gridLines; }
    void setGridLines(bool on) { m_gridLines = on; }

    QString fontFamily() const { return m_font; }
    void setFontFamily(const QString &family) { m_font = family; }

    int columnCount() const { return int(m_widths.size()); }
    int rowCount() const { return int(m_heights.size()); }
    void setColumnWidths(const QList<int> &widths) { m_widths = widths; }
    int columnWidth(int column) const { return m_widths.value(column); }
    int rowHeight(int row) const { return m_heights.value(row); }
    // Sets the row count; new rows get the given height.
    void setRowCount(int rows, int height);
    // Adds rows at the end until the sheet has at least this many.
    void growTo(int rows, int height);
    int totalWidth() const;

    void setText(int row, int column, const QString &text, bool label = false);
    void setPicture(int row, int column, const QString &path);
    void setPictureData(int row, int column, const QByteArray &data);
    // The cell's content; an empty cell for one never set.
    Cell cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text; }

    // Merges the rectangle from (row, column) to (lastRow, lastColumn). Merges already inside it are dropped.
    void merge(int row, int column, int lastRow, int lastColumn);
    const QList<Merge> &merges() const { return m_merges; }
    // The merge that covers the cell, or a single-cell rectangle.
    Merge spanAt(int row, int column) const;

private:
    QString m_font;
    bool m_gridLines = true;
    QList<int> m_widths;
    QList<int> m_heights;
    std::map<std::pair<int, int>, Cell> m_cells;
    QList<Merge> m_merges;
};

} // namespace yw
