#pragma once

// Reads every sheet of an opened workbook the way the import does, within bounds that keep one run short, and
// checks what any reader must give: sizes within the format's limits, names and texts that are whole, empty text
// outside the used range.

#include "FuzzInput.h"

#include "excel/WorkbookBridge.h"

#include <algorithm>

namespace fuzz
{

inline void walkBook(const yw::InputBook &book, int maxRows, int maxColumns)
{
    const int sheets = book.sheetCount();
    FUZZ_CHECK(sheets >= 0);
    for (int s = 0; s < std::min(sheets, 16); ++s) {
        (void)book.sheetName(s);
        const int rows = book.rowCount(s);
        const int columns = book.columnCount(s);
        FUZZ_CHECK(rows >= 0 && rows <= maxRows);
        FUZZ_CHECK(columns >= 0 && columns <= maxColumns);
        int cells = 0;
        for (int r = 0; r < rows && cells < 4096; ++r) {
            for (int c = 0; c < columns && cells < 4096; ++c, ++cells) {
                const QString text = book.cellText(s, r, c);
                FUZZ_CHECK(text.size() <= 32767 * 4);
            }
        }
        if (rows > 0 && columns > 0)
            (void)book.cellText(s, rows - 1, columns - 1);
        FUZZ_CHECK(book.cellText(s, rows, 0).isEmpty());
        FUZZ_CHECK(book.cellText(s, 0, columns).isEmpty());
        FUZZ_CHECK(book.cellText(s, -1, 0).isEmpty());
    }
    FUZZ_CHECK(book.rowCount(sheets) == 0 && book.cellText(sheets, 0, 0).isEmpty());
    FUZZ_CHECK(book.rowCount(-1) == 0);
}

} // namespace fuzz
