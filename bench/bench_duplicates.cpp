// Merging two persons kept twice, each listed under 50 groups (25 of them list both), in the reference database of
// 100,000 persons: one scan of the tree fields to find every place of the other, the child lists rewritten, the
// survivor's joined record written and the other removed, in one transaction. Each iteration's merge is undone
// afterwards, outside the timing. The floor does the same writes with plain SQLite: the same scan for the parents,
// the 50 lists, the survivor's fields and the delete.
#include "ReferenceDatabase.h"

#include "duplicates/PersonMerge.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;
using namespace yw::duplicates;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};
constexpr int FirstSubGroup = 15; // the reference database's 100 sub groups are 15 to 114
constexpr int Places = 50;

// Two persons named alike, sharing a phone, with notes and events of their own, listed under sub groups 15..64
// and 40..89. Their numbers.
std::pair<int, int> addTwins(PersonStore &store)
{
    TreeStore tree(store);
    const int first = tree.allocateItemNumber();
    StoreTransaction tx(store);
    for (int i = 0; i < 2; ++i) {
        const int number = first + i;
        if (!tree.addRecord(number, QStringLiteral("重复者"), Gender::Male) || !store.findRecord(number) ||
            !store.write({{F::姓名, QStringLiteral("重复者")},
                          {F::个人电话, QStringLiteral("13800138000")},
                          {F::一般备注, QStringLiteral("备注%1").arg(i)},
                          {F::当前事务, QStringLiteral("事务%1■■■2026年1月1日■0■0■待执行■假■◎").arg(i)}}))
            return {0, 0};
        for (int g = 0; g < Places; ++g) {
            const auto group = tree.record(FirstSubGroup + i * 25 + g);
            if (!group || !tree.writeChildren(group->number, childlist::append(group->children, number)))
                return {0, 0};
        }
    }
    return tx.commit() ? std::pair{first, first + 1} : std::pair{0, 0};
}

void BM_MergeTwoPersons(benchmark::State &state)
{
    const QString path = bench::scratchCopy(Shape, QStringLiteral("merge.edb"));
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("cannot open a copy of the reference database");
    const auto [survivor, other] = addTwins(store);
    if (!survivor)
        return state.SkipWithError("cannot add the persons");
    PersonMerge merger(store);
    for (auto _ : state) {
        const MergeOutcome outcome = merger.merge({survivor, {other}, {}});
        state.PauseTiming();
        if (outcome.status != MergeStatus::Done || merger.undo(outcome.undo) != UndoStatus::Done)
            return state.SkipWithError("merge or undo failed");
        state.ResumeTiming();
    }
    state.counters["places"] = Places;
}

void BM_MergeTwoPersons_Floor(benchmark::State &state)
{
    const QString path = bench::scratchCopy(Shape, QStringLiteral("merge-floor.edb"));
    int survivor = 0;
    int other = 0;
    {
        PersonStore store;
        if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("cannot open a copy of the reference database");
        std::tie(survivor, other) = addTwins(store);
    }
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt *scan = nullptr;
    sqlite3_stmt *writeList = nullptr;
    sqlite3_stmt *writeSurvivor = nullptr;
    sqlite3_stmt *remove = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, \"项目编号\", \"子项编号数据\" FROM \"缘网簿\"", -1, &scan, nullptr);
    sqlite3_prepare_v2(db, "UPDATE \"缘网簿\" SET \"子项编号数据\" = ?1 WHERE rowid = ?2", -1, &writeList, nullptr);
    sqlite3_prepare_v2(db, "UPDATE \"缘网簿\" SET \"一般备注\" = ?1, \"当前事务\" = ?2 WHERE \"项目编号\" = ?3", -1,
                       &writeSurvivor, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM \"缘网簿\" WHERE \"项目编号\" = ?1", -1, &remove, nullptr);
    const QByteArray notes = QStringLiteral("备注0\n备注1").toUtf8();
    const QByteArray events =
        QStringLiteral("事务0■■■2026年1月1日■0■0■待执行■假■◎事务1■■■2026年1月1日■0■0■待执行■假■◎").toUtf8();
    int listsWritten = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<std::pair<qint64, QByteArray>> lists;
        std::vector<std::pair<qint64, QByteArray>> originals;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const QByteArray list(static_cast<const char *>(sqlite3_column_blob(scan, 2)),
                                  sqlite3_column_bytes(scan, 2));
            if (childlist::contains(list, other)) {
                std::vector<int> entries;
                bool listed = false;
                for (int child : childlist::decode(list)) {
                    if (child == other || child == survivor) {
                        if (listed)
                            continue;
                        listed = true;
                        child = survivor;
                    }
                    entries.push_back(child);
                }
                lists.push_back({sqlite3_column_int64(scan, 0), childlist::encode(entries)});
                originals.push_back({sqlite3_column_int64(scan, 0), list});
            }
        }
        sqlite3_reset(scan);
        listsWritten = int(lists.size());
        for (const auto &[row, list] : lists) {
            sqlite3_bind_blob(writeList, 1, list.constData(), int(list.size()), SQLITE_STATIC);
            sqlite3_bind_int64(writeList, 2, row);
            sqlite3_step(writeList);
            sqlite3_reset(writeList);
        }
        sqlite3_bind_text(writeSurvivor, 1, notes.constData(), int(notes.size()), SQLITE_STATIC);
        sqlite3_bind_text(writeSurvivor, 2, events.constData(), int(events.size()), SQLITE_STATIC);
        sqlite3_bind_int(writeSurvivor, 3, survivor);
        sqlite3_step(writeSurvivor);
        sqlite3_reset(writeSurvivor);
        sqlite3_bind_int(remove, 1, other);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Put the file back for the next round, outside the timing.
        state.PauseTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *put = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO \"缘网簿\" (\"项目编号\") VALUES (?1)", -1, &put, nullptr);
        sqlite3_bind_int(put, 1, other);
        sqlite3_step(put);
        sqlite3_finalize(put);
        for (const auto &[row, list] : originals) {
            sqlite3_bind_blob(writeList, 1, list.constData(), int(list.size()), SQLITE_STATIC);
            sqlite3_bind_int64(writeList, 2, row);
            sqlite3_step(writeList);
            sqlite3_reset(writeList);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(scan);
    sqlite3_finalize(writeList);
    sqlite3_finalize(writeSurvivor);
    sqlite3_finalize(remove);
    sqlite3_close(db);
    state.counters["places"] = Places;
    state.counters["lists"] = double(listsWritten);
}

} // namespace

BENCHMARK(BM_MergeTwoPersons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTwoPersons_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
