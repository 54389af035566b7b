#include "tools/ReferencePages.h"

#include "platform/GbkCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The pages live in a resource of the static core library, which must be registered by name before first use.
static void initReferenceResource()
{
    Q_INIT_RESOURCE(reference);
}

namespace yw::referencepages
{

namespace
{
struct PageFile {
    const char16_t *name;
    const char *resource;
};
constexpr PageFile Pages[Count] = {
    {u"各国首都.htm", ":/reference/capitals.htm"},  {u"国际区号.htm", ":/reference/dialling.htm"},
    {u"省巿简称.htm", ":/reference/provinces.htm"}, {u"求助电话.htm", ":/reference/helpnumbers.htm"},
    {u"邮编区号.htm", ":/reference/areacodes.htm"},
};

bool known(int page)
{
    return page >= 0 && page < Count;
}

// Far above any page of ours; a larger file is not read to be compared.
constexpr qint64 MaxPageBytes = 16 * 1024 * 1024;
} // namespace

QString fileName(int page)
{
    return known(page) ? QString::fromUtf16(Pages[page].name) : QString();
}

QByteArray builtIn(int page)
{
    if (!known(page))
        return {};
    static const bool registered = (initReferenceResource(), true);
    Q_UNUSED(registered);
    QFile file(QString::fromLatin1(Pages[page].resource));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString filePath(const QString &settingsFolder, int page)
{
    return QDir(settingsFolder).filePath(fileName(page));
}

bool isEarlierBuiltIn(int page, const QByteArray &bytes)
{
    if (!known(page))
        return false;
    static const bool registered = (initReferenceResource(), true);
    Q_UNUSED(registered);
    QFile list(QStringLiteral(":/reference/earlier-versions.txt"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    // One line per replaced page: the file's name in the resource and the SHA-256 of its bytes.
    const QByteArray resource = QByteArray(Pages[page].resource).mid(int(qstrlen(":/reference/")));
    const QByteArray line = resource + ' ' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    for (const QByteArray &entry : list.readAll().split('\n'))
        if (entry.trimmed() == line)
            return true;
    return false;
}

void writeIfMissing(const QString &settingsFolder, int page)
{
    if (!known(page))
        return;
    const QString path = filePath(settingsFolder, page);
    const QFileInfo info(path);
    // A dangling link counts as present too: whatever the user put there stays. So does anything that is not a
    // regular file of a page's size, or whose bytes are not an earlier copy of ours.
    if (info.isSymLink())
        return;
    if (info.exists()) {
        if (!info.isFile() || info.size() > MaxPageBytes)
            return;
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly) || !isEarlierBuiltIn(page, current.readAll()))
            return;
    }
    // Written whole or not at all, so a half-written page is never taken for the user's own at the next start.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(builtIn(page)) >= 0)
        file.commit();
}

void writeAllMissing(const QString &settingsFolder)
{
    for (int page = 0; page < Count; ++page)
        writeIfMissing(settingsFolder, page);
}

QString decode(const QByteArray &bytes)
{
    return GbkCodec::decode(bytes);
}

} // namespace yw::referencepages
