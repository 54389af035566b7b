// The .xls writer against the .xls reader: the input is a script of cell writes (position and text, a text now and
// then repeated to beyond a cell's limit); the saved file must read back as exactly the cells written, the last
// write of a cell winning, every other cell empty. A write outside the format's limits must make the save fail
// with a reason and leave no file.

#include "WorkbookWalk.h"

#include "excel/WorkbookFormats.h"

#include <QMap>

#include <algorithm>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    std::unique_ptr<yw::OutputBook> out = yw::excel::createXls();
    QMap<std::pair<int, int>, QString> cells;
    bool outside = false;
    while (!in.empty() && cells.size() < 2000) {
        const uint8_t op = in.byte();
        int row = op & 0x80 ? int(in.word()) : int(in.byte() % 24);
        int column = op & 0x40 ? int(in.byte()) : int(in.byte() % 12);
        if ((op & 0x3F) == 0x3F) { // just past the limits
            (op & 1 ? row : column) = op & 1 ? out->maxRows() : out->maxColumns();
        }
        const uint8_t length = in.byte();
        // NUL cannot come back through the reader's C strings, and no field of a record can hold one.
        QString text = QString::fromUtf8(in.bytes(length)).remove(QChar(0));
        if ((op & 0x30) == 0x30 && !text.isEmpty()) {
            const int times = 40000 / int(text.size()) + 1;
            text = text.repeated(times);
        }
        if ((op & 0x0F) == 0x0E)
            out->setColumnWidth(column, double(length) / 3.0);
        out->writeText(row, column, text);
        if (row >= out->maxRows() || column >= out->maxColumns()) {
            outside = true;
            continue;
        }
        cells[{row, column}] = yw::excel::cellLimited(text);
    }

    const QString path = fuzz::scratchFolder() + QStringLiteral("/written.xls");
    QFile::remove(path);
    QString error;
    const bool saved = out->save(path, &error);
    if (outside) {
        FUZZ_CHECK(!saved && !error.isEmpty() && !QFile::exists(path));
        return 0;
    }
    FUZZ_CHECK(saved);

    const std::unique_ptr<yw::InputBook> book = yw::WorkbookBridge::standard().open(path, &error);
    FUZZ_CHECK(book);
    FUZZ_CHECK(book->sheetCount() == 1 && book->sheetName(0) == QStringLiteral("sheet1"));
    int rows = 0;
    int columns = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!it.value().isEmpty()) {
            rows = std::max(rows, it.key().first + 1);
            columns = std::max(columns, it.key().second + 1);
        }
    }
    FUZZ_CHECK(book->rowCount(0) == rows);
    FUZZ_CHECK(book->columnCount(0) == columns);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        FUZZ_CHECK(book->cellText(0, it.key().first, it.key().second) == it.value());
    // Every other cell of the used range is empty.
    int looked = 0;
    for (int r = 0; r < rows && looked < 4096; ++r) {
        for (int c = 0; c < columns && looked < 4096; ++c, ++looked) {
            if (!cells.contains({r, c}))
                FUZZ_CHECK(book->cellText(0, r, c).isEmpty());
        }
    }
    return 0;
}
