#pragma once

#include "store/PersonRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace yw
{

class PersonStore;
struct AppState;
struct FileProgress;

// The related files of the open database: documents, pictures and media of the persons and the pictures of the
// products, kept in the folder "相关资料/" beside the database file. It resolves and stores references, brings files
// into the folder by the copy rule, and keeps the files whose references were removed until the database is
// closed, when the purge deletes those that no record refers to any more.
//
// One instance lives as long as the main window; it reads the open database's folder from the application state.
class RelatedFiles
{
public:
    // The person's three lists, in page order: documents, pictures, media.
    static const QStringList &listFields();
    static FieldId listField(int kind); // 0, 1, 2: "文字资料", "图片资料", "影音资料"
    // Every field that may refer to a related file: the three lists and the three product lists.
    static const QStringList &referenceFields();

    explicit RelatedFiles(const AppState &state);

    // The open database's related-files folder, ending in "/"; empty when no database is open.
    QString folder() const;

    QString storedForm(const QString &path) const;
    QString resolve(const QString &stored) const;
    QString encodeList(const QStringList &paths) const;
    QStringList decodeList(const QString &memo) const;

    // Whether the path names a file of the folder (or of a folder below it), so that its reference survives a move
    // of the database with its folder. The folder's part may be spelled with other capitals, as long as that
    // spelling leads to the same place.
    static bool liesInFolder(const QString &path, const QString &folder);

    enum class Arrival { InFolder, Copied, Reused, Failed, Cancelled };
    struct Incoming {
        QString source;
        QString path; // the entry to record: empty when failed or cancelled
        Arrival arrival = Arrival::Failed;
    };
    // Brings the files into the folder, in order: a file already in the folder is taken as it is, any other by the
    // copy rule. A file of the folder whose path below the folder holds a separator of the memo lists is brought in
    // by the copy rule as well, under a name without it, since its path could not be stored. After a cancel the rest
    // are reported cancelled. Touches only files, so it may run on a worker thread; progress counts two passes over
    // each file copied.
    static std::vector<Incoming> bringIn(const QString &folder, const QStringList &sources,
                                         FileProgress *progress = nullptr);
    // The bytes the progress of bringIn runs up to.
    static qint64 workBytes(const QString &folder, const QStringList &sources);

    // A removed reference: its file is deleted at the purge unless a record still refers to it. Empty paths and
    // paths already listed are left out.
    void markForDeletion(const QString &path);
    const QStringList &pendingDeletion() const { return m_pending; }

    struct PurgeOutcome {
        QStringList deleted;
        QStringList referenced; // still named by a record: kept
        QStringList spared;     // unreferenced, but not a file of the folder, or not deleted to be safe: kept
    };
    // Deletes the files on the pending list that no record (groups aside) names in one of the reference fields,
    // and empties the list. Nothing happens without an open database or with an empty list. Only files lying in
    // the folder are ever deleted. When other database files share the folder, or the records could not all be
    // read, every file is kept, since a reference elsewhere cannot be ruled out.
    PurgeOutcome purge(PersonStore &store);

private:
    bool folderIsShared() const;

    const AppState &m_state;
    QStringList m_pending;
};

} // namespace yw
