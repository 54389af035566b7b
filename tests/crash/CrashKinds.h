#pragma once

#include <QString>
#include <QStringList>

namespace yw::crash
{

// The kinds of write the crash test kills in the middle. Each one is driven in a child process by crash_driver
// ("run"), and the file it leaves is judged by the same program ("check").
inline QStringList kinds()
{
    return {QStringLiteral("general"),  QStringLiteral("addchild"), QStringLiteral("rename"),
            QStringLiteral("cutpaste"), QStringLiteral("delete"),   QStringLiteral("event"),
            QStringLiteral("order"),    QStringLiteral("excel"),    QStringLiteral("password")};
}

} // namespace yw::crash
