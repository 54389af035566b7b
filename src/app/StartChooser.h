#pragma once

#include <QWidget>

class QCheckBox;

namespace yw
{

// The window "请选择一项操作" offered after start-up: create a new database or open an existing one.
class StartChooser : public QWidget
{
    Q_OBJECT
public:
    explicit StartChooser(QWidget *parent = nullptr);

Q_SIGNALS:
    void createRequested();
    void openRequested();
    // The box "登录时不再显示本窗口" was clicked.
    void dontShowAgainChanged(bool dontShow);
};

} // namespace yw
