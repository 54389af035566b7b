#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

namespace yw
{

// Pictures of the related-file lists: the desktop's file-type icons for documents and media, and thumbnails for
// pictures, all 64 × 64.
namespace fileicons
{
inline constexpr int Side = 64;

// The file-type icons come from the desktop's icon theme; without one (a bare X server, the offscreen platform)
// from Adwaita where it is installed. Called before the first icon is looked up, since the theme's answers are kept.
void prepareTheme();

// The icon of the file's type, looked up by MIME type (from the name) in the icon theme; a folder gets the folder
// icon, a type without an icon the plain file icon.
QIcon iconFor(const QString &path);
// The picture scaled into 64 × 64, keeping its proportions, centred on a transparent square; a null image when the
// file cannot be read as a picture. Safe on any thread.
QImage thumbnailImage(const QString &path);
// An empty, transparent square: the place of a picture that shows no thumbnail (yet).
QPixmap blank();
} // namespace fileicons

// Thumbnails made on worker threads, so that a list of large photographs draws at once and fills in as they are
// decoded. Kept by path, size and modification time.
class Thumbnails : public QObject
{
    Q_OBJECT
public:
    explicit Thumbnails(QObject *parent = nullptr);
    ~Thumbnails() override;

    // The thumbnail when it is made (a blank square for a file that is no picture); otherwise it is requested,
    // ready(path) follows, and the result is false.
    bool lookUp(const QString &path, QPixmap *thumbnail);

Q_SIGNALS:
    void ready(const QString &path);

private:
    static QString keyOf(const QString &path);

    QThreadPool m_pool;
    QHash<QString, QPixmap> m_made;
    QSet<QString> m_requested;
};

} // namespace yw
