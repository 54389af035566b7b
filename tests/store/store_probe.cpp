// Helper process for the store tests.
//   hold FILE PASSWORD          open exclusively, print "ready", keep the file until stdin closes
//   read FILE PASSWORD          open shared and print the record count; exit 0 on success, 3 when locked, 2 else
#include "store/PersonStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 64;
    const QString command = args[1];
    yw::PersonStore store;
    if (command == QLatin1String("hold")) {
        if (store.open(args[2], args[3], yw::ShareMode::Exclusive) != yw::OpenResult::Success)
            return 2;
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (command == QLatin1String("read")) {
        const yw::OpenResult r = store.open(args[2], args[3], yw::ShareMode::Shared);
        if (r == yw::OpenResult::Locked)
            return 3;
        if (r != yw::OpenResult::Success)
            return 2;
        std::printf("%d\n", store.recordCount());
        return 0;
    }
    return 64;
}
