#include "excel/WorkbookBridge.h"

#include "excel/WorkbookFormats.h"

#include <QFile>
#include <QFileInfo>

namespace yw
{

std::unique_ptr<InputBook> WorkbookBridge::open(const QString &path, QString *error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(path).fileName(), file.errorString());
        return nullptr;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return excel::openXls(path, error);
    if (head.startsWith("PK\x03\x04"))
        return excel::openXlsx(path, error);
    if (error)
        *error = excel::unreadableReason();
    return nullptr;
}

std::unique_ptr<OutputBook> WorkbookBridge::create(BookFormat format) const
{
    return format == BookFormat::Xlsx ? excel::createXlsx() : excel::createXls();
}

const WorkbookBridge &WorkbookBridge::standard()
{
    static const WorkbookBridge bridge;
    return bridge;
}

std::optional<BookFormat> bookFormatOfPath(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (extension == QLatin1String("xls"))
        return BookFormat::Xls;
    if (extension == QLatin1String("xlsx"))
        return BookFormat::Xlsx;
    return std::nullopt;
}

namespace excel
{

QString cellLimited(const QString &text)
{
    if (text.size() <= MaxCellText)
        return text;
    qsizetype n = MaxCellText;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString unreadableReason()
{
    return QStringLiteral("文件不是可以读取的Excel工作簿，或已损坏。");
}

QString writeFailedReason(const QString &path, const QString &detail)
{
    QString reason = QStringLiteral("无法写入文件“%1”").arg(path);
    if (!detail.isEmpty())
        reason += QStringLiteral("（%1）").arg(detail);
    return reason + QStringLiteral("。");
}

} // namespace excel

} // namespace yw
