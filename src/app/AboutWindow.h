#pragma once

#include <QDialog>

namespace yw
{

// The window "关于": the program's name and version.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace yw
