// Takes pictures of the main window, its pages and its small windows for the help page and the README. Run it
// under a display of the wanted size (scripts/screenshots.sh uses Xvfb); the pictures go into the folder given as
// the only argument.
#include "app/AboutWindow.h"
#include "workspace/MainPage.h"
#include "app/MainWindow.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>

using namespace yw;
using namespace yw::test;

namespace
{

bool save(const QPixmap &picture, const QString &folder, const QString &name)
{
    const bool ok = picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "failed", qPrintable(name));
    return ok;
}

QPixmap screenShot()
{
    settle();
    return QGuiApplication::primaryScreen()->grabWindow(0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: yw_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    MainWindowHarness h;
    h.shell.screen = QGuiApplication::primaryScreen()->size();
    h.shell.tray = false;
    MainWindow &w = h.start();
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    waitFor([&] { return w.isVisible() && MainWindowHarness::topLevel(QStringLiteral("请选择一项操作")); });
    // Without a window manager nothing maximises the window before the chooser is placed.
    QWidget *chooser = MainWindowHarness::topLevel(QStringLiteral("请选择一项操作"));
    chooser->move(w.geometry().center() - chooser->rect().center());
    bool ok = save(screenShot(), out, QStringLiteral("chooser"));

    // A sample database, created the way a user creates one.
    h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("示例")));
    chooser->findChild<QPushButton *>(QStringLiteral("新建按钮"))->click();
    ok &= save(screenShot(), out, QStringLiteral("new-password"));
    if (QWidget *passwordWindow = MainWindowHarness::topLevel(QStringLiteral("是否为新数据库设置密码")))
        passwordWindow->close();

    for (int index = 0; index < Page::Count; ++index) {
        w.showPage(index);
        settle();
        const QString name =
            index == 0 ? QStringLiteral("main") : QStringLiteral("page-%1").arg(index, 2, 10, QLatin1Char('0'));
        ok &= save(w.grab(), out, name);
        if (index == Page::Settings)
            ok &= save(w.grab(), out, QStringLiteral("settings"));
    }

    AboutWindow about(&w);
    about.show();
    waitFor([&] { return about.isVisible(); });
    ok &= save(about.grab(), out, QStringLiteral("about"));
    about.close();
    return ok ? 0 : 1;
}
