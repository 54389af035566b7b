#include "platform/GbkCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace yw
{

namespace
{

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openGb18030()
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open("GB18030", &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// GB18030 has no single byte 0x80; in GBK (code page 936) it is the euro sign. Everything else that does not
// decode is substituted as usual.
void toUnicodeAcceptingGbk(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits, int32_t length,
                           UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason <= UCNV_IRREGULAR && length == 1 && static_cast<unsigned char>(codeUnits[0]) == 0x80) {
        static const UChar euro = 0x20AC;
        *status = U_ZERO_ERROR;
        ucnv_cbToUWriteUChars(args, &euro, 1, 0, status);
        return;
    }
    UCNV_TO_U_CALLBACK_SUBSTITUTE(context, args, codeUnits, length, reason, status);
}

} // namespace

QByteArray GbkCodec::encode(const QString &text, bool *ok)
{
    if (ok)
        *ok = false;
    if (text.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    ConverterPtr converter = openGb18030();
    if (!converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    status = U_ZERO_ERROR;

    // Each UTF-16 unit becomes at most four bytes.
    QByteArray bytes(text.size() * 4, Qt::Uninitialized);
    const int32_t written =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return {};
    bytes.truncate(written);
    if (ok)
        *ok = true;
    return bytes;
}

QString GbkCodec::decode(const QByteArray &bytes, bool *ok)
{
    if (ok)
        *ok = false;
    if (bytes.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    ConverterPtr converter = openGb18030();
    if (!converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), toUnicodeAcceptingGbk, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return {};

    // Each byte yields at most one UTF-16 unit (a four-byte sequence yields two); one more for the terminator.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t written =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), static_cast<int32_t>(text.size()),
                      bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    text.truncate(written);
    if (ok)
        *ok = true;
    return text;
}

} // namespace yw
