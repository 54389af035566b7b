#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("缘网簿"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("我的缘网簿 V2.5"));
    window.resize(1020, 735);
    window.show();
    return app.exec();
}
