#include "app/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace yw
{

TrayIcon::TrayIcon(QObject *parent) : QObject(parent), m_menu(new QMenu), m_icon(new QSystemTrayIcon(this))
{
    m_menu->setObjectName(QStringLiteral("托盘"));
    QAction *showAction = m_menu->addAction(QStringLiteral("显示"));
    showAction->setObjectName(QStringLiteral("托盘显示"));
    QAction *quitAction = m_menu->addAction(QStringLiteral("退出"));
    quitAction->setObjectName(QStringLiteral("托盘退出"));
    m_icon->setObjectName(QStringLiteral("托盘图标"));
    m_icon->setIcon(QIcon(QStringLiteral(":/images/app.svg")));
    m_icon->setToolTip(QStringLiteral("我的缘网簿"));
    m_icon->setContextMenu(m_menu);

    connect(showAction, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(quitAction, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT showRequested();
    });
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::show()
{
    m_icon->show();
}

void TrayIcon::hide()
{
    m_icon->hide();
}

bool TrayIcon::isShown() const
{
    return m_icon->isVisible();
}

} // namespace yw
