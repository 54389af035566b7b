#pragma once

#include "platform/Dialogs.h"

namespace yw
{

// The real dialogs: Qt's file dialogs, message boxes, password prompt and colour picker, each owned by the active
// window of the program.
class QtDialogs : public Dialogs
{
public:
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QStringList openFiles(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &filter, OverwriteCheck check) override;
    MessageAnswer message(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons) override;
    std::optional<QString> password(const QString &title, const QString &label) override;
    std::optional<quint32> colour(quint32 initialRgb) override;
    std::optional<int> choose(const QString &title, const QString &label, const QList<ChoiceEntry> &entries) override;
};

} // namespace yw
