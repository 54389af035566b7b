// Writes a fresh database file the way the program's "新建" does (the table and its root record), optionally
// protected with a password. The install test uses it to ask the desktop what type such a file is.
//   yw_make_database FILE [PASSWORD]
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: yw_make_database FILE [PASSWORD]\n");
        return 2;
    }
    const QString path = args.at(1);
    yw::PersonStore store;
    if (!store.create(path) || store.open(path, {}, yw::ShareMode::Shared) != yw::OpenResult::Success ||
        !store.appendRecord(yw::PersonRecord::rootRecord())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    if (args.size() == 3 && !store.setPassword(args.at(2))) {
        std::fprintf(stderr, "cannot protect %s\n", qPrintable(path));
        return 1;
    }
    store.close();
    return 0;
}
