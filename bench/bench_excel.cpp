// Excel import and export on the reference database, each beside its floor: for the import, the same records
// inserted with plain SQLite in one transaction; for the export, plain SQLite reading the same columns of the same
// people. The workbooks for the import are written once per run by the program's own writer.
#include "ReferenceDatabase.h"

#include "common/DateText.h"
#include "excel/ExcelExport.h"
#include "excel/ExcelImport.h"
#include "excel/WorkbookBridge.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unordered_set>

using namespace yw;

namespace
{

constexpr int Persons = 100000;
constexpr int ImportRows = 10000;
const QDate Today(2026, 1, 15);

bench::ReferenceShape shape()
{
    return {Persons, 10000};
}

int bigGroup()
{
    return bench::bigGroupNumber(shape());
}

QString freshCopy(const char *name)
{
    return bench::scratchCopy(shape(), QString::fromLatin1(name));
}

// A list as colleagues keep it: twelve columns, phone numbers, ID numbers, dates and a career text.
QString importBook(BookFormat format)
{
    const QString path =
        bench::scratchPath(format == BookFormat::Xls ? QStringLiteral("名单.xls") : QStringLiteral("名单.xlsx"));
    if (QFile::exists(path))
        return path;
    const QStringList header = {
        QStringLiteral("序号"),     QStringLiteral("姓 名"),    QStringLiteral("性别"),     QStringLiteral("手机"),
        QStringLiteral("身份证号"), QStringLiteral("出生日期"), QStringLiteral("电子邮箱"), QStringLiteral("住址"),
        QStringLiteral("单位名称"), QStringLiteral("职务"),     QStringLiteral("职业类型"), QStringLiteral("备注"),
    };
    const QStringList surnames = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周").split(u' ');
    const QStringList given = QStringLiteral("伟 芳 娜 秀英 敏 静 丽 强 磊 军").split(u' ');
    QRandomGenerator rng(15);
    auto book = WorkbookBridge::standard().create(format);
    for (int c = 0; c < header.size(); ++c)
        book->writeText(0, c, header.at(c));
    for (int r = 1; r <= ImportRows; ++r) {
        const QDate birthday = QDate(1950, 1, 1).addDays(rng.bounded(20000));
        const QStringList row = {
            QString::number(r),
            surnames.at(rng.bounded(10)) + QStringLiteral(" ") + given.at(rng.bounded(10)),
            rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女性"),
            QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999)),
            QStringLiteral("110101%1%2")
                .arg(birthday.toString(QStringLiteral("yyyyMMdd")))
                .arg(rng.bounded(1000, 9999)),
            birthday.toString(QStringLiteral("yyyy-M-d")),
            QStringLiteral("user%1@example.com").arg(r),
            QStringLiteral("北京市朝阳区幸福路%1号").arg(rng.bounded(1, 999)),
            QStringLiteral("某某科技有限公司"),
            rng.bounded(2) ? QStringLiteral("经理") : QStringLiteral("工程师"),
            rng.bounded(2) ? QStringLiteral("教师") : QStringLiteral("企业"),
            QStringLiteral("认识于%1年的一次聚会。").arg(1990 + rng.bounded(35)),
        };
        for (int c = 0; c < row.size(); ++c)
            book->writeText(r, c, row.at(c));
    }
    return book->save(path) ? path : QString();
}

// The whole import below an item: the workbook read, the rows made, the records and the child list written.
void importAs(benchmark::State &state, BookFormat format)
{
    const QString book = importBook(format);
    if (book.isEmpty())
        return state.SkipWithError("cannot write the workbook");
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy("import.edb");
        PersonStore store;
        if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("open failed");
        state.ResumeTiming();
        const auto input = WorkbookBridge::standard().open(book);
        const auto sheet = excelimport::readSheet(input.get(), Today);
        const auto result = excelimport::writeRows(store, sheet.rows, bigGroup());
        if (!result.ok || result.people.size() != size_t(ImportRows))
            return state.SkipWithError("import failed");
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
}

void BM_ImportXlsx(benchmark::State &state)
{
    importAs(state, BookFormat::Xlsx);
}

void BM_ImportXls(benchmark::State &state)
{
    importAs(state, BookFormat::Xls);
}

// The same records (the same fields and values) inserted with plain SQLite and the child list extended, in one
// transaction.
void BM_Import_Floor(benchmark::State &state)
{
    const auto input = WorkbookBridge::standard().open(importBook(BookFormat::Xlsx));
    const auto rows = excelimport::readSheet(input.get(), Today).rows;
    if (rows.size() != size_t(ImportRows))
        return state.SkipWithError("cannot read the workbook");
    bench::timePlainImport(
        state, [] { return freshCopy("floor.edb"); }, rows, bigGroup());
}

struct ExportCase {
    std::vector<excelexport::Entry> entries;
    std::vector<excelexport::Column> columns;
};

// Export cases: the 10,000 persons of the big group, or every person; the first 20 columns offered.
ExportCase exportCase(PersonStore &store, bool everybody)
{
    ExportCase c;
    if (everybody) {
        store.scan({F::项目编号, F::性别, QStringLiteral("职业类型")}, [&](const ScanRow &r) {
            if (r.text(1) != Gender::Group)
                c.entries.push_back({r.integer(0), r.text(2)});
            return true;
        });
    } else {
        c.entries = excelexport::chooseEntries(store, bigGroup(), excelexport::Choice::Children);
    }
    c.columns = excelexport::columnsFor(excelexport::chooseCategory(c.entries));
    c.columns.resize(20);
    return c;
}

void exportAs(benchmark::State &state, BookFormat format, bool everybody)
{
    PersonStore store;
    const QString source = bench::referenceDatabase(shape());
    if (source.isEmpty() || store.open(source, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    const ExportCase c = exportCase(store, everybody);
    const QString target =
        bench::scratchPath(format == BookFormat::Xls ? QStringLiteral("导出.xls") : QStringLiteral("导出.xlsx"));
    for (auto _ : state) {
        const auto table = excelexport::buildTable(store, c.entries, c.columns);
        const auto outcome = excelexport::writeTable(table, target, format);
        if (!outcome.ok || table.rows.size() != c.entries.size())
            return state.SkipWithError("export failed");
    }
    state.counters["persons"] = double(c.entries.size());
    QFile::remove(target);
}

void BM_ExportTenThousandXls(benchmark::State &state)
{
    exportAs(state, BookFormat::Xls, false);
}

void BM_ExportTenThousandXlsx(benchmark::State &state)
{
    exportAs(state, BookFormat::Xlsx, false);
}

void BM_ExportEverybodyXlsx(benchmark::State &state)
{
    exportAs(state, BookFormat::Xlsx, true);
}

// The reads of the export with plain SQLite: the same columns of the same records, in one pass.
void exportFloor(benchmark::State &state, bool everybody)
{
    ExportCase c;
    {
        PersonStore store;
        if (store.open(bench::referenceDatabase(shape()), {}, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("open failed");
        c = exportCase(store, everybody);
    }
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(bench::referenceDatabase(shape())).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    QString sql = QStringLiteral("SELECT \"项目编号\", \"职业类型\"");
    for (const auto &column : c.columns)
        sql += QStringLiteral(", \"%1\"").arg(PersonRecord::schema()[size_t(column.position - 1)].name);
    const QByteArray query = (sql + QStringLiteral(" FROM \"缘网簿\" ORDER BY rowid")).toUtf8();
    std::unordered_set<int> wanted;
    for (const auto &e : c.entries)
        wanted.insert(e.number);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, query.constData(), int(query.size()), &s, nullptr);
    for (auto _ : state) {
        std::vector<QStringList> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (!wanted.count(sqlite3_column_int(s, 0)))
                continue;
            QStringList row;
            for (int i = 0; i < int(c.columns.size()); ++i)
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i + 2))));
            rows.push_back(std::move(row));
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_ExportTenThousand_Floor(benchmark::State &state)
{
    exportFloor(state, false);
}

void BM_ExportEverybody_Floor(benchmark::State &state)
{
    exportFloor(state, true);
}

} // namespace

BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportTenThousandXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTenThousandXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTenThousand_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportEverybodyXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportEverybody_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
