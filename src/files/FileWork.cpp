#include "files/FileWork.h"

#include "files/FileProgress.h"
#include "files/RelatedFiles.h"
#include "platform/Dialogs.h"
#include "workspace/AppState.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace yw
{

void FileWork::run(QWidget *parent, const QString &label, FileProgress &progress, const std::function<void()> &work)
{
    WaitCursor wait;
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();

    // For a moment the window only draws: input waits until the work is done or the dialog takes it.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(MomentMs);
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!thread->isFinished()) {
        QProgressDialog dialog(label, QStringLiteral("取消"), 0, 1000, parent);
        dialog.setObjectName(QStringLiteral("文件进度"));
        dialog.setWindowTitle(QStringLiteral("我的缘网簿"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
        dialog.setMinimumWidth(360);
        auto update = [&] {
            if (progress.cancelled())
                return;
            const int count = progress.fileCount;
            dialog.setLabelText(
                count > 1 ? label + QStringLiteral("（%1/%2）").arg(qMin(progress.filesDone + 1, count)).arg(count)
                          : label);
            dialog.setValue(progress.permille());
        };
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
            progress.cancelRequested = true;
            dialog.setLabelText(QStringLiteral("正在取消……"));
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &dialog, update);
        tick.start(100);
        update();
        dialog.show();
        if (!thread->isFinished())
            loop.exec();
    }
    thread->wait();
}

FileWork::BroughtIn FileWork::bringIn(Workspace &window, const QStringList &sources)
{
    const QString folder = window.state().relatedFilesFolder;
    FileProgress progress;
    progress.bytesTotal = RelatedFiles::workBytes(folder, sources);
    std::vector<RelatedFiles::Incoming> arrived;
    run(window.widget(), QStringLiteral("正在复制文件到相关资料文件夹……"), progress,
        [&] { arrived = RelatedFiles::bringIn(folder, sources, &progress); });

    BroughtIn result;
    for (const RelatedFiles::Incoming &in : arrived) {
        switch (in.arrival) {
        case RelatedFiles::Arrival::InFolder:
        case RelatedFiles::Arrival::Copied:
        case RelatedFiles::Arrival::Reused:
            result.paths << in.path;
            break;
        case RelatedFiles::Arrival::Failed:
            result.failed << in.source;
            break;
        case RelatedFiles::Arrival::Cancelled:
            result.cancelled = true;
            break;
        }
    }
    return result;
}

void FileWork::reportCopyFailures(Workspace &window, const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    QStringList lines;
    for (const QString &source : failed)
        lines << QStringLiteral("文件“%1”复制失败。").arg(QDir::toNativeSeparators(source));
    window.dialogs().fail(lines.join(QLatin1Char('\n')));
}

} // namespace yw
