#pragma once

#include "mail/MailRules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QMenu;

namespace yw
{

class AppSettings;
class Dialogs;
class SecretStore;

// The key of the mail password in the secret store.
QString mailPasswordKey();
// The password as it is kept: all spaces removed, full-width characters made half-width. Letter case is kept.
QString normalisedMailPassword(const QString &typed);

// Why a file cannot serve as the account's file of further certificate authorities; empty when it can.
QString caFileProblem(const QString &path);

// "发件箱配置": the sender account. The entries go to the section "mail" of the settings file, the password to the
// secret store only; both are written by "确定" alone, and only when the CA file named is usable.
class AccountWindow : public QDialog
{
    Q_OBJECT
public:
    AccountWindow(AppSettings &settings, SecretStore &secrets, Dialogs &dialogs, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool save();
    void chooseCaFile();

    AppSettings &m_settings;
    SecretStore &m_secrets;
    Dialogs &m_dialogs;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_mail = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_caFile = nullptr;
};

// "提示：": the recipients a job could not reach, with "再次发送" and "不再发送". The sending itself is the
// owner's: it hears resendRequested and reports back through the progress label and setPairs.
class FailedMailWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FailedMailWindow(QWidget *parent = nullptr);

    void setPairs(const QList<MailPair> &pairs);
    QList<MailPair> pairs() const;
    QLabel *progressLabel() const { return m_progress; }
    // While a resend runs, neither button can be pressed and the window stays open.
    void setBusy(bool busy);

Q_SIGNALS:
    void resendRequested(const QList<MailPair> &pairs);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void markSelected();
    void deleteMarked();

    QTreeWidget *m_list = nullptr;
    QLabel *m_progress = nullptr;
    QPushButton *m_resend = nullptr;
    QPushButton *m_stop = nullptr;
    QMenu *m_menu = nullptr;
    bool m_busy = false;
};

} // namespace yw
