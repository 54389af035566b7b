#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace yw
{

// The tray icon "我的缘网簿" and its menu "托盘" ("显示", "退出"). It is shown only while the main window is
// hidden to the tray.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    void show();
    void hide();
    bool isShown() const;
    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    // A left click on the icon, or the menu entry "显示".
    void showRequested();
    void quitRequested();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
};

} // namespace yw
