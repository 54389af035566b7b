/*
 * Builds a small window that asks whether a new database gets a password and reports the answer. A
 * press in either entry box selects the password choice through the event filter, and the confirm
 * button leads to confirm(), which closes the window or emits the password. A plain close emits
 * nothing, so it amounts to choosing no password.
 */
#include "app/NewPasswordWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace yw
{

NewPasswordWindow::NewPasswordWindow(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("是否为新数据库设置密码"));
    setObjectName(windowTitle());
    // Closing destroys the object, so a pointer kept elsewhere must be a guarded one, such as the
    // main window's QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    m_noPassword = new QRadioButton(QStringLiteral("不设登录密码"));
    m_noPassword->setObjectName(QStringLiteral("不设密码单选框"));
    m_noPassword->setChecked(true);
    m_withPassword = new QRadioButton(QStringLiteral("我要设置密码"));
    m_withPassword->setObjectName(QStringLiteral("要设密码单选框"));
    m_first = new QLineEdit;
    m_first->setObjectName(QStringLiteral("输入密码编辑框"));
    m_second = new QLineEdit;
    m_second->setObjectName(QStringLiteral("再次确认编辑框"));
    for (QLineEdit *edit : {m_first, m_second}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->installEventFilter(this);
    }
    auto *ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("确定按钮"));
    ok->setDefault(true);
    m_confirmButton = ok;

    // The layout makes both radio buttons children of this window; as siblings they exclude each
    // other, so checking one unchecks the other.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(m_noPassword, 0, 0);
    layout->addWidget(m_withPassword, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("输入密码：")), 1, 0, Qt::AlignRight);
    layout->addWidget(m_first, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("再次确认：")), 2, 0, Qt::AlignRight);
    layout->addWidget(m_second, 2, 1);
    layout->addWidget(ok, 1, 2, 2, 1, Qt::AlignCenter);
    setFixedHeight(132);
    setMinimumWidth(380);

    // Checking a button that is already checked emits no toggled, so a later click in the second
    // box keeps its focus there.
    connect(m_withPassword, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            m_first->setFocus();
    });
    connect(ok, &QPushButton::clicked, this, &NewPasswordWindow::confirm);
}

void NewPasswordWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queued until the event loop runs again, after the show has been handled; with the button as
    // context, the call is dropped if the button is destroyed first.
    QTimer::singleShot(0, m_confirmButton, [button = m_confirmButton] { button->setFocus(); });
}

bool NewPasswordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_first || watched == m_second) && event->type() == QEvent::MouseButtonPress)
        m_withPassword->setChecked(true);
    // The press is not consumed, so the box still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

void NewPasswordWindow::confirm()
{
    if (!m_withPassword->isChecked()) {
        close();
        return;
    }
    // Entries "ab1" and "ab2" differ: both are cleared and typing restarts in the first.
    if (m_first->text() != m_second->text()) {
        m_first->clear();
        m_second->clear();
        m_first->setFocus();
        return;
    }
    Q_EMIT passwordChosen(m_first->text());
}

} // namespace yw
