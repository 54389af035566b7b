#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace yw
{

class Workspace;
struct FileProgress;

// File work of the related-files pages done away from the window's thread, so that a large copy never freezes the
// window: the wait cursor shows at once and, when the work lasts longer than a moment, a progress dialog with a
// cancel button. The window takes no input meanwhile.
class FileWork
{
public:
    // How long work may run before the progress dialog shows.
    static constexpr int MomentMs = 400;

    // Runs work on a worker thread and returns when it has ended. The dialog shows label, with the count of files
    // when progress has more than one; its cancel button sets progress.cancelRequested, which the work is to
    // heed.
    static void run(QWidget *parent, const QString &label, FileProgress &progress, const std::function<void()> &work);

    struct BroughtIn {
        QStringList paths;  // the entries to record, in the order of the sources
        QStringList failed; // sources that could not be copied
        bool cancelled = false;
    };
    // Brings the files into the open database's related-files folder by the copy rule (a file already there is
    // taken as it is).
    static BroughtIn bringIn(Workspace &window, const QStringList &sources);
    // Tells the user which files could not be copied: "文件“…”复制失败。", one line each.
    static void reportCopyFailures(Workspace &window, const QStringList &failed);
};

} // namespace yw
