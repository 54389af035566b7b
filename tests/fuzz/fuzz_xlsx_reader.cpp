// The .xlsx reader (minizip and libxml2) on any package. A zip's checksums stop almost every mutation of a real
// file at the container, so the input is usually the parts themselves, which the target packs before reading:
//   ====xl/workbook.xml
//   <workbook ...>
//   ====xl/worksheets/sheet1.xml
//   ...
// An input that starts with a zip signature is read as it is, for the container's own faults.

#include "WorkbookWalk.h"

#include "excel/WorkbookFormats.h"

#include <zip.h>

namespace
{

void packParts(const QByteArray &input, const QString &path)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        std::abort();
    const QByteArray mark("====");
    qsizetype at = input.startsWith(mark) ? mark.size() : input.indexOf("\n" + mark);
    if (at > 0)
        at += 1 + mark.size();
    while (at >= 0 && at < input.size()) {
        const qsizetype next = input.indexOf("\n" + mark, at);
        const QByteArray part = input.mid(at, next < 0 ? -1 : next - at);
        const qsizetype newline = part.indexOf('\n');
        const QByteArray name = newline < 0 ? part : part.left(newline);
        const QByteArray content = newline < 0 ? QByteArray() : part.mid(newline + 1);
        zip_fileinfo info{};
        if (!name.isEmpty() && !name.contains('\0') &&
            zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK) {
            zipWriteInFileInZip(zf, content.constData(), unsigned(content.size()));
            zipCloseFileInZip(zf);
        }
        at = next < 0 ? -1 : next + 1 + mark.size();
    }
    zipClose(zf, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString path;
    if (bytes.startsWith("PK\x03\x04")) {
        path = fuzz::writeScratch(QStringLiteral("book.xlsx"), bytes);
    } else {
        path = fuzz::scratchFolder() + QStringLiteral("/book.xlsx");
        packParts(bytes, path);
    }
    // Limits far below the standard ones, so that runs stay short and reach them.
    yw::excel::ReadBudget budget(yw::ReadOptions{nullptr, {4 << 20, 100000}});
    const std::unique_ptr<yw::InputBook> book = yw::excel::openXlsx(path, budget);
    FUZZ_CHECK(!book == budget.failed());
    if (!book)
        return 0;
    fuzz::walkBook(*book, 1 << 20, 1 << 14);
    return 0;
}
