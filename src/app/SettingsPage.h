#pragma once

#include "workspace/MainPage.h"

#include <QImage>
#include <QStringList>

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace yw
{

class AppSettings;
class Dialogs;

// Page 8 of the main tab, "设置": the user's preferences. Every change is written to the settings file at once;
// what the change does to the main window is announced by a signal.
class SettingsPage : public MainPage
{
    Q_OBJECT
public:
    SettingsPage(AppSettings &settings, Dialogs &dialogs, QWidget *parent = nullptr);

    // Start-up: the boxes are set from the settings on the main window's first idle pass.
    void loadHideBoxes();
    void loadReminderBoxes();
    // Sets the common-group boxes and field from "TYFZ" and returns the list it stands for.
    QStringList loadCommonGroups();
    void loadColourStrip();
    void setStartChooserChecked(bool checked);

    void showDatabasePath(const QString &path);
    void showRelatedFilesFolder(const QString &folder);

    // The database password frame.
    QString oldPassword() const;
    QString newPassword() const;
    QString repeatedPassword() const;
    void clearOldPassword();
    void clearNewPasswords();
    void focusOldPassword();
    void focusNewPassword();

    // The colour strip; its pixels are the colours offered.
    QImage colourStrip() const { return m_strip; }

Q_SIGNALS:
    void pageHidingChanged(int page, bool hidden);
    // Empty text: the default colour; otherwise the colour value in decimal (red in the lowest byte).
    void interfaceColourChosen(const QString &colourText);
    void commonGroupsChanged(const QStringList &groups);
    // The reminder boxes were clicked; the settings are written already.
    void autoReminderChosen(bool on);
    void oncePerDayChosen(bool on);
    // "提醒生日" or "提前天数" changed; the settings are written already.
    void birthdayChoiceChanged();
    void passwordChangeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPageFrame();
    QWidget *buildColourFrame();
    QWidget *buildGroupsFrame();
    QWidget *buildLoginFrame();
    QWidget *buildPasswordFrame();
    QWidget *buildPathFrame();

    void pickStripColour(const QPoint &pos);
    void chooseDefaultColour();
    void confirmCustomGroups();

    AppSettings &m_settings;
    Dialogs &m_dialogs;
    QImage m_strip;

    struct HideBox {
        QCheckBox *box;
        QString key;
        int page;
    };
    std::vector<HideBox> m_hideBoxes;

    QRadioButton *m_defaultColour = nullptr;
    QRadioButton *m_customColour = nullptr;
    QFrame *m_swatch = nullptr;
    QLabel *m_stripLabel = nullptr;

    QCheckBox *m_defaultGroups = nullptr;
    QCheckBox *m_customGroups = nullptr;
    QLineEdit *m_customGroupsEdit = nullptr;

    QCheckBox *m_showChooser = nullptr;
    QCheckBox *m_showReminders = nullptr;
    QCheckBox *m_remindOnce = nullptr;
    QCheckBox *m_remindBirthdays = nullptr;
    QSpinBox *m_birthdayAdvance = nullptr;

    QLineEdit *m_oldPassword = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_repeatPassword = nullptr;

    QLabel *m_pathLabel = nullptr;
    QLabel *m_folderLabel = nullptr;
};

} // namespace yw
