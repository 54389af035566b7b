#pragma once

#include <QMenu>
#include <QPointer>

namespace yw
{

class Workspace;

// The popup menu "资料操作" for one related file: "打开" (the desktop's default program), "打开方式" (a program the
// user picks, started with the file as its only argument), "另存为" (a copy under a chosen name, the entry's
// extension added) and "删除". The first three act on the file themselves; "删除" belongs to the owner of the
// entry, who hears of it through removeRequested. The related-files page and the customer page's product picture
// both use it.
class FileActionsMenu : public QMenu
{
    Q_OBJECT
public:
    explicit FileActionsMenu(Workspace &window, QWidget *parent = nullptr);

    // Opens the menu at the position for the file; when it closes the keyboard focus returns to focusAfter.
    void popupFor(const QString &filePath, const QPoint &globalPos, QWidget *focusAfter);
    QString filePath() const { return m_path; }
    void setFilePath(const QString &filePath) { m_path = filePath; }

    // The entries' work on filePath(), also for callers without the menu (a double click opens). A file that has
    // gone is reported rather than handed on.
    void openFile();
    void openFileWith();
    void saveFileAs();

    // The name a copy saved as "chosen" gets: the entry's extension (lower case) added unless already there.
    static QString saveAsTarget(const QString &chosen, const QString &entryPath);
    // The entry's extension: the text after the last "." of its file name, lower case; empty for a name without.
    static QString extensionOf(const QString &entryPath);
    // Told when the desktop has no program for the file's type.
    static inline const QString NoProgramText =
        QStringLiteral("没有可以打开此类文件的程序，请用“打开方式”选择一个程序。");

Q_SIGNALS:
    void removeRequested(const QString &filePath);

private:
    // False, after telling the user, when the file has gone.
    bool fileIsThere() const;

    Workspace &m_window;
    QString m_path;
    QPointer<QWidget> m_focusAfter;
};

} // namespace yw
