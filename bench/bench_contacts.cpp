// Contact files on the reference database (N = 100,000 persons), each beside its floor: importing 10,000 cards
// below the big group (the file read, the cards decoded and mapped, the records and the child list written in one
// transaction) against the same records inserted with plain SQLite; exporting the big group's 10,000 persons as
// vCard against plain SQLite reading the same columns of the same people.
#include "ReferenceDatabase.h"

#include "contacts/ContactFiles.h"
#include "contacts/ContactMap.h"
#include "excel/ExcelExport.h"
#include "excel/ExcelImport.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unordered_set>

using namespace yw;

namespace
{

constexpr int Persons = 100000;
constexpr int Cards = 10000;

bench::ReferenceShape shape()
{
    return {Persons, 10000};
}

int bigGroup()
{
    return bench::bigGroupNumber(shape());
}

// A phone's export: 3.0 cards with a name, three phones, two mail addresses, an address, a company, a birthday
// and a note; every tenth card written the Android 2.1 way with a quoted-printable name.
const QByteArray &cardFile()
{
    static const QByteArray bytes = [] {
        const QStringList surnames = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周").split(u' ');
        const QStringList given = QStringLiteral("伟 芳 娜 秀英 敏 静 丽 强 磊 军").split(u' ');
        QRandomGenerator rng(22);
        QByteArray out;
        for (int i = 0; i < Cards; ++i) {
            const QString name = surnames.at(rng.bounded(10)) + given.at(rng.bounded(10));
            if (i % 10 == 0) {
                QByteArray qp;
                for (char c : name.toUtf8())
                    qp += "=" + QByteArray(1, c).toHex().toUpper();
                out += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + qp +
                       "\r\nTEL;CELL:1390000" + QByteArray::number(rng.bounded(1000, 9999)) + "\r\nEND:VCARD\r\n";
                continue;
            }
            QStringList values;
            for (const QString &f : contacts::cardFields()) {
                QString v;
                if (f == QStringLiteral("姓名"))
                    v = name;
                else if (f == QStringLiteral("性别"))
                    v = rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女");
                else if (f == QStringLiteral("出生日"))
                    v = QStringLiteral("%1年%2月%3日")
                            .arg(1950 + rng.bounded(60))
                            .arg(rng.bounded(1, 13))
                            .arg(rng.bounded(1, 29));
                else if (f == QStringLiteral("个人电话") || f == QStringLiteral("家庭电话") ||
                         f == QStringLiteral("单位电话"))
                    v = QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999));
                else if (f == QStringLiteral("个人电邮") || f == QStringLiteral("单位电邮"))
                    v = QStringLiteral("user%1@example.com").arg(i);
                else if (f == QStringLiteral("家庭住址"))
                    v = QStringLiteral("北京市朝阳区幸福路%1号").arg(rng.bounded(1, 999));
                else if (f == QStringLiteral("单位名称"))
                    v = QStringLiteral("某某科技有限公司");
                else if (f == QStringLiteral("一般备注"))
                    v = QStringLiteral("认识于%1年的一次聚会，之后常有往来，逢年过节互致问候。")
                            .arg(1990 + rng.bounded(35));
                values.append(v);
            }
            out += contacts::cardOf(values, {}, true);
        }
        return out;
    }();
    return bytes;
}

QString cardPath()
{
    const QString path = bench::scratchPath(QStringLiteral("手机.vcf"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(cardFile()) != cardFile().size())
            return {};
    }
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_ImportTenThousandCards(benchmark::State &state)
{
    const QString cards = cardPath();
    if (cards.isEmpty())
        return state.SkipWithError("cannot write the cards");
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = bench::scratchCopy(shape(), QStringLiteral("import.edb"));
        PersonStore store;
        if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("open failed");
        state.ResumeTiming();
        const auto sheet = contacts::readContactFile(readAll(cards), cards, bench::referenceToday());
        const auto result = excelimport::writeRows(store, sheet.rows, bigGroup());
        if (!result.ok || result.people.size() != size_t(Cards))
            return state.SkipWithError("import failed");
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    state.counters["cards"] = Cards;
}

// The same records (fields and values as the import writes them) inserted with plain SQLite, the child list
// extended, in one transaction.
void BM_ImportTenThousandCards_Floor(benchmark::State &state)
{
    const auto rows = contacts::readVCards(cardFile()).rows;
    if (rows.size() != size_t(Cards))
        return state.SkipWithError("cannot read the cards");
    bench::timePlainImport(
        state, [] { return bench::scratchCopy(shape(), QStringLiteral("floor.edb")); }, rows, bigGroup());
}

std::vector<int> bigGroupPersons(PersonStore &store)
{
    std::vector<int> numbers;
    for (const auto &e : excelexport::chooseEntries(store, bigGroup(), excelexport::Choice::Children))
        numbers.push_back(e.number);
    return numbers;
}

void BM_ExportTenThousandCards(benchmark::State &state)
{
    PersonStore store;
    const QString source = bench::referenceDatabase(shape());
    if (source.isEmpty() || store.open(source, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    const std::vector<int> numbers = bigGroupPersons(store);
    const QString target = bench::scratchPath(QStringLiteral("导出.vcf"));
    for (auto _ : state) {
        const QByteArray cards = contacts::cardsOf(store, numbers);
        if (!contacts::saveBytes(cards, target).ok)
            return state.SkipWithError("export failed");
    }
    state.counters["persons"] = double(numbers.size());
    QFile::remove(target);
}

// The reads of the export with plain SQLite: the same columns of the same records, in one pass.
void BM_ExportTenThousandCards_Floor(benchmark::State &state)
{
    std::vector<int> numbers;
    {
        PersonStore store;
        if (store.open(bench::referenceDatabase(shape()), {}, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("open failed");
        numbers = bigGroupPersons(store);
    }
    const std::unordered_set<int> wanted(numbers.begin(), numbers.end());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(bench::referenceDatabase(shape())).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    QString sql = QStringLiteral("SELECT \"项目编号\"");
    for (const QString &f : contacts::cardFields())
        sql += QStringLiteral(", \"%1\"").arg(f);
    const QByteArray query = (sql + QStringLiteral(" FROM \"缘网簿\" ORDER BY rowid")).toUtf8();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, query.constData(), int(query.size()), &s, nullptr);
    const int columns = int(contacts::cardFields().size());
    for (auto _ : state) {
        std::vector<QStringList> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (!wanted.count(sqlite3_column_int(s, 0)))
                continue;
            QStringList row;
            for (int i = 1; i <= columns; ++i)
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i))));
            rows.push_back(std::move(row));
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_ImportTenThousandCards)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportTenThousandCards_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportTenThousandCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTenThousandCards_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
