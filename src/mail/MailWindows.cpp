#include "mail/MailWindows.h"

#include "common/TextRules.h"
#include "platform/CurlSmtpClient.h"
#include "platform/Dialogs.h"
#include "platform/SecretStore.h"
#include "workspace/AppSettings.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
} // namespace

QString mailPasswordKey()
{
    return QStringLiteral("mail-password");
}

QString normalisedMailPassword(const QString &typed)
{
    return text::toHalfWidth(text::removeAllSpaces(typed));
}

QString caFileProblem(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到证书文件“%1”。").arg(path);
    if (!CurlSmtpClient::readCaFile(path))
        return QStringLiteral("“%1”不是可用的证书文件：无法读取、大于 1 MB，或者其中没有证书。"
                              "请选择管理员提供的根证书文件（PEM 或 DER 格式，通常以 .pem、.crt 或 .cer 结尾）。")
            .arg(path);
    return {};
}

AccountWindow::AccountWindow(AppSettings &settings, SecretStore &secrets, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_secrets(secrets), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("发件箱配置"));
    setWindowTitle(QStringLiteral("发件箱配置"));
    setWindowModality(Qt::ApplicationModal);
    auto *grid = new QGridLayout(this);
    auto field = [&](int row, const QString &caption, const QString &name, const QString &note = {}) {
        grid->addWidget(new QLabel(caption), row, 0);
        auto *edit = named(new QLineEdit, name);
        edit->setMinimumWidth(220);
        grid->addWidget(edit, row, 1);
        if (!note.isEmpty())
            grid->addWidget(new QLabel(note), row, 2);
        return edit;
    };
    m_name =
        field(0, QStringLiteral("我的称谓："), QStringLiteral("称谓编辑框"), QStringLiteral("(让收信人看到的称呼)"));
    m_mail = field(1, QStringLiteral("我的邮箱："), QStringLiteral("邮箱编辑框"));
    m_password = field(2, QStringLiteral("登录密码："), QStringLiteral("邮密编辑框"));
    m_password->setEchoMode(QLineEdit::Password);
    m_server = field(3, QStringLiteral("发信服务器："), QStringLiteral("邮服编辑框"));
    m_port =
        field(4, QStringLiteral("SMTP端口号："), QStringLiteral("端口编辑框"), QStringLiteral("（不填则默认为：25）"));
    m_login = field(5, QStringLiteral("登录名："), QStringLiteral("登录名编辑框"),
                    QStringLiteral("（不填则使用完整邮箱地址）"));
    m_caFile = field(6, QStringLiteral("证书文件："), QStringLiteral("证书文件编辑框"));
    m_caFile->setPlaceholderText(QStringLiteral("只用系统信任的证书机构"));
    auto *chooseCa = named(new QPushButton(QStringLiteral("选择…")), QStringLiteral("选择证书按钮"));
    chooseCa->setAutoDefault(false);
    grid->addWidget(chooseCa, 6, 2, Qt::AlignLeft);
    connect(chooseCa, &QPushButton::clicked, this, &AccountWindow::chooseCaFile);

    auto *safety = named(new QLabel, QStringLiteral("发件安全说明标签"));
    safety->setWordWrap(true);
    QString note = QStringLiteral("连接一律加密：端口 465 直接使用 SSL/TLS，其他端口要求服务器支持 STARTTLS，"
                                  "并核对服务器证书。密码保存在系统密钥环中，不写入设置文件。");
    const QString caNote = QStringLiteral("公司自己的邮件服务器若使用公司自建的证书机构，可在“证书文件”中选择其根证书，"
                                          "系统信任的证书机构仍然有效。");
    if (!secrets.isPersistent())
        note = QStringLiteral("连接一律加密：端口 465 直接使用 SSL/TLS，其他端口要求服务器支持 STARTTLS，"
                              "并核对服务器证书。本机没有可用的系统密钥环，登录密码只保存到程序退出为止，"
                              "下次发送时需要重新输入。");
    safety->setText(note + caNote);
    grid->addWidget(safety, 7, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = named(new QPushButton(QStringLiteral("确定")), QStringLiteral("发件配置确定按钮"));
    auto *cancel = named(new QPushButton(QStringLiteral("取消")), QStringLiteral("发件配置取消按钮"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 8, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const MailAccount account = settings.readMailAccount();
    m_name->setText(account.name);
    m_mail->setText(account.mail);
    m_password->setText(secrets.read(mailPasswordKey()).value_or(QString()));
    m_server->setText(account.server);
    m_port->setText(account.port);
    m_login->setText(account.login);
    m_caFile->setText(account.caFile);
    m_password->installEventFilter(this);
    m_name->setFocus(Qt::OtherFocusReason);
}

bool AccountWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::FocusIn) {
        if (const std::optional<QString> host = mailrules::presetHostFor(m_mail->text()))
            m_server->setText(*host);
        const std::optional<QString> login = mailrules::presetLoginFor(m_mail->text());
        if (login && text::trimLine(m_login->text()).isEmpty())
            m_login->setText(*login);
    }
    return QDialog::eventFilter(watched, event);
}

void AccountWindow::chooseCaFile()
{
    const QString current = text::trimLine(m_caFile->text());
    const QString path =
        m_dialogs.openFile(QStringLiteral("选择证书文件"), current.isEmpty() ? QString() : QFileInfo(current).path(),
                           QStringLiteral("证书文件 (*.pem *.crt *.cer *.der);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    const QString problem = caFileProblem(path);
    if (!problem.isEmpty()) {
        m_dialogs.inform(problem);
        return;
    }
    m_caFile->setText(path);
}

bool AccountWindow::save()
{
    QString caFile = text::trimLine(m_caFile->text());
    if (!caFile.isEmpty()) {
        const QString problem = caFileProblem(caFile);
        if (!problem.isEmpty()) {
            m_dialogs.inform(problem);
            m_caFile->setFocus(Qt::OtherFocusReason);
            return false;
        }
        caFile = QFileInfo(caFile).absoluteFilePath(); // the same file whatever folder the program runs in
    }
    m_settings.writeMailAccount(
        {m_name->text(), m_mail->text(), m_server->text(), m_port->text(), m_login->text(), caFile});
    const QString password = normalisedMailPassword(m_password->text());
    if (password.isEmpty())
        m_secrets.remove(mailPasswordKey());
    else
        m_secrets.write(mailPasswordKey(), password);
    return true;
}

FailedMailWindow::FailedMailWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("提示："));
    setWindowTitle(QStringLiteral("提示："));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral("   下列邮件未发送成功，请检查邮箱是否正确，或通过其他方式联系收件人，或尝试再次发送。"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = named(new QTreeWidget, QStringLiteral("失败邮件超级列表框"));
    m_list->setHeaderLabels({QString(), QStringLiteral("收件人"), QStringLiteral("E-mail")});
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, 30);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 250);
    m_list->setMinimumSize(400, 200);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);
    m_progress = named(new QLabel, QStringLiteral("邮件重发过程标签"));
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_resend = named(new QPushButton(QStringLiteral("再次发送")), QStringLiteral("再次发送按钮"));
    m_stop = named(new QPushButton(QStringLiteral("不再发送")), QStringLiteral("不再发送按钮"));
    m_resend->setAutoDefault(false);
    m_stop->setAutoDefault(false);
    buttons->addWidget(m_resend);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);

    m_menu = named(new QMenu(this), QStringLiteral("删除失败邮箱"));
    QAction *remove = m_menu->addAction(QStringLiteral("删除此项"));
    remove->setObjectName(QStringLiteral("删除此项"));
    connect(remove, &QAction::triggered, this, &FailedMailWindow::deleteMarked);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &FailedMailWindow::markSelected);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *item = m_list->itemAt(pos))
            m_list->setCurrentItem(item);
        markSelected();
        m_menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_resend, &QPushButton::clicked, this, [this] { Q_EMIT resendRequested(pairs()); });
    connect(m_stop, &QPushButton::clicked, this, &QDialog::close);
}

void FailedMailWindow::setPairs(const QList<MailPair> &pairs)
{
    m_list->clear();
    for (const MailPair &pair : pairs)
        m_list->addTopLevelItem(new QTreeWidgetItem({QString(), pair.salutation, pair.address}));
}

QList<MailPair> FailedMailWindow::pairs() const
{
    QList<MailPair> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out.append({m_list->topLevelItem(i)->text(1), m_list->topLevelItem(i)->text(2)});
    return out;
}

void FailedMailWindow::setBusy(bool busy)
{
    m_busy = busy;
    m_resend->setEnabled(!busy);
    m_stop->setEnabled(!busy);
}

void FailedMailWindow::markSelected()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        item->setText(0, selected.contains(item) ? Mark : QString());
    }
}

void FailedMailWindow::deleteMarked()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->text(0) == Mark) {
            delete m_list->takeTopLevelItem(i);
            break;
        }
    }
    m_list->clearSelection();
}

void FailedMailWindow::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FailedMailWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_busy && event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace yw
