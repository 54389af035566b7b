#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace yw
{

class MainWindow;

// The command surface of the main window: "主菜单工具条" with the menus "文件&F" and "帮助&H", and the main toolbar
// "主工具条". Actions are named for tests: menu entries by their captions, toolbar buttons "工具条" + caption.
class CommandBars : public QObject
{
    Q_OBJECT
public:
    explicit CommandBars(MainWindow &window);

    QToolBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }

    // The toolbar button "退出" joins the toolbar on the first idle pass, as its last button.
    void insertExitButton();

private:
    void buildMenuBar();
    void buildToolBar();
    QAction *addToolButton(const QString &image, const QString &caption, const QString &tip);

    MainWindow &m_window;
    QToolBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_exitButton = nullptr;
};

} // namespace yw
