#include "files/RelatedFiles.h"

#include "common/ListSeparators.h"
#include "files/CopyRule.h"
#include "files/FileProgress.h"
#include "files/FileRefs.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"
#include "workspace/AppState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace yw
{

namespace
{

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

// Only a real file inside the folder is ever deleted: the path, with every link and ".." resolved, must lie in
// the folder or below it.
bool deletableIn(const QString &path, const QString &folder)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return false;
    QDir dir = QFileInfo(real).dir();
    do {
        if (sameFile(dir.path(), folder))
            return true;
    } while (dir.cdUp());
    return false;
}

// A file of the folder is recorded as it lies, unless its path below the folder holds a list separator: the lists
// have no escape, so such a path would split its entry and leave the file without a reference.
bool takenAsItIs(const QString &source, const QString &folder)
{
    return RelatedFiles::liesInFolder(source, folder) && !listsep::containsSeparator(source.mid(folder.size()));
}

} // namespace

const QStringList &RelatedFiles::listFields()
{
    static const QStringList fields = {listField(0), listField(1), listField(2)};
    return fields;
}

FieldId RelatedFiles::listField(int kind)
{
    static constexpr FieldId fields[] = {F::文字资料, F::图片资料, F::影音资料};
    return fields[kind];
}

const QStringList &RelatedFiles::referenceFields()
{
    static const QStringList fields = listFields() + QStringList{F::需求商品, F::经销商品, F::供货商品};
    return fields;
}

RelatedFiles::RelatedFiles(const AppState &state) : m_state(state) {}

QString RelatedFiles::folder() const
{
    return m_state.databaseOpen ? m_state.relatedFilesFolder : QString();
}

QString RelatedFiles::storedForm(const QString &path) const
{
    return fileref::storedForm(path, folder());
}

QString RelatedFiles::resolve(const QString &stored) const
{
    return fileref::resolve(stored, folder());
}

QString RelatedFiles::encodeList(const QStringList &paths) const
{
    return fileref::encodeList(paths, folder());
}

QStringList RelatedFiles::decodeList(const QString &memo) const
{
    return fileref::decodeList(memo, folder());
}

bool RelatedFiles::liesInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || path.size() <= folder.size() || !path.startsWith(folder, Qt::CaseInsensitive))
        return false;
    const QString rest = path.mid(folder.size());
    if (QDir::cleanPath(rest).startsWith(QStringLiteral("..")))
        return false;
    if (path.startsWith(folder))
        return true;
    // Other capitals: inside only where the file system does not tell them apart.
    return sameFile(path, folder + rest);
}

qint64 RelatedFiles::workBytes(const QString &folder, const QStringList &sources)
{
    qint64 total = 0;
    for (const QString &source : sources) {
        if (!takenAsItIs(source, folder))
            total += 2 * QFileInfo(source).size();
    }
    return total;
}

std::vector<RelatedFiles::Incoming> RelatedFiles::bringIn(const QString &folder, const QStringList &sources,
                                                          FileProgress *progress)
{
    std::vector<Incoming> results;
    results.reserve(size_t(sources.size()));
    if (progress)
        progress->fileCount = int(sources.size());
    for (const QString &source : sources) {
        Incoming in{source, {}, Arrival::Cancelled};
        if (progress && progress->cancelled()) {
            results.push_back(in);
            continue;
        }
        if (takenAsItIs(source, folder)) {
            in.path = source;
            in.arrival = Arrival::InFolder;
        } else {
            const CopyRule::Outcome outcome = CopyRule::copyInto(folder, source, progress);
            in.path = outcome.path;
            switch (outcome.status) {
            case CopyRule::Status::Copied:
                in.arrival = Arrival::Copied;
                break;
            case CopyRule::Status::Reused:
                in.arrival = Arrival::Reused;
                break;
            case CopyRule::Status::Failed:
                in.arrival = Arrival::Failed;
                break;
            case CopyRule::Status::Cancelled:
                in.arrival = Arrival::Cancelled;
                break;
            }
        }
        results.push_back(in);
        if (progress)
            ++progress->filesDone;
    }
    return results;
}

void RelatedFiles::markForDeletion(const QString &path)
{
    if (!path.isEmpty() && !m_pending.contains(path))
        m_pending << path;
}

bool RelatedFiles::folderIsShared() const
{
    const QDir folder(m_state.databaseFolder);
    const QFileInfoList databases = folder.entryInfoList({QStringLiteral("*.edb")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &database : databases) {
        if (!sameFile(database.filePath(), m_state.databasePath))
            return true;
    }
    return false;
}

RelatedFiles::PurgeOutcome RelatedFiles::purge(PersonStore &store)
{
    PurgeOutcome outcome;
    if (!m_state.databaseOpen || !store.isOpen() || m_pending.isEmpty())
        return outcome;
    const QStringList pending = std::exchange(m_pending, {});

    // A path is referenced when its stored form occurs in one of the fields; its full path is looked for as well,
    // so that a reference written without "⊙" keeps its file too.
    struct Candidate {
        QString path;
        QString stored;
        bool referenced = false;
    };
    std::vector<Candidate> candidates;
    for (const QString &path : pending)
        candidates.push_back({path, storedForm(path)});
    size_t open = candidates.size();

    QStringList columns = {F::性别};
    columns += referenceFields();
    const bool scanned = store.scan(columns, [&](const ScanRow &row) {
        if (row.text(0) == Gender::Group)
            return true;
        for (int c = 1; c < columns.size(); ++c) {
            const QString text = row.text(c);
            if (text.isEmpty())
                continue;
            for (Candidate &candidate : candidates) {
                if (!candidate.referenced && (text.contains(candidate.stored, Qt::CaseInsensitive) ||
                                              text.contains(candidate.path, Qt::CaseInsensitive))) {
                    candidate.referenced = true;
                    --open;
                }
            }
        }
        return open > 0;
    });

    const bool mayDelete = scanned && !folderIsShared();
    for (const Candidate &candidate : candidates) {
        if (candidate.referenced)
            outcome.referenced << candidate.path;
        else if (mayDelete && deletableIn(candidate.path, folder()) && QFile::remove(candidate.path))
            outcome.deleted << candidate.path;
        else
            outcome.spared << candidate.path;
    }
    return outcome;
}

} // namespace yw
