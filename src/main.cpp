#include "app/AppEnvironment.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "platform/QtDialogs.h"
#include "platform/QtShell.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace
{

// Names the program and makes Qt's own texts (dialogs, buttons, calendars, the usage lines) Chinese.
void prepareApplication(QTranslator &qtTexts)
{
    QCoreApplication::setApplicationName(QStringLiteral("缘网簿"));
    QCoreApplication::setApplicationVersion(yw::CommandLine::version());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    if (qtTexts.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

// Prints what help, version or a faulty command line ask for; the exit code of the program.
int answer(const yw::CommandLine &line)
{
    const bool error = line.action == yw::CommandLine::Action::Error;
    std::fputs(line.text.toLocal8Bit().constData(), error ? stderr : stdout);
    return error ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and the version need no window system, so they work in any terminal.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTranslator qtTexts;
    if (yw::CommandLine::asksForTextOnly(arguments)) {
        QCoreApplication app(argc, argv);
        prepareApplication(qtTexts);
        return answer(yw::CommandLine::parse(QCoreApplication::arguments()));
    }

    QApplication app(argc, argv);
    prepareApplication(qtTexts);
    // Desktops find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("yuanwangbu"));
    // Qt has taken its own options out of the line by now.
    const yw::CommandLine line = yw::CommandLine::parse(QCoreApplication::arguments());
    if (line.action != yw::CommandLine::Action::Run)
        return answer(line);

    // One program per user: a second start hands its file to the window already open and ends.
    yw::ProgramStart start(yw::SingleInstance::userServerName());
    if (start.handOver(line.file))
        return 0;

    // Hiding to the tray leaves no window on screen; the program ends only through its own commands.
    QApplication::setQuitOnLastWindowClosed(false);

    yw::QtDialogs dialogs;
    yw::QtShell shell;
    yw::SystemClock clock;
    const yw::AppEnvironment environment{QCoreApplication::applicationDirPath(), &dialogs, &shell, &clock};

    yw::MainWindow window(environment);
    QObject::connect(&window, &yw::MainWindow::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    start.serve(window, line.file);
    window.show();
    return app.exec();
}
