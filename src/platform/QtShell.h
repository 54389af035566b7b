#pragma once

#include "platform/Shell.h"

namespace yw
{

class QtShell : public Shell
{
public:
    bool openWithDefaultProgram(const QString &filePath) override;
    bool runProgram(const QString &programPath, const QString &filePath) override;
    QString desktopFolder() const override;
    QString programsFolder() const override;
    bool hasSystemTray() const override;
    QSize screenSize() const override;
};

} // namespace yw
