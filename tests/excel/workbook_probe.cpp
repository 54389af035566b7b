// Measurements of the workbook import that tests do not time.
//
//   workbook_probe read <file>
//       Opens the file with the standard limits and reads its people as the import does; prints what happened and
//       how long it took. Run it under /usr/bin/time -v for the peak memory (tests/excel/make_bomb.py writes small
//       files that unpack to a great deal).
//   workbook_probe cancel <rows> <folder> <after-ms>
//       Writes a workbook of <rows> people (12 columns) and a database with one item into the folder (once each),
//       imports the one into a copy of the other below that item, and sets the cancel flag from another thread
//       after <after-ms>. Prints the phase the cancel met, how long the import took to stop after it, and whether
//       the database is as it was.
#include "excel/ExcelImport.h"
#include "excel/WorkbookBridge.h"
#include "store/PersonStore.h"
#include "tree/TreeStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace yw;

namespace
{

const QDate Today(2026, 1, 15);

int read(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    const auto book = WorkbookBridge::standard().open(path, &error);
    if (!book) {
        std::printf("refused after %lld ms: %s\n", clock.elapsed(), error.toUtf8().constData());
        return 0;
    }
    const auto sheet = excelimport::readSheet(book.get(), Today);
    std::printf("read in %lld ms: status %d, %zu people, %d skipped\n", clock.elapsed(), int(sheet.status),
                sheet.rows.size(), sheet.skipped);
    return 0;
}

QString workbook(const QString &folder, int rows)
{
    const QString path = QDir(folder).filePath(QStringLiteral("名单-%1.xlsx").arg(rows));
    if (QFile::exists(path))
        return path;
    const QStringList header = {QStringLiteral("序号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),
                                QStringLiteral("手机"),     QStringLiteral("身份证号"), QStringLiteral("电子邮箱"),
                                QStringLiteral("住址"),     QStringLiteral("单位名称"), QStringLiteral("职务"),
                                QStringLiteral("职业类型"), QStringLiteral("QQ"),       QStringLiteral("备注")};
    auto book = WorkbookBridge::standard().create(BookFormat::Xlsx);
    for (int c = 0; c < header.size(); ++c)
        book->writeText(0, c, header.at(c));
    for (int r = 1; r <= rows; ++r) {
        const QStringList row = {QString::number(r),
                                 QStringLiteral("人%1").arg(r),
                                 r % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                 QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')),
                                 QStringLiteral("11010119900307%1").arg(r % 10000, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("user%1@example.com").arg(r),
                                 QStringLiteral("北京市朝阳区幸福路%1号").arg(r % 999),
                                 QStringLiteral("某某科技有限公司"),
                                 QStringLiteral("工程师"),
                                 QStringLiteral("企业"),
                                 QString::number(100000 + r),
                                 QStringLiteral("认识于一次聚会。")};
        for (int c = 0; c < row.size(); ++c)
            book->writeText(r, c, row.at(c));
    }
    return book->save(path) ? path : QString();
}

int cancel(int rows, const QString &folder, int afterMs)
{
    QDir().mkpath(folder);
    const QString bookPath = workbook(folder, rows);
    const QString base = QDir(folder).filePath(QStringLiteral("base.edb"));
    if (bookPath.isEmpty())
        return 2;
    if (!QFile::exists(base)) {
        PersonStore store;
        if (!store.create(base) || store.open(base, {}, ShareMode::Exclusive) != OpenResult::Success ||
            !TreeStore(store).addRecord(1, QStringLiteral("我"), Gender::Male, 1))
            return 2;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("copy.edb"));
    QFile::remove(path);
    if (!QFile::copy(base, path))
        return 2;
    PersonStore store;
    if (store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return 3;
    const int before = store.recordCount();

    std::atomic<bool> flag = false;
    std::atomic<bool> done = false;
    std::atomic<const char *> phase = "reading";
    using Clock = std::chrono::steady_clock;
    Clock::time_point setAt;
    const Clock::time_point start = Clock::now();
    std::thread canceller([&] {
        const Clock::time_point at = start + std::chrono::milliseconds(afterMs);
        while (!done && Clock::now() < at)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        setAt = Clock::now();
        flag = true;
    });
    QString error;
    bool written = false;
    if (const auto book = WorkbookBridge::standard().open(bookPath, &error, {&flag})) {
        phase = "rows";
        const auto sheet = excelimport::readSheet(book.get(), Today, &flag);
        if (sheet.status == excelimport::ImportSheet::Status::Ready && !flag) {
            phase = "writing";
            written = excelimport::writeRows(store, sheet.rows, 1, {}, &flag).ok;
        }
    }
    const Clock::time_point end = Clock::now();
    done = true;
    canceller.join();
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(d).count();
    };
    const bool unchanged = store.recordCount() == before && TreeStore(store).record(1)->children.isEmpty();
    std::printf("%d rows, cancel at %d ms in %s: stopped %.1f ms after it (whole run %.0f ms); %s\n", rows, afterMs,
                phase.load(), ms(end - setAt), ms(end - start),
                written     ? "the import finished first"
                : unchanged ? "database unchanged"
                            : "DATABASE CHANGED");
    return unchanged || written ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("read"))
        return read(args.at(2));
    if (args.size() == 5 && args.at(1) == QLatin1String("cancel"))
        return cancel(args.at(2).toInt(), args.at(3), args.at(4).toInt());
    std::fprintf(stderr, "usage: workbook_probe read <file> | cancel <rows> <folder> <after-ms>\n");
    return 2;
}
