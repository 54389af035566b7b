// A second process for the crash test of the import: it adds people below item 1 of the given file and dies without
// any clean-up once the given number of rows has been written.
#include "excel/ExcelImport.h"
#include "store/PersonStore.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    yw::PersonStore store;
    if (store.open(QString::fromLocal8Bit(argv[1]), {}, yw::ShareMode::Exclusive) != yw::OpenResult::Success)
        return 3;
    const int rows = std::atoi(argv[2]);
    const int dieAfter = std::atoi(argv[3]);
    std::vector<yw::excelimport::ImportRow> list;
    for (int i = 0; i < rows; ++i)
        list.push_back({QStringLiteral("人%1").arg(i), yw::Gender::Male, QString(), {}});
    yw::excelimport::writeRows(store, list, 1, [&](int done, int) {
        if (done >= dieAfter)
            std::_Exit(9);
    });
    return 0;
}
