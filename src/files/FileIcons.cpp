#include "files/FileIcons.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

namespace yw
{

namespace fileicons
{

namespace
{

QIcon themed(const QStringList &names, QStyle::StandardPixmap fallback)
{
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

// Without a desktop's icon theme (a bare X server, the offscreen platform) the file-type icons come
// from Adwaita where it is installed, rather than from the nearly empty "hicolor". Set before the first look-up,
// since the theme's answers are kept.
void prepareTheme()
{
    static const bool done = [] {
        const QString adwaita = QStringLiteral("Adwaita");
        const QString icons = QStringLiteral("/usr/share/icons");
        if (!QFileInfo::exists(icons + u'/' + adwaita + QStringLiteral("/index.theme")))
            return true;
        if (!QIcon::themeSearchPaths().contains(icons))
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << icons);
        const QString theme = QIcon::themeName();
        if (theme.isEmpty())
            QIcon::setThemeName(adwaita);
        else if (theme == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(adwaita);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon iconFor(const QString &path)
{
    prepareTheme();
    static QHash<QString, QIcon> byType;
    const QFileInfo info(path);
    if (info.isDir())
        return themed({QStringLiteral("folder"), QStringLiteral("inode-directory")}, QStyle::SP_DirIcon);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    auto found = byType.constFind(type.name());
    if (found != byType.constEnd())
        return *found;
    const QIcon icon =
        themed({type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}, QStyle::SP_FileIcon);
    byType.insert(type.name(), icon);
    return icon;
}

QImage thumbnailImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
        // Formats that can decode smaller (JPEG) do so; the rest are scaled below.
        size.scale(Side, Side, Qt::KeepAspectRatio);
        reader.setScaledSize(size.expandedTo(QSize(1, 1)));
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (qMax(picture.width(), picture.height()) != Side)
        picture = picture.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(Side, Side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((Side - picture.width()) / 2, (Side - picture.height()) / 2, picture);
    painter.end();
    return square;
}

QPixmap blank()
{
    QPixmap square(Side, Side);
    square.fill(Qt::transparent);
    return square;
}

} // namespace fileicons

Thumbnails::Thumbnails(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
}

Thumbnails::~Thumbnails()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QString Thumbnails::keyOf(const QString &path)
{
    const QFileInfo info(path);
    return path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool Thumbnails::lookUp(const QString &path, QPixmap *thumbnail)
{
    const QString key = keyOf(path);
    const auto made = m_made.constFind(key);
    if (made != m_made.constEnd()) {
        *thumbnail = *made;
        return true;
    }
    if (!m_requested.contains(key)) {
        m_requested.insert(key);
        m_pool.start([this, path, key] {
            const QImage image = fileicons::thumbnailImage(path);
            QMetaObject::invokeMethod(
                this,
                [this, path, key, image] {
                    m_requested.remove(key);
                    // The cache is for the lists on screen; it starts afresh rather than growing without end.
                    if (m_made.size() > 2000)
                        m_made.clear();
                    m_made.insert(key, image.isNull() ? fileicons::blank() : QPixmap::fromImage(image));
                    Q_EMIT ready(path);
                },
                Qt::QueuedConnection);
        });
    }
    return false;
}

} // namespace yw
