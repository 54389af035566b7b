// The .xls reader (libgsf for the compound file, our own walk over the BIFF8 records for everything in it) on any
// file.

#include "WorkbookWalk.h"

#include "excel/WorkbookFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"), bytes);
    // Limits far below the standard ones, so that runs stay short and reach them.
    yw::excel::ReadBudget budget(yw::ReadOptions{nullptr, {4 << 20, 100000}});
    const std::unique_ptr<yw::InputBook> book = yw::excel::openXls(path, budget);
    FUZZ_CHECK(!book == budget.failed());
    if (!book)
        return 0;
    fuzz::walkBook(*book, 65536, 256);
    return 0;
}
