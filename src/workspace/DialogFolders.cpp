#include "workspace/DialogFolders.h"

#include "platform/Shell.h"
#include "workspace/AppSettings.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace yw
{

namespace
{

const QString Section = QStringLiteral("ZJML");
constexpr qsizetype MaxNameBytes = 200;

QString entryOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Table:
        return QStringLiteral("TABLE");
    case FileKind::Contacts:
        return QStringLiteral("CONTACTS");
    case FileKind::Picture:
        return QStringLiteral("PICTURE");
    case FileKind::Document:
        return QStringLiteral("DOCUMENT");
    case FileKind::Media:
        return QStringLiteral("MEDIA");
    case FileKind::Attachment:
        return QStringLiteral("ATTACHMENT");
    case FileKind::Copy:
        return QStringLiteral("COPY");
    }
    return QStringLiteral("OTHER");
}

QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

DialogFolders::DialogFolders(AppSettings &settings, const QString &fallbackFolder)
    : m_settings(settings), m_fallback(withoutTrailingSlash(QDir::fromNativeSeparators(fallbackFolder)))
{
}

DialogFolders::DialogFolders(Workspace &window) : DialogFolders(window.settings(), window.shell().documentsFolder()) {}

QString DialogFolders::folderFor(FileKind kind) const
{
    QString remembered = withoutTrailingSlash(m_settings.read(Section, entryOf(kind)));
    if (!remembered.isEmpty() && QDir::isAbsolutePath(remembered) && QFileInfo(remembered).isDir())
        return remembered;
    return m_fallback;
}

QString DialogFolders::proposal(FileKind kind, const QString &name, const QString &extension) const
{
    QString folder = folderFor(kind);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString safe = safeFileName(name);
    return safe.isEmpty() ? folder : folder + safe + extension;
}

void DialogFolders::remember(FileKind kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo chosen(QDir::fromNativeSeparators(chosenPath));
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    // A folder whose name cannot stay on one line of the settings file is not kept rather than kept wrong.
    if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r')))
        return;
    m_settings.write(Section, entryOf(kind), QDir::cleanPath(folder));
}

QString DialogFolders::safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f)
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    safe = safe.trimmed();
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    safe = safe.trimmed();
    // Cut at whole characters so that the name stays valid text.
    while (safe.toUtf8().size() > MaxNameBytes) {
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe.trimmed();
}

} // namespace yw
