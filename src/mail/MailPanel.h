#pragma once

#include "mail/MailSender.h"
#include "mail/MailWindows.h"

#include <QGroupBox>
#include <QHash>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace yw
{

class RelationTreeWidget;
class SecretStore;
class TreeModel;
class Workspace;

// "邮件编辑外形框", the bulk-mail editor of the tools page: recipients (typed in, or picked with the menu
// "群发添加右键" of the secondary tree), subject, body with its two letter templates, attachments, and sending
// through the account of "发件箱配置" with the failed-mail window "提示：" for what could not be sent.
class MailPanel : public QGroupBox
{
    Q_OBJECT
public:
    // The six entries of the recipient menu, in menu order.
    enum class TreeEntry { SelfMain, SelfAll, ChildrenMain, ChildrenAll, SelfAndChildrenMain, SelfAndChildrenAll };

    // picker: the secondary tree "次树型框", whose right-click opens the recipient menu.
    MailPanel(Workspace &workspace, TreeModel &model, RelationTreeWidget *picker, QWidget *parent = nullptr);
    ~MailPanel() override;

    // Seams for tests: the SMTP client of every job and the waiter of its pauses, and the store of the password
    // (the system keychain unless replaced).
    MailSender &sender() { return *m_sender; }
    SecretStore &secrets() { return *m_secrets; }
    void setSecretStore(std::unique_ptr<SecretStore> store);

    QList<MailPair> recipients() const;
    QStringList attachmentPaths() const { return m_attachmentPaths; }
    // Rows with an address that is not usable (mailrules::isUsableAddress) are left out, with one message.
    void addRecipients(const QList<MailPair> &pairs);
    void addAttachment(const QString &path);
    QMenu *recipientMenu() const { return m_treeMenu; }
    QMenu *deleteMenu() const { return m_deleteMenu; }
    FailedMailWindow *failedWindow() const { return m_failedWindow; }

    // The actions behind the buttons, also for the screenshots.
    void openAccountWindow();
    void send();
    void clearAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTreeMenu(RelationTreeWidget *picker);
    void openTreeMenu(QTreeWidgetItem *item, const QPoint &globalPos);
    void addFromTree(TreeEntry entry);
    void addressButtonClicked();
    void attachmentButtonClicked();
    void resetRecipientSelection();
    void markRecipients();
    void updateAttachmentCaption();
    void openDeleteMenu(QWidget *list, const QPoint &globalPos);
    void deleteOne();
    void deleteAll();
    void startJob(const SendJob &job);
    void jobFinished(const SendJob &job, const SendReport &report);
    void openFailedWindow(const SendJob &job, const QList<MailPair> &failures);

    Workspace &m_workspace;
    TreeModel &m_model;
    std::unique_ptr<SecretStore> m_secrets;
    bool m_resendRunning = false;
    MailSender *m_sender = nullptr;

    QLineEdit *m_salutation = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_addressButton = nullptr;
    QTreeWidget *m_recipients = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QListWidget *m_attachments = nullptr;
    QPushButton *m_attachmentButton = nullptr;
    QPushButton *m_accountButton = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QLabel *m_progress = nullptr;

    QStringList m_attachmentPaths;
    QMenu *m_treeMenu = nullptr;
    QHash<TreeEntry, QAction *> m_treeActions;
    int m_menuItemNumber = 0;
    QMenu *m_deleteMenu = nullptr;
    QAction *m_deleteOne = nullptr;
    QWidget *m_deleteTarget = nullptr;
    QHash<QObject *, QString> m_hints;
    QList<QObject *> m_surroundings;
    QPointer<FailedMailWindow> m_failedWindow;
};

} // namespace yw
