#pragma once

class QPagedPaintDevice;

namespace yw
{

class PrintSheet;

// Paints a built sheet onto a printer or PDF writer: the sheet is scaled to the page's width (or, for a row taller
// than the page, to its height) and centred across; rows go onto the next page when the page is full, never inside
// a merged rectangle unless that rectangle alone is taller than a page. Labels are bold and centred, values wrap
// and shrink to fit their cell, pictures are scaled into their cell and centred.
namespace sheetpainter
{

// The number of pages painted; 0 when the painter could not start on the device.
int paint(const PrintSheet &sheet, QPagedPaintDevice &device);

} // namespace sheetpainter
} // namespace yw
