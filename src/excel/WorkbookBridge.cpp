#include "excel/WorkbookBridge.h"

#include "excel/WorkbookFormats.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace yw
{

std::unique_ptr<InputBook> WorkbookBridge::open(const QString &path, QString *error, const ReadOptions &options) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(path).fileName(), file.errorString());
        return nullptr;
    }
    const QByteArray head = file.read(8);
    file.close();
    excel::ReadBudget budget(options);
    std::unique_ptr<InputBook> book;
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        book = excel::openXls(path, budget);
    else if (head.startsWith("PK\x03\x04"))
        book = excel::openXlsx(path, budget);
    else
        budget.fail(excel::unreadableReason());
    // A cancel that came after the last check still counts: the caller asked for nothing.
    if (book && budget.goOn())
        return book;
    if (error)
        *error = budget.failed() ? budget.failure() : excel::unreadableReason();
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

QString tooManyBytesReason(qint64 limit)
{
    const QString size = limit >= (1 << 20) ? QStringLiteral("%1 MB").arg(limit >> 20)
                                            : QStringLiteral("%1 KB").arg(std::max<qint64>(limit >> 10, 1));
    return QStringLiteral("工作簿太大：其中的数据超过了%1的上限，没有读取。联系人名单远小于此，请检查是否选错了文件。")
        .arg(size);
}

namespace
{

QString countText(qint64 n)
{
    return n % 10000 == 0 ? QStringLiteral("%1万").arg(n / 10000) : QString::number(n);
}

} // namespace

QString tooManyCellsReason(qint64 limit)
{
    return QStringLiteral("工作簿太大：单元格超过了%1个的上限，没有读取。联系人名单远小于此，请检查是否选错了文件。")
        .arg(countText(limit));
}

QString tooManyElementsReason(qint64 limit)
{
    return QStringLiteral(
               "工作簿太大：其中的内容超过了%1项的上限，没有读取。联系人名单远小于此，请检查是否选错了文件。")
        .arg(countText(limit));
}

QString tooManySheetsReason()
{
    return QStringLiteral("工作簿太大：工作表超过了%1个的上限，没有读取。").arg(MaxSheets);
}

QString cancelledReason()
{
    return QStringLiteral("读取已取消。");
}

bool ReadBudget::takeBytes(qint64 n)
{
    m_bytes += n;
    if (m_bytes > m_options.limits.bytes)
        fail(tooManyBytesReason(m_options.limits.bytes));
    return !failed();
}

bool ReadBudget::takeCell()
{
    if (++m_cells > m_options.limits.cells)
        fail(tooManyCellsReason(m_options.limits.cells));
    return !failed();
}

bool ReadBudget::takeString()
{
    if (++m_strings > m_options.limits.cells)
        fail(tooManyCellsReason(m_options.limits.cells));
    return !failed();
}

bool ReadBudget::takeElement()
{
    const qint64 limit = m_options.limits.cells * ElementsPerCell;
    if (++m_elements > limit)
        fail(tooManyElementsReason(limit));
    return !failed();
}

bool ReadBudget::takeSheet()
{
    if (++m_sheets > MaxSheets)
        fail(tooManySheetsReason());
    return !failed();
}

bool ReadBudget::goOn()
{
    if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
        fail(cancelledReason());
    return !failed();
}

void ReadBudget::fail(const QString &reason)
{
    if (m_failure.isEmpty())
        m_failure = reason;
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
