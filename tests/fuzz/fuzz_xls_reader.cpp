// The .xls reader (libgsf for the compound file, our own walk over the BIFF8 records for everything in it) on any
// file.

#include "WorkbookWalk.h"

#include "excel/WorkbookFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"), bytes);
    QString error;
    const std::unique_ptr<yw::InputBook> book = yw::excel::openXls(path, &error);
    if (!book) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    fuzz::walkBook(*book, 65536, 256);
    return 0;
}
