#include "app/AppEnvironment.h"
#include "app/MainWindow.h"
#include "platform/QtDialogs.h"
#include "platform/QtShell.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("缘网簿"));
    // Hiding to the tray leaves no window on screen; the program ends only through its own commands.
    QApplication::setQuitOnLastWindowClosed(false);

    // The interface is Chinese: Qt's own dialogs, buttons and calendars speak it too.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QTranslator qtTexts;
    if (qtTexts.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    yw::QtDialogs dialogs;
    yw::QtShell shell;
    yw::SystemClock clock;
    const yw::AppEnvironment environment{QCoreApplication::applicationDirPath(), &dialogs, &shell, &clock};

    yw::MainWindow window(environment);
    QObject::connect(&window, &yw::MainWindow::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
