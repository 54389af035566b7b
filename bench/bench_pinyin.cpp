// Pinyin keys for N = 100,000 names and one typed text matched against all of them.
//
// Building: goal under 1 s for the first build in a fresh thread (transliterator created, every character
// transliterated once), BM_BuildKeys the same with the thread's reading cache already filled. The floor looks every
// character up in a ready QHash of readings and strings the full reading and the initials together.
// Matching: goal 20 ms or less for the 100,000 keys; the floor is a plain substring search over the 100,000 names.
#include "pinyin/PinyinKey.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

using namespace yw::pinyin;

namespace
{

constexpr int NameCount = 100000;

const char16_t *const Surnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴",   u"周",
                                    u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"林", u"罗",   u"高",
                                    u"单", u"曾", u"解", u"区", u"仇", u"查", u"乐", u"翟", u"尉迟", u"欧阳"};

// Names of a surname and one or two given-name characters drawn from 3,000 characters of the CJK block, with a
// Latin name or a digit now and then; the same every run.
const QStringList &names()
{
    static const QStringList list = [] {
        QRandomGenerator rng(20240611);
        std::vector<char16_t> pool;
        for (int i = 0; i < 3000; ++i)
            pool.push_back(char16_t(0x4E00 + rng.bounded(0x9FA5 - 0x4E00)));
        QStringList out;
        out.reserve(NameCount);
        const int surnameCount = int(std::size(Surnames));
        for (int i = 0; i < NameCount; ++i) {
            QString name = QString::fromUtf16(Surnames[rng.bounded(surnameCount)]);
            name += QChar(pool[rng.bounded(int(pool.size()))]);
            if (rng.bounded(3))
                name += QChar(pool[rng.bounded(int(pool.size()))]);
            if (i % 20 == 0)
                name = QStringLiteral("Tom") + name;
            else if (i % 20 == 1)
                name += QString::number(i % 10);
            out.append(name);
        }
        return out;
    }();
    return list;
}

std::vector<PinyinKey> buildAll(const QStringList &list)
{
    std::vector<PinyinKey> keys;
    keys.reserve(size_t(list.size()));
    for (const QString &n : list)
        keys.push_back(makeKey(n, TextKind::PersonName));
    return keys;
}

void BM_BuildKeys(benchmark::State &state)
{
    const QStringList &list = names();
    buildAll(list); // fills this thread's reading cache
    for (auto _ : state) {
        std::vector<PinyinKey> keys = buildAll(list);
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["names"] = double(list.size());
}

void BM_BuildKeysFreshThread(benchmark::State &state)
{
    const QStringList &list = names();
    for (auto _ : state) {
        std::thread worker([&] {
            std::vector<PinyinKey> keys = buildAll(list);
            benchmark::DoNotOptimize(keys.data());
        });
        worker.join();
    }
    state.counters["names"] = double(list.size());
}

void BM_BuildKeys_Floor(benchmark::State &state)
{
    const QStringList &list = names();
    QHash<char16_t, QString> readings;
    for (const QString &n : list) {
        for (const QChar c : n) {
            if (!readings.contains(c.unicode()))
                readings.insert(c.unicode(), makeKey(QStringView(&c, 1)).full());
        }
    }
    for (auto _ : state) {
        std::vector<std::pair<QString, QString>> keys;
        keys.reserve(size_t(list.size()));
        for (const QString &n : list) {
            QString full;
            QString initials;
            for (const QChar c : n) {
                const QString &r = *readings.constFind(c.unicode());
                if (!r.isEmpty()) {
                    full += r;
                    initials += r.front();
                }
            }
            keys.emplace_back(std::move(full), std::move(initials));
        }
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["names"] = double(list.size());
}

// Typed texts: initials with many hits, a whole name, a mix, one of no hits.
const char *const Typed[] = {"zw", "zhangwei", "wangxm", "qqqq"};

void BM_MatchKeys(benchmark::State &state)
{
    const std::vector<PinyinKey> keys = buildAll(names());
    const QString typed = QString::fromLatin1(Typed[state.range(0)]);
    state.SetLabel(Typed[state.range(0)]);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const PinyinKey &key : keys)
            hits += matches(key, typed) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.counters["keys"] = double(keys.size());
}

void BM_MatchKeys_Floor(benchmark::State &state)
{
    const QStringList &list = names();
    const QString needle = QStringLiteral("张伟");
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QString &n : list)
            hits += n.contains(needle) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.counters["names"] = double(list.size());
}

} // namespace

BENCHMARK(BM_BuildKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildKeysFreshThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildKeys_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchKeys)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchKeys_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
