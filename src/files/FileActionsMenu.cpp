#include "files/FileActionsMenu.h"

#include "files/CopyRule.h"
#include "files/FileProgress.h"
#include "files/FileWork.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "workspace/DialogFolders.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>

namespace yw
{

namespace
{

const QString OtherProgramCaption = QStringLiteral("其他程序…");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), error) &&
           !error;
}

} // namespace

FileActionsMenu::FileActionsMenu(Workspace &window, QWidget *parent) : QMenu(parent), m_window(window)
{
    setObjectName(QStringLiteral("资料操作"));
    setTitle(QStringLiteral("资料操作"));
    auto add = [this](const QString &caption, auto handler) {
        QAction *action = addAction(caption);
        action->setObjectName(caption);
        connect(action, &QAction::triggered, this, handler);
    };
    add(QStringLiteral("打开"), [this] { openFile(); });
    add(QStringLiteral("打开方式"), [this] { openFileWith(); });
    add(QStringLiteral("另存为"), [this] { saveFileAs(); });
    addSeparator();
    add(QStringLiteral("删除"), [this] { Q_EMIT removeRequested(m_path); });
    connect(this, &QMenu::aboutToHide, this, [this] {
        // After the menu has gone, so that its own focus handling does not undo this.
        QTimer::singleShot(0, this, [this] {
            if (m_focusAfter)
                m_focusAfter->setFocus(Qt::PopupFocusReason);
        });
    });
}

void FileActionsMenu::popupFor(const QString &filePath, const QPoint &globalPos, QWidget *focusAfter)
{
    m_path = filePath;
    m_focusAfter = focusAfter;
    popup(globalPos);
}

bool FileActionsMenu::fileIsThere() const
{
    if (m_path.isEmpty())
        return false;
    if (QFileInfo::exists(m_path))
        return true;
    m_window.dialogs().inform(QStringLiteral("找不到文件“%1”。").arg(native(m_path)));
    return false;
}

void FileActionsMenu::openFile()
{
    if (!fileIsThere())
        return;
    switch (m_window.shell().openWithDefaultProgram(m_path)) {
    case OpenOutcome::Opened:
        break;
    case OpenOutcome::NoProgram:
        m_window.dialogs().inform(NoProgramText);
        break;
    case OpenOutcome::Failed:
        m_window.dialogs().inform(QStringLiteral("无法打开文件“%1”。").arg(native(m_path)));
        break;
    }
}

void FileActionsMenu::openFileWith()
{
    if (!fileIsThere())
        return;
    const QString path = m_path;
    // The programs the desktop registered for the file's type come first; "其他程序…" picks any program file.
    const QList<ProgramChoice> programs = m_window.shell().programsFor(path);
    if (!programs.isEmpty()) {
        QList<ChoiceEntry> entries;
        for (const ProgramChoice &program : programs)
            entries.append({program.name, program.iconName});
        entries.append({OtherProgramCaption, QString()});
        const std::optional<int> picked = m_window.dialogs().choose(
            QStringLiteral("打开方式"), QStringLiteral("请选择打开“%1”的程序：").arg(QFileInfo(path).fileName()),
            entries);
        if (!picked)
            return;
        if (*picked < programs.size()) {
            const ProgramChoice &program = programs.at(*picked);
            if (!m_window.shell().openWith(program.id, path))
                m_window.dialogs().inform(QStringLiteral("无法运行程序“%1”。").arg(program.name));
            return;
        }
    }
    const QString program = m_window.dialogs().openFile(QStringLiteral("选择程序"), m_window.shell().programsFolder(),
                                                        QStringLiteral("程序 (*)"));
    if (program.isEmpty())
        return;
    if (!m_window.shell().runProgram(program, path))
        m_window.dialogs().inform(QStringLiteral("无法运行程序“%1”。").arg(native(program)));
}

QString FileActionsMenu::extensionOf(const QString &entryPath)
{
    const QString name = QFileInfo(entryPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

QString FileActionsMenu::saveAsTarget(const QString &chosen, const QString &entryPath)
{
    const QString extension = extensionOf(entryPath);
    if (extension.isEmpty() || chosen.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

void FileActionsMenu::saveFileAs()
{
    if (!fileIsThere())
        return;
    const QString path = m_path;
    Dialogs &dialogs = m_window.dialogs();
    const QString extension = extensionOf(path);
    const QString filter =
        extension.isEmpty() ? QStringLiteral("所有文件 (*)") : QStringLiteral("%1 文件（*.%1 ） (*.%1)").arg(extension);
    DialogFolders folders(m_window);
    const QString chosen =
        dialogs.saveFile(QStringLiteral("另存为："), folders.proposal(FileKind::Copy, QFileInfo(path).fileName()),
                         filter, OverwriteCheck::ByCaller);
    if (chosen.isEmpty())
        return;
    folders.remember(FileKind::Copy, chosen);
    const QString target = saveAsTarget(chosen, path);
    // Saving the file onto itself leaves it as it is.
    if (sameFile(target, path))
        return;
    if (QFileInfo::exists(target) && !dialogs.ask(QStringLiteral("文件“%1”已存在，是否替换它？").arg(native(target))))
        return;

    FileProgress progress;
    progress.bytesTotal = QFileInfo(path).size();
    bool saved = false;
    FileWork::run(m_window.widget(), QStringLiteral("正在另存文件……"), progress,
                  [&] { saved = CopyRule::copyFile(path, target, &progress); });
    if (!saved && !progress.cancelled())
        dialogs.fail(QStringLiteral("文件“%1”另存失败。").arg(native(target)));
}

} // namespace yw
