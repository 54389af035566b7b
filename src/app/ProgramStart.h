#pragma once

#include "app/SingleInstance.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace yw
{

class MainWindow;

// What one start of the program does with the file of its command line. main() and the tests run the same steps:
//   ProgramStart start(SingleInstance::userServerName());
//   if (start.handOver(file)) return;         // the program already running took it
//   MainWindow window(environment);
//   start.serve(window, file);                // the file instead of the start chooser; later starts come here
class ProgramStart : public QObject
{
    Q_OBJECT
public:
    explicit ProgramStart(const QString &serverName, QObject *parent = nullptr);

    // True when a program of this user is running and took the file (empty: it only comes forward).
    bool handOver(const QString &file);
    // This start is the program: it opens the file (if any) when the window starts, and from then on opens the
    // files of later starts in the window. The window must outlive this object or end before it.
    void serve(MainWindow &window, const QString &file);
    bool isServing() const { return m_instance.isListening(); }

private:
    void receive(const QString &file);
    void deliverWhenIdle();
    bool windowBusy() const;

    SingleInstance m_instance;
    QPointer<MainWindow> m_window;
    // The latest request not yet delivered; an empty path only brings the window forward.
    std::optional<QString> m_pending;
    QTimer m_retry;
};

} // namespace yw
