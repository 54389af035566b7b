#pragma once

#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace yw
{

// The window "是否为新数据库设置密码" shown after a database was created. It only collects the choice; the main
// window protects the database.
class NewPasswordWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NewPasswordWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    // The user chose a password (both entries equal); the window stays open until told to close.
    void passwordChosen(const QString &password);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    QRadioButton *m_noPassword;
    QRadioButton *m_withPassword;
    QLineEdit *m_first;
    QLineEdit *m_second;
    QWidget *m_confirmButton;
};

} // namespace yw
