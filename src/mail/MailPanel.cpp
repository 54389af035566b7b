#include "mail/MailPanel.h"

#include "mail/MailRecipients.h"
#include "mail/MailWindows.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SecretStore.h"
#include "platform/Shell.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"
#include "workspace/DialogFolders.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace yw
{

namespace
{
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

const QString Mark = QStringLiteral("√");
const QString AddAddress = QStringLiteral("添加邮箱");
const QString DeleteAddress = QStringLiteral("删除邮箱");
const QString AddAttachment = QStringLiteral("添加附件");
const QString DeleteAttachment = QStringLiteral("删除附件");

// The twelve attachment type icons, drawn here: a coloured tile with a sign of the kind of file.
QIcon typeIcon(int index)
{
    struct Look {
        QRgb colour;
        const char16_t *sign;
    };
    static const Look looks[12] = {
        {0xFF2E8B57, u"图"}, {0xFF8A2BE2, u"影"}, {0xFFB8860B, u"包"}, {0xFF708090, u"文"},
        {0xFF1E5AA8, u"W"},  {0xFF1D7044, u"X"},  {0xFFC0392B, u"P"},  {0xFF1F8FBF, u"网"},
        {0xFF6B4E9B, u"?"},  {0xFF8B5A2B, u"钥"}, {0xFF444444, u"▶"},  {0xFF9AA3AD, u"…"},
    };
    const Look &look = looks[qBound(0, index, 11)];
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(look.colour));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QString::fromUtf16(look.sign));
    painter.end();
    return QIcon(pixmap);
}
} // namespace

MailPanel::MailPanel(Workspace &workspace, TreeModel &model, RelationTreeWidget *picker, QWidget *parent)
    : QGroupBox(parent), m_workspace(workspace), m_model(model),
      m_secrets(std::make_unique<KeychainSecretStore>(QStringLiteral("缘网簿")))
{
    setObjectName(QStringLiteral("邮件编辑外形框"));
    m_sender = new MailSender(this);

    m_salutation = named(new QLineEdit, QStringLiteral("添加收件人编辑框"));
    m_address = named(new QLineEdit, QStringLiteral("添加邮箱编辑框"));
    m_addressButton = named(new QPushButton(AddAddress), QStringLiteral("增删邮箱按钮"));
    m_recipients = named(new QTreeWidget, QStringLiteral("收件人超级列表框"));
    m_recipients->setHeaderLabels({QString(), QStringLiteral("收件人"), QStringLiteral("E-mail")});
    m_recipients->setRootIsDecorated(false);
    m_recipients->setColumnWidth(0, 15);
    m_recipients->setColumnWidth(1, 60);
    m_recipients->setColumnWidth(2, 200);
    m_recipients->setMinimumWidth(300);
    m_recipients->setContextMenuPolicy(Qt::CustomContextMenu);
    m_subject = named(new QLineEdit, QStringLiteral("邮件主题超级编辑框"));
    m_body = named(new QPlainTextEdit, QStringLiteral("邮件正文超级编辑框"));
    m_body->setContextMenuPolicy(Qt::NoContextMenu);
    m_attachments = named(new QListWidget, QStringLiteral("附件超级列表框"));
    m_attachments->setIconSize(QSize(16, 16));
    m_attachments->setMaximumHeight(110);
    m_attachments->setContextMenuPolicy(Qt::CustomContextMenu);
    m_attachmentButton = named(new QPushButton(AddAttachment), QStringLiteral("增删附件按钮"));
    m_accountButton = named(new QPushButton(QStringLiteral("配置")), QStringLiteral("发件配置按钮"));
    m_sendButton = named(new QPushButton(QStringLiteral("发送")), QStringLiteral("发送邮件按钮"));
    m_clearButton = named(new QPushButton(QStringLiteral("清空")), QStringLiteral("邮件清空按钮"));
    m_progress = named(new QLabel, QStringLiteral("邮件发送过程标签"));
    for (QWidget *field : {static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_body)})
        field->setFont(QFont(QStringLiteral("宋体"), 11));

    auto *grid = new QGridLayout(this);
    auto *entry = new QHBoxLayout;
    entry->addWidget(named(new QLabel(QStringLiteral("收件人称谓：")), QStringLiteral("添加收件人标签")));
    entry->addWidget(m_salutation, 1);
    entry->addWidget(named(new QLabel(QStringLiteral("E-mail地址：")), QStringLiteral("添加邮箱标签")));
    entry->addWidget(m_address, 2);
    entry->addWidget(m_addressButton);
    grid->addLayout(entry, 0, 0, 1, 2);
    grid->addWidget(m_recipients, 1, 0, 3, 1);
    auto *subjectRow = new QHBoxLayout;
    subjectRow->addWidget(named(new QLabel(QStringLiteral("主题：")), QStringLiteral("主题标签")));
    subjectRow->addWidget(m_subject, 1);
    grid->addLayout(subjectRow, 1, 1);
    grid->addWidget(m_body, 2, 1);
    auto *attachmentRow = new QHBoxLayout;
    attachmentRow->addWidget(m_attachments, 1);
    auto *attachmentButtons = new QVBoxLayout;
    attachmentButtons->addWidget(m_attachmentButton);
    attachmentButtons->addStretch(1);
    attachmentRow->addLayout(attachmentButtons);
    grid->addLayout(attachmentRow, 3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_accountButton);
    bottom->addWidget(m_sendButton);
    bottom->addWidget(m_clearButton);
    grid->addLayout(bottom, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    m_hints = {
        {m_salutation, QStringLiteral(" 请填写收件人在邮件中的称谓。")},
        {m_address, QStringLiteral(" 请填写收件人E-mail 地址。")},
        {m_addressButton, QStringLiteral(" 此按钮用于添加自定义邮箱，也可用于删除邮箱列表中选中的邮箱。")},
        {m_attachmentButton, QStringLiteral(" 此按钮用于添加邮件附件，也可用于删除附件列表中选中的附件。")},
        {m_accountButton, QStringLiteral(" 点击此按钮完成相应配置后，才能正常发送电子邮件。")},
        {m_clearButton, QStringLiteral(" 清空按钮可清空邮箱列表、邮件主题、邮件正文、邮件附件，不影响原有邮件配置。")},
        {m_body, QStringLiteral(" 双击邮件正文编辑区可生成普通文字模板，右击邮件正文编辑区可生成群发文字模板。")},
        {this, QString()},
        {m_subject, QString()},
        {m_progress, QString()},
    };
    for (QObject *watched : m_hints.keys())
        watched->installEventFilter(this);
    m_body->viewport()->installEventFilter(this);

    m_deleteMenu = named(new QMenu(this), QStringLiteral("群发删除右键"));
    m_deleteOne = m_deleteMenu->addAction(QStringLiteral("删除此项"));
    m_deleteOne->setObjectName(QStringLiteral("删除此项"));
    QAction *all = m_deleteMenu->addAction(QStringLiteral("删除全部"));
    all->setObjectName(QStringLiteral("删除全部"));
    connect(m_deleteOne, &QAction::triggered, this, &MailPanel::deleteOne);
    connect(all, &QAction::triggered, this, &MailPanel::deleteAll);

    connect(m_addressButton, &QPushButton::clicked, this, &MailPanel::addressButtonClicked);
    connect(m_attachmentButton, &QPushButton::clicked, this, &MailPanel::attachmentButtonClicked);
    connect(m_accountButton, &QPushButton::clicked, this, &MailPanel::openAccountWindow);
    connect(m_sendButton, &QPushButton::clicked, this, &MailPanel::send);
    connect(m_clearButton, &QPushButton::clicked, this, &MailPanel::clearAll);
    connect(m_recipients, &QTreeWidget::itemSelectionChanged, this, &MailPanel::markRecipients);
    connect(m_attachments, &QListWidget::itemSelectionChanged, this, &MailPanel::updateAttachmentCaption);
    connect(m_recipients, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *item = m_recipients->itemAt(pos))
            m_recipients->setCurrentItem(item);
        openDeleteMenu(m_recipients, m_recipients->viewport()->mapToGlobal(pos));
    });
    connect(m_attachments, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QListWidgetItem *item = m_attachments->itemAt(pos))
            m_attachments->setCurrentItem(item);
        openDeleteMenu(m_attachments, m_attachments->viewport()->mapToGlobal(pos));
    });
    connect(m_sender, &MailSender::progress, this, [this](const QString &text) {
        if (m_resendRunning && m_failedWindow)
            m_failedWindow->progressLabel()->setText(text);
        else
            m_progress->setText(text);
    });
    connect(m_sender, &MailSender::finished, this, &MailPanel::jobFinished);

    buildTreeMenu(picker);
    // The controls around the editor clear the hint once the window is assembled: the options frame always, the
    // rest (the options' label, the main tab, the collapse button, the window background) only in mail mode.
    QTimer::singleShot(0, this, [this] {
        QWidget *window = m_workspace.widget();
        for (const QString &name : {QStringLiteral("工具选项外形框"), QStringLiteral("工具选项标签"),
                                    QStringLiteral("主选择夹"), QStringLiteral("开合按钮")}) {
            if (QWidget *widget = window->findChild<QWidget *>(name))
                m_surroundings.append(widget);
        }
        if (auto *mainWindow = qobject_cast<QMainWindow *>(window); mainWindow && mainWindow->centralWidget())
            m_surroundings.append(mainWindow->centralWidget());
        for (QObject *widget : m_surroundings)
            widget->installEventFilter(this);
    });
}

MailPanel::~MailPanel() = default;

void MailPanel::setSecretStore(std::unique_ptr<SecretStore> store)
{
    m_secrets = std::move(store);
}

void MailPanel::buildTreeMenu(RelationTreeWidget *picker)
{
    m_treeMenu = named(new QMenu(picker), QStringLiteral("群发添加右键"));
    const std::pair<TreeEntry, const char16_t *> entries[] = {
        {TreeEntry::SelfMain, u"添加此人主邮箱"},
        {TreeEntry::SelfAll, u"添加此人全部邮箱"},
        {TreeEntry::ChildrenMain, u"添加子项人员主邮箱"},
        {TreeEntry::ChildrenAll, u"添加子项人员全部邮箱"},
        {TreeEntry::SelfAndChildrenMain, u"添加此人及子项人员主邮箱"},
        {TreeEntry::SelfAndChildrenAll, u"添加此人及子项人员全部邮箱"},
    };
    for (const auto &[entry, caption] : entries) {
        QAction *action = m_treeMenu->addAction(QString::fromUtf16(caption));
        action->setObjectName(QString::fromUtf16(caption));
        m_treeActions.insert(entry, action);
        connect(action, &QAction::triggered, this, [this, entry = entry] { addFromTree(entry); });
    }
    connect(picker, &RelationTreeWidget::itemRightClicked, this, &MailPanel::openTreeMenu);
}

void MailPanel::openTreeMenu(QTreeWidgetItem *item, const QPoint &globalPos)
{
    if (!item || TreeModel::isPlaceholder(item))
        return;
    m_menuItemNumber = TreeModel::numberOf(item);
    const bool person = !TreeModel::isGroupItem(item);
    for (TreeEntry entry :
         {TreeEntry::SelfMain, TreeEntry::SelfAll, TreeEntry::SelfAndChildrenMain, TreeEntry::SelfAndChildrenAll})
        m_treeActions.value(entry)->setVisible(person);
    // 10 pixels right of the mouse, at the top of the 30-pixel band the mouse is in, 20 pixels down.
    auto *tree = m_treeMenu->parentWidget();
    const QPoint top = tree->mapToGlobal(QPoint(0, 0));
    const int band = (globalPos.y() - top.y()) / 30 * 30;
    m_treeMenu->popup(QPoint(globalPos.x() + 10, top.y() + band + 20));
}

void MailPanel::addFromTree(TreeEntry entry)
{
    using mailrecipients::Scope;
    if (!m_workspace.state().databaseOpen)
        return;
    const bool all =
        entry == TreeEntry::SelfAll || entry == TreeEntry::ChildrenAll || entry == TreeEntry::SelfAndChildrenAll;
    Scope scope = Scope::Self;
    if (entry == TreeEntry::ChildrenMain || entry == TreeEntry::ChildrenAll)
        scope = Scope::Children;
    else if (entry == TreeEntry::SelfAndChildrenMain || entry == TreeEntry::SelfAndChildrenAll)
        scope = Scope::SelfAndChildren;
    QList<MailPair> rows;
    {
        std::optional<WaitCursor> wait;
        if (scope != Scope::Self)
            wait.emplace();
        rows = mailrecipients::collect(m_model.treeStore(), m_menuItemNumber, scope, all);
    }
    // A refusal message comes without the wait cursor.
    addRecipients(rows);
}

QList<MailPair> MailPanel::recipients() const
{
    QList<MailPair> out;
    for (int i = 0; i < m_recipients->topLevelItemCount(); ++i)
        out.append({m_recipients->topLevelItem(i)->text(1), m_recipients->topLevelItem(i)->text(2)});
    return out;
}

void MailPanel::addRecipients(const QList<MailPair> &pairs)
{
    bool refused = false;
    for (const MailPair &pair : pairs) {
        if (!mailrules::isUsableAddress(pair.address)) {
            refused = true;
            continue;
        }
        m_recipients->addTopLevelItem(new QTreeWidgetItem({QString(), pair.salutation, pair.address}));
    }
    if (refused)
        m_workspace.dialogs().inform(QStringLiteral("电子邮箱书写格式有误。"));
}

void MailPanel::addressButtonClicked()
{
    if (m_addressButton->text() == DeleteAddress) {
        for (int i = m_recipients->topLevelItemCount() - 1; i >= 0; --i) {
            if (m_recipients->topLevelItem(i)->text(0) == Mark)
                delete m_recipients->takeTopLevelItem(i);
        }
        resetRecipientSelection();
        return;
    }
    const mailrules::TypedAddress typed = mailrules::checkTypedAddress(m_address->text(), m_salutation->text());
    switch (typed.outcome) {
    case mailrules::TypedAddress::Empty:
        m_workspace.dialogs().inform(QStringLiteral("请填写E-mail地址。"));
        m_address->clear();
        m_address->setFocus(Qt::OtherFocusReason);
        return;
    case mailrules::TypedAddress::Malformed:
        m_workspace.dialogs().inform(QStringLiteral("电子邮箱书写格式有误。"));
        return;
    case mailrules::TypedAddress::Added:
        addRecipients({typed.pair});
        m_salutation->clear();
        m_address->clear();
        return;
    }
}

void MailPanel::resetRecipientSelection()
{
    m_recipients->clearSelection();
    m_recipients->setCurrentItem(nullptr);
    for (int i = 0; i < m_recipients->topLevelItemCount(); ++i)
        m_recipients->topLevelItem(i)->setText(0, QString());
    m_addressButton->setText(AddAddress);
}

void MailPanel::markRecipients()
{
    const QList<QTreeWidgetItem *> selected = m_recipients->selectedItems();
    for (int i = 0; i < m_recipients->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_recipients->topLevelItem(i);
        item->setText(0, selected.contains(item) ? Mark : QString());
    }
    m_addressButton->setText(selected.isEmpty() ? AddAddress : DeleteAddress);
}

void MailPanel::updateAttachmentCaption()
{
    m_attachmentButton->setText(m_attachments->selectedItems().isEmpty() ? AddAttachment : DeleteAttachment);
}

void MailPanel::attachmentButtonClicked()
{
    if (m_attachmentButton->text() == DeleteAttachment) {
        const int row = m_attachments->currentRow();
        if (row >= 0 && !m_attachments->selectedItems().isEmpty()) {
            delete m_attachments->takeItem(row);
            m_attachmentPaths.removeAt(row);
        }
        m_attachments->clearSelection();
        m_attachments->setCurrentRow(-1);
        updateAttachmentCaption();
        return;
    }
    DialogFolders folders(m_workspace);
    const QString path =
        m_workspace.dialogs().openFile(QStringLiteral("添加附件"), folders.folderFor(FileKind::Attachment), QString());
    folders.remember(FileKind::Attachment, path);
    if (!path.isEmpty())
        addAttachment(path);
}

void MailPanel::addAttachment(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qint64 size = info.isReadable() ? info.size() : 0;
    m_attachmentPaths << path;
    m_attachments->addItem(new QListWidgetItem(typeIcon(mailrules::typeIconIndex(name)),
                                               name + QStringLiteral("  ") + mailrules::sizeText(size)));
}

void MailPanel::openDeleteMenu(QWidget *list, const QPoint &globalPos)
{
    m_deleteTarget = list;
    bool selected = false;
    if (list == m_recipients) {
        markRecipients();
        selected = !m_recipients->selectedItems().isEmpty();
    } else {
        updateAttachmentCaption();
        selected = !m_attachments->selectedItems().isEmpty();
    }
    m_deleteOne->setVisible(selected);
    m_deleteMenu->popup(globalPos);
}

void MailPanel::deleteOne()
{
    if (m_deleteTarget == m_recipients) {
        for (int i = 0; i < m_recipients->topLevelItemCount(); ++i) {
            if (m_recipients->topLevelItem(i)->text(0) == Mark) {
                delete m_recipients->takeTopLevelItem(i);
                break;
            }
        }
        resetRecipientSelection();
    } else if (m_deleteTarget == m_attachments) {
        const int row = m_attachments->currentRow();
        if (row >= 0 && !m_attachments->selectedItems().isEmpty()) {
            delete m_attachments->takeItem(row);
            m_attachmentPaths.removeAt(row);
        }
        m_attachments->clearSelection();
        m_attachments->setCurrentRow(-1);
        updateAttachmentCaption();
    }
}

void MailPanel::deleteAll()
{
    if (m_deleteTarget == m_recipients) {
        m_recipients->clear();
        resetRecipientSelection();
    } else if (m_deleteTarget == m_attachments) {
        m_attachments->clear();
        m_attachmentPaths.clear();
        updateAttachmentCaption();
    }
}

void MailPanel::clearAll()
{
    m_salutation->clear();
    m_address->clear();
    m_subject->clear();
    m_body->clear();
    if (!m_sender->isRunning()) { // the attachment list must not change under a running job
        m_recipients->clear();
        m_attachments->clear();
        m_attachmentPaths.clear();
    }
    resetRecipientSelection();
    updateAttachmentCaption();
    m_workspace.setFocusSink();
}

bool MailPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter && m_hints.contains(watched))
        m_workspace.setStatusText(0, m_hints.value(watched));
    if (event->type() == QEvent::Enter && m_surroundings.contains(watched) &&
        (isVisible() || watched->objectName() == QStringLiteral("工具选项外形框")))
        m_workspace.setStatusText(0, QString());
    if (event->type() == QEvent::FocusIn && (watched == m_salutation || watched == m_address))
        resetRecipientSelection();
    if (watched == m_body->viewport()) {
        const bool personal = event->type() == QEvent::MouseButtonDblClick;
        const bool bulk = event->type() == QEvent::ContextMenu;
        if (personal || bulk) {
            AppSettings &settings = m_workspace.settings();
            const QString text = mailrules::letterTemplate(
                bulk, settings.read(QStringLiteral("mail"), QStringLiteral("name")),
                settings.read(QStringLiteral("mail"), QStringLiteral("mail")), m_workspace.clock().today());
            m_body->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void MailPanel::openAccountWindow()
{
    auto *window = new AccountWindow(m_workspace.settings(), *m_secrets, m_workspace.dialogs(), m_workspace.widget());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void MailPanel::send()
{
    if (m_sender->isRunning())
        return;
    Dialogs &dialogs = m_workspace.dialogs();
    const QList<MailPair> pairs = recipients();
    const QString problem = mailrules::startProblem(m_subject->text(), m_body->toPlainText(), int(pairs.size()));
    if (!problem.isEmpty()) {
        dialogs.message(QStringLiteral("提示："), problem, MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    const MailAccount account = m_workspace.settings().readMailAccount();
    std::optional<QString> password = m_secrets->read(mailPasswordKey());
    if ((!password || password->isEmpty()) && !account.mail.isEmpty() && !account.server.isEmpty() &&
        !m_secrets->isPersistent()) {
        // Without a keychain the password lives only for the run: it is asked for once.
        const std::optional<QString> typed = dialogs.password(
            QStringLiteral("发件箱配置"), QStringLiteral("请输入发件邮箱 %1 的登录密码：").arg(account.mail));
        if (!typed)
            return;
        password = normalisedMailPassword(*typed);
        if (!password->isEmpty())
            m_secrets->write(mailPasswordKey(), *password);
    }
    if (account.mail.isEmpty() || account.server.isEmpty() || !password || password->isEmpty()) {
        dialogs.inform(QStringLiteral("您尚未完成发件配置，请点击配置按钮做好相关配置。"));
        return;
    }
    SendJob job;
    job.pairs = pairs;
    job.subject = mailrules::cleanSubject(m_subject->text());
    job.body = mailrules::cleanBody(m_body->toPlainText());
    job.senderName = account.name;
    job.senderAddress = account.mail;
    job.password = *password;
    job.login = account.login;
    job.caFile = account.caFile;
    job.server = account.server;
    job.port = mailrules::portNumber(account.port);
    job.attachments = m_attachmentPaths;
    startJob(job);
}

void MailPanel::startJob(const SendJob &job)
{
    if (job.resend && m_failedWindow)
        m_failedWindow->setBusy(true);
    else
        m_sendButton->setEnabled(false);
    m_attachmentButton->setEnabled(false);
    m_resendRunning = job.resend;
    m_sender->start(job);
}

void MailPanel::jobFinished(const SendJob &job, const SendReport &report)
{
    Dialogs &dialogs = m_workspace.dialogs();
    m_attachmentButton->setEnabled(true);
    QLabel *label = m_progress;
    if (job.resend && m_failedWindow) {
        m_failedWindow->setBusy(false);
        label = m_failedWindow->progressLabel();
    } else {
        m_sendButton->setEnabled(true);
    }
    if (report.connectFailed)
        dialogs.message(QStringLiteral("连接失败"), sendloop::connectFailureText(job, report), MessageIcon::Information,
                        MessageButtons::Ok);
    const qsizetype failed = report.failures.size();
    const qsizetype total = job.pairs.size();
    if (failed == 0) {
        label->clear();
        if (job.resend && m_failedWindow)
            m_failedWindow->close();
        dialogs.message(QStringLiteral("发送完毕"), QStringLiteral("邮件已全部发送完毕"), MessageIcon::Information,
                        MessageButtons::Ok);
    } else if (failed < total) {
        label->clear();
        if (job.resend && m_failedWindow)
            m_failedWindow->setPairs(report.failures);
        else
            openFailedWindow(job, report.failures);
    } else {
        dialogs.message(QStringLiteral("发送失败"), QStringLiteral("所有邮件均未发送成功，请通过其他方式联系收件人。"),
                        MessageIcon::Information, MessageButtons::Ok);
        label->clear();
    }
}

void MailPanel::openFailedWindow(const SendJob &job, const QList<MailPair> &failures)
{
    auto *window = new FailedMailWindow(m_workspace.widget());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setPairs(failures);
    m_failedWindow = window;
    connect(window, &FailedMailWindow::resendRequested, this, [this, job](const QList<MailPair> &pairs) {
        if (m_sender->isRunning() || pairs.isEmpty())
            return;
        SendJob again = job;
        again.pairs = pairs;
        again.resend = true;
        startJob(again);
    });
    window->open();
}

} // namespace yw
