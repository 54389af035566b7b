#include "app/CommandBars.h"

#include "app/MainWindow.h"
#include "workspace/AppState.h"

#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace yw
{

namespace
{

QToolBar *makeBar(const QString &name)
{
    auto *bar = new QToolBar;
    bar->setObjectName(name);
    bar->setWindowTitle(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setAutoFillBackground(true);
    return bar;
}

QAction *addEntry(QMenu *menu, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(caption);
    return action;
}

} // namespace

CommandBars::CommandBars(MainWindow &window) : QObject(&window), m_window(window)
{
    buildMenuBar();
    buildToolBar();
}

void CommandBars::buildMenuBar()
{
    m_menuBar = makeBar(QStringLiteral("主菜单工具条"));

    m_fileMenu = new QMenu(&m_window);
    m_fileMenu->setObjectName(QStringLiteral("文件菜单"));
    connect(addEntry(m_fileMenu, QStringLiteral("新建人际数据库")), &QAction::triggered, &m_window,
            &MainWindow::createDatabase);
    connect(addEntry(m_fileMenu, QStringLiteral("打开人际数据库")), &QAction::triggered, &m_window,
            &MainWindow::openDatabase);
    connect(addEntry(m_fileMenu, QStringLiteral("备份数据库…")), &QAction::triggered, &m_window,
            &MainWindow::backUpDatabase);
    connect(addEntry(m_fileMenu, QStringLiteral("从备份恢复…")), &QAction::triggered, &m_window,
            &MainWindow::restoreFromBackup);
    m_fileMenu->addSeparator();
    connect(addEntry(m_fileMenu, QStringLiteral("隐藏到托盘")), &QAction::triggered, &m_window,
            &MainWindow::hideToTray);
    connect(addEntry(m_fileMenu, QStringLiteral("搜索联系人")), &QAction::triggered, &m_window,
            [this] { m_window.showPage(Page::Search); });
    connect(addEntry(m_fileMenu, QStringLiteral("今日提醒")), &QAction::triggered, &m_window,
            &MainWindow::showTodaysReminders);
    m_fileMenu->addSeparator();
    connect(addEntry(m_fileMenu, QStringLiteral("退出")), &QAction::triggered, &m_window, &MainWindow::quitFromMenu);

    m_helpMenu = new QMenu(&m_window);
    m_helpMenu->setObjectName(QStringLiteral("帮助菜单"));
    connect(addEntry(m_helpMenu, QStringLiteral("使用帮助")), &QAction::triggered, &m_window, &MainWindow::openHelp);
    // F1 anywhere in the window: the help at the section of the page being shown.
    QAction *pageHelp = addEntry(m_helpMenu, QStringLiteral("本页帮助"));
    pageHelp->setShortcut(QKeySequence(Qt::Key_F1));
    pageHelp->setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(pageHelp);
    connect(pageHelp, &QAction::triggered, &m_window, &MainWindow::openPageHelp);
    connect(addEntry(m_helpMenu, QStringLiteral("关于")), &QAction::triggered, &m_window, &MainWindow::showAbout);

    for (const auto &[caption, menu] :
         {std::pair{QStringLiteral("文件&F"), m_fileMenu}, std::pair{QStringLiteral("帮助&H"), m_helpMenu}}) {
        auto *button = new QToolButton;
        button->setObjectName(caption);
        button->setText(caption);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        m_menuBar->addWidget(button);
    }
}

QAction *CommandBars::addToolButton(const QString &image, const QString &caption, const QString &tip)
{
    QAction *action = new QAction(QIcon(QStringLiteral(":/images/toolbar/%1.svg").arg(image)), caption, m_toolBar);
    action->setObjectName(QStringLiteral("工具条") + caption);
    action->setToolTip(tip.isEmpty() ? caption : tip);
    m_toolBar->addAction(action);
    return action;
}

void CommandBars::buildToolBar()
{
    m_toolBar = makeBar(QStringLiteral("主工具条"));
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    m_toolBar->addSeparator();
    connect(addToolButton(QStringLiteral("new"), QStringLiteral("新建"), QStringLiteral("新建一个缘网簿")),
            &QAction::triggered, &m_window, &MainWindow::createDatabase);
    connect(addToolButton(QStringLiteral("open"), QStringLiteral("打开"), QStringLiteral("打开现有缘网簿")),
            &QAction::triggered, &m_window, &MainWindow::openDatabase);
    connect(addToolButton(QStringLiteral("hide"), QStringLiteral("隐藏"), QStringLiteral("隐藏到托盘")),
            &QAction::triggered, &m_window, &MainWindow::hideToTray);
    m_toolBar->addSeparator();
    const struct {
        const char *image;
        const char *caption;
        const char *tip;
        int page;
    } pageButtons[] = {
        {"search", "搜索", "搜索联系人", Page::Search},
        {"settings", "设置", "自定义设置", Page::Settings},
        {"print", "打印", "打印人际资料", Page::Print},
        {"tools", "工具", "", Page::Tools},
    };
    for (const auto &button : pageButtons) {
        QAction *action = addToolButton(QString::fromUtf8(button.image), QString::fromUtf8(button.caption),
                                        QString::fromUtf8(button.tip));
        connect(action, &QAction::triggered, &m_window, [this, page = button.page] { m_window.showPage(page); });
    }
    m_toolBar->addSeparator();
    connect(addToolButton(QStringLiteral("help"), QStringLiteral("帮助"), QStringLiteral("详细使用帮助")),
            &QAction::triggered, &m_window, &MainWindow::openHelp);
}

void CommandBars::insertExitButton()
{
    if (m_exitButton)
        return;
    m_exitButton = addToolButton(QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("退出程序"));
    connect(m_exitButton, &QAction::triggered, &m_window, &MainWindow::quitFromToolbar);
}

} // namespace yw
