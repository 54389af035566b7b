#include "print/SheetPainter.h"

#include "print/PrintSheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace yw::sheetpainter
{

namespace
{

// Rows [first, last) on one page.
struct PageRows {
    int first = 0;
    int last = 0;
};

// A page may begin at a row only when no merged rectangle runs across the edge above it.
bool canBreakBefore(const PrintSheet &sheet, int row)
{
    for (const PrintSheet::Merge &m : sheet.merges())
        if (m.row < row && m.row + m.rows > row)
            return false;
    return true;
}

QList<PageRows> paginate(const PrintSheet &sheet, double scale, double pageHeight)
{
    QList<PageRows> pages;
    PageRows current;
    double used = 0;
    int row = 0;
    while (row < sheet.rowCount()) {
        // The block of rows that must stay together.
        int end = row + 1;
        while (end < sheet.rowCount() && !canBreakBefore(sheet, end))
            ++end;
        double height = 0;
        for (int r = row; r < end; ++r)
            height += sheet.rowHeight(r) * scale;
        if (used > 0 && used + height > pageHeight + 0.5) {
            pages.append(current);
            current = PageRows{row, row};
            used = 0;
        }
        used += height;
        current.last = end;
        row = end;
    }
    if (current.last > current.first)
        pages.append(current);
    return pages;
}

QImage pictureOf(const PrintSheet::Cell &cell)
{
    QImage image;
    if (!cell.pictureData.isEmpty()) {
        image.loadFromData(cell.pictureData);
    } else if (!cell.picturePath.isEmpty()) {
        QImageReader reader(cell.picturePath);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    return image;
}

// pad: the room kept free inside the borders; tall: the cell spans several rows (a memo block).
void paintText(QPainter &painter, const QRectF &rect, const PrintSheet::Cell &cell, QFont font, double pad, bool tall)
{
    if (cell.text.isEmpty())
        return;
    const QRectF room = rect.adjusted(pad, pad, -pad, -pad);
    font.setBold(cell.label);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Labels in the middle of their cell; values from the left, a memo block's text from its top.
    option.setAlignment(cell.label ? Qt::AlignCenter : Qt::AlignLeft | (tall ? Qt::AlignTop : Qt::AlignVCenter));
    // A value longer than its cell is set smaller, down to half the size, before it is cut off.
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    // Seven sizes, each 0.9 of the last: 0.9^6 ≈ 0.53 is the last not below half.
    for (int step = 0; step <= 6; ++step) {
        const double size = full * std::pow(0.9, step);
        if (font.pointSizeF() > 0)
            font.setPointSizeF(size);
        else
            font.setPixelSize(std::max(1, int(size)));
        const QFontMetricsF metrics(font, painter.device());
        const QRectF needed = metrics.boundingRect(room, Qt::TextWrapAnywhere, cell.text);
        if (needed.height() <= room.height() && needed.width() <= room.width() + 0.5)
            break;
    }
    painter.setFont(font);
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(room, cell.text, option);
    painter.restore();
}

} // namespace

int paint(const PrintSheet &sheet, QPagedPaintDevice &device)
{
    if (sheet.rowCount() == 0 || sheet.columnCount() == 0)
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double width = device.width();
    const double height = device.height();
    int tallest = 0;
    for (int r = 0; r < sheet.rowCount(); ++r)
        tallest = std::max(tallest, sheet.rowHeight(r));
    const double scale = std::min(width / sheet.totalWidth(), height / std::max(1, tallest));
    const double left = (width - sheet.totalWidth() * scale) / 2;

    QList<double> columnLeft = {left};
    for (int c = 0; c < sheet.columnCount(); ++c)
        columnLeft.append(columnLeft.last() + sheet.columnWidth(c) * scale);

    // Text about two fifths of a plain row's height.
    QFont font(sheet.fontFamily());
    font.setPixelSize(std::max(1, int(22 * scale)));
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 2.0 * scale));

    const QList<PageRows> pages = paginate(sheet, scale, height);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        const PageRows rows = pages[page];
        QList<double> rowTop = {0};
        for (int r = rows.first; r < rows.last; ++r)
            rowTop.append(rowTop.last() + sheet.rowHeight(r) * scale);
        for (int r = rows.first; r < rows.last; ++r) {
            for (int c = 0; c < sheet.columnCount(); ++c) {
                const PrintSheet::Merge span = sheet.spanAt(r, c);
                // Each rectangle is painted once, from its top left cell (or its first row on this page).
                if (span.column != c || (span.row != r && r != rows.first))
                    continue;
                const int lastRow = std::min(span.row + span.rows, rows.last);
                const QRectF rect(QPointF(columnLeft[c], rowTop[r - rows.first]),
                                  QPointF(columnLeft[c + span.columns], rowTop[lastRow - rows.first]));
                const PrintSheet::Cell cell = sheet.cell(span.row, span.column);
                if (cell.picture) {
                    const double pad = sheet.gridLines() ? rect.height() * 0.04 + 2 : 0;
                    const QRectF room = rect.adjusted(pad, pad, -pad, -pad);
                    const QImage image = pictureOf(cell);
                    if (!image.isNull() && !room.isEmpty()) {
                        // The painter scales the picture; the device may have far more pixels than the picture.
                        QRectF target(QPointF(), QSizeF(image.size()).scaled(room.size(), Qt::KeepAspectRatio));
                        target.moveCenter(room.center());
                        painter.drawImage(target, image);
                    }
                } else {
                    painter.setPen(Qt::black);
                    paintText(painter, rect, cell, font, std::max(1.0, 8 * scale), span.rows > 1);
                }
                if (sheet.gridLines()) {
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(rect);
                }
            }
        }
    }
    painter.end();
    return int(pages.size());
}

} // namespace yw::sheetpainter
