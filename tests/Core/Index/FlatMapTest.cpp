#include "Core/Index/IndexRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace qm;

namespace {

template <typename K, typename V>
std::vector<std::pair<K, V>> entriesOf(const FlatMap<K, V>& map)
{
    std::vector<std::pair<K, V>> out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.emplace_back(it.key(), it.value());
    return out;
}

// The same entries made at once from a sorted list (assignSqueezed), as a folder's counts are.
template <typename K, typename V>
FlatMap<K, V> madeAtOnce(const FlatMap<K, V>& grown)
{
    std::vector<FlatMapEntry<K, V>> sorted;
    for (auto it = grown.constBegin(); it != grown.constEnd(); ++it)
        sorted.push_back({K(it.key()), V(it.value())});
    FlatMap<K, V> map;
    map.assignSqueezed(sorted.data(), quint32(sorted.size()));
    return map;
}

// The one pointer a map is.
template <typename Map>
const void* blockOf(const Map& map)
{
    static_assert(sizeof(Map) == sizeof(void*));
    const void* block;
    std::memcpy(&block, static_cast<const void*>(&map), sizeof block);
    return block;
}

} // namespace

// Keys come back sorted whatever the order they went in, before and after squeezing; lookups agree.
TEST(FlatMap, KeepsKeysSortedAndFindsThemInEitherForm)
{
    DayCounts counts;
    for (qint64 key : {40, -3, 7, 40, 12, -3})
        counts[key] += 1;
    const std::vector<std::pair<qint64, qint64>> expected{{-3, 2}, {7, 1}, {12, 1}, {40, 2}};
    for (const bool squeezed : {false, true}) {
        SCOPED_TRACE(squeezed ? "squeezed" : "as grown");
        if (squeezed)
            counts.squeeze();
        EXPECT_EQ(entriesOf(counts), expected);
        EXPECT_EQ(counts.keys(), (QList<qint64>{-3, 7, 12, 40}));
        EXPECT_EQ(counts.value(40), 2);
        EXPECT_EQ(counts.value(41, -1), -1);
        EXPECT_TRUE(counts.contains(-3));
        EXPECT_FALSE(counts.contains(8));
    }
    counts[8] = 5;   // a change after squeezing: the entries stay, the new one takes its place
    EXPECT_EQ(counts.keys(), (QList<qint64>{-3, 7, 8, 12, 40}));
    EXPECT_EQ(counts.value(8), 5);
    EXPECT_EQ(counts.value(12), 1);
}

// Squeezing never changes a figure: values beyond 32 bits, string keys and counts past two billion
// read back exactly, and a squeezed map equals the one it came from.
TEST(FlatMap, SqueezingKeepsEveryFigureExactly)
{
    const qint64 big = 5'000'000'000;
    struct Case {
        const char* name;
        DayCounts counts;
    };
    const std::vector<Case> cases{
        {"small", DayCounts{{1, 2}, {20400, 7}}},
        {"large value", DayCounts{{20400, big}, {1, 1}}},
        {"large key", DayCounts{{-big, 1}, {big, 2}}},
        {"extremes", DayCounts{{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}}},
        // One entry kept in the pointer: the edges of its 31-bit key and 32-bit value, and just past.
        {"one entry", DayCounts{{20400, 3}}},
        {"one negative entry", DayCounts{{-5, -7}}},
        {"one entry at the edges", DayCounts{{(1 << 30) - 1, std::numeric_limits<qint32>::min()}}},
        {"one entry at the other edges", DayCounts{{-(1 << 30), std::numeric_limits<qint32>::max()}}},
        {"one entry, key too wide", DayCounts{{1 << 30, 1}}},
        {"one entry, value too wide", DayCounts{{1, qint64(1) << 31}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayCounts squeezed = c.counts;
        squeezed.squeeze();
        EXPECT_EQ(squeezed, c.counts);
        EXPECT_EQ(entriesOf(squeezed), entriesOf(c.counts));
        DayCounts changed = squeezed;
        changed[0] += 1;   // unpacked again to change
        EXPECT_EQ(changed.size(), c.counts.size() + (c.counts.contains(0) ? 0 : 1));
        EXPECT_EQ(squeezed, c.counts);
        DayCounts emptied = squeezed;
        emptied.clear();
        EXPECT_TRUE(emptied.isEmpty());
        EXPECT_EQ(squeezed.value(c.counts.keys().first()), c.counts.value(c.counts.keys().first()));
    }

    DayStats days{{20400, {3, big}}, {-5, {big, 1}}};
    DayStats daysSqueezed = days;
    daysSqueezed.squeeze();
    EXPECT_EQ(daysSqueezed, days);
    EXPECT_EQ(daysSqueezed.value(-5), (CategoryStat{big, 1}));

    KindStats kinds{{QStringLiteral("image|jpg"), {2, big}}, {QStringLiteral("document|txt"), {1, 3}},
                    {QStringLiteral("\u00e9t\u00e9|\u6587"), {4, 4}}};
    KindStats kindsSqueezed = kinds;
    kindsSqueezed.squeeze();
    EXPECT_EQ(kindsSqueezed, kinds);
    EXPECT_EQ(entriesOf(kindsSqueezed), entriesOf(kinds));
    EXPECT_EQ(kindsSqueezed.keys().first(), QStringLiteral("document|txt"));
    EXPECT_EQ(kindsSqueezed.value(QStringLiteral("image|jpg")), (CategoryStat{2, big}));
    kindsSqueezed[QStringLiteral("image|jpg")].add(1, 1);
    EXPECT_EQ(kindsSqueezed.value(QStringLiteral("image|jpg")), (CategoryStat{3, big + 1}));
    EXPECT_NE(kindsSqueezed, kinds);
}

// Each form a map may be squeezed into (a lone entry in the pointer, narrow 16-bit keys and counts with
// 32-bit bytes, packed, as grown) at its edges and just past them: every figure reads back exactly,
// a map made at once from its sorted entries takes the same form, and a map changed after squeezing
// keeps the rest.
TEST(FlatMap, EachPackedFormReadsBackExactlyAtItsEdges)
{
    const qint64 word = qint64(1) << 32;
    struct StatCase {
        const char* name;
        std::vector<std::pair<qint64, CategoryStat>> entries;
        bool inPointer;
    };
    const std::vector<StatCase> statCases{
        {"lone, small", {{9100, {3, 4096}}}, true},
        {"lone, at the edges", {{32767, {65535, word - 1}}}, true},
        {"lone, zero", {{0, {0, 0}}}, true},
        {"lone, key too wide", {{32768, {1, 1}}}, false},
        {"lone, count too wide", {{1, {65536, 1}}}, false},
        {"lone, bytes too wide", {{1, {1, word}}}, false},
        {"lone, negative day", {{-1, {1, 1}}}, false},
        {"lone, negative count", {{1, {-1, 1}}}, false},
        {"narrow at the edges", {{0, {0, 0}}, {65535, {65535, word - 1}}}, false},
        {"one key too wide to narrow", {{1, {1, 1}}, {65536, {1, 1}}}, false},
        {"one count too wide to narrow", {{1, {1, 1}}, {2, {65536, 1}}}, false},
        {"one byte count too wide to narrow", {{1, {1, 1}}, {2, {1, word}}}, false},
        {"a negative day", {{-400, {1, 1}}, {2, {1, 1}}}, false},
        {"beyond 32 bits", {{1, {word * 3, word * 5}}, {2, {1, 1}}}, false},
    };
    for (const StatCase& c : statCases) {
        SCOPED_TRACE(c.name);
        DayStats days;
        KindStats kinds;
        for (const auto& [key, stat] : c.entries) {
            days[key] = stat;
            kinds[QStringLiteral("kind|edge %1").arg(key)] = stat;
        }
        DayStats daysSqueezed = days;
        daysSqueezed.squeeze();
        KindStats kindsSqueezed = kinds;
        kindsSqueezed.squeeze();
        EXPECT_EQ(entriesOf(daysSqueezed), entriesOf(days));
        EXPECT_EQ(entriesOf(kindsSqueezed), entriesOf(kinds));
        EXPECT_EQ(daysSqueezed, days);
        EXPECT_EQ(kindsSqueezed, kinds);
        EXPECT_EQ(reinterpret_cast<quintptr>(blockOf(daysSqueezed)) & 1, c.inPointer ? 1u : 0u);
        const DayStats daysAtOnce = madeAtOnce(days);
        const KindStats kindsAtOnce = madeAtOnce(kinds);
        EXPECT_EQ(entriesOf(daysAtOnce), entriesOf(days));
        EXPECT_EQ(entriesOf(kindsAtOnce), entriesOf(kinds));
        EXPECT_EQ(reinterpret_cast<quintptr>(blockOf(daysAtOnce)) & 1, c.inPointer ? 1u : 0u);
        for (const auto& [key, stat] : c.entries) {
            EXPECT_EQ(daysSqueezed.value(key), stat);
            EXPECT_EQ(kindsSqueezed.value(QStringLiteral("kind|edge %1").arg(key)), stat);
        }
        daysSqueezed[7].add(1, 1);   // unpacked again to change
        kindsSqueezed[QStringLiteral("kind|edge 7")].add(1, 1);
        EXPECT_EQ(daysSqueezed.size(), days.size() + 1);
        EXPECT_EQ(kindsSqueezed.size(), kinds.size() + 1);
        for (const auto& [key, stat] : c.entries) {
            EXPECT_EQ(daysSqueezed.value(key), stat);
            EXPECT_EQ(kindsSqueezed.value(QStringLiteral("kind|edge %1").arg(key)), stat);
        }
    }

    const std::vector<std::pair<const char*, DayCounts>> countCases{
        {"narrow at the edges", DayCounts{{0, 0}, {65535, 65535}}},
        {"key too wide to narrow", DayCounts{{1, 1}, {65536, 1}}},
        {"value too wide to narrow", DayCounts{{1, 1}, {2, 65536}}},
        {"negative value", DayCounts{{1, 1}, {2, -1}}},
    };
    for (const auto& [name, counts] : countCases) {
        SCOPED_TRACE(name);
        DayCounts squeezed = counts;
        squeezed.squeeze();
        EXPECT_EQ(entriesOf(squeezed), entriesOf(counts));
        EXPECT_EQ(entriesOf(madeAtOnce(counts)), entriesOf(counts));
        for (const qint64 key : counts.keys())
            EXPECT_EQ(squeezed.value(key, -2), counts.value(key));
    }
    // A map that never packs is made at its size; none at all when there are no entries.
    const FlatMap<QString, qint64> packages{{QStringLiteral("b.app"), 2}, {QStringLiteral("a.app"), word}};
    EXPECT_EQ(entriesOf(madeAtOnce(packages)), entriesOf(packages));
    EXPECT_EQ(blockOf(madeAtOnce(DayCounts{})), nullptr);
}

// Copies share one block until one changes; changing a copy never shows in the other, in either form.
TEST(FlatMap, CopiesShareUntilOneChanges)
{
    for (const bool squeezed : {false, true}) {
        SCOPED_TRACE(squeezed ? "squeezed" : "as grown");
        KindStats original{{QStringLiteral("audio"), {1, 10}}, {QStringLiteral("video"), {2, 20}}};
        if (squeezed)
            original.squeeze();
        KindStats copy = original;
        EXPECT_EQ(blockOf(copy), blockOf(original));
        copy[QStringLiteral("audio")].add(1, 1);
        copy[QStringLiteral("code")] = {5, 5};
        EXPECT_EQ(original.value(QStringLiteral("audio")), (CategoryStat{1, 10}));
        EXPECT_FALSE(original.contains(QStringLiteral("code")));
        EXPECT_EQ(copy.value(QStringLiteral("audio")), (CategoryStat{2, 11}));
        EXPECT_EQ(copy.size(), 3);
        EXPECT_EQ(original.size(), 2);
        KindStats moved = std::move(copy);
        EXPECT_EQ(moved.size(), 3);
        EXPECT_NE(blockOf(moved), blockOf(original));
    }
}

// An empty map is one null pointer: it owns nothing, whether never filled, cleared or squeezed empty;
// a squeezed day map of one small entry owns nothing either.
TEST(FlatMap, AnEmptyMapCostsOnePointer)
{
    static_assert(sizeof(DayCounts) == sizeof(void*));
    static_assert(sizeof(KindStats) == sizeof(void*));
    DayCounts never;
    DayCounts cleared{{1, 1}};
    cleared.clear();
    DayCounts reserved;
    reserved.reserve(8);
    reserved.squeeze();
    for (const DayCounts* map : {&never, &cleared, &reserved}) {
        EXPECT_TRUE(map->isEmpty());
        EXPECT_EQ(map->constBegin(), map->constEnd());
        EXPECT_EQ(*map, DayCounts{});
        EXPECT_EQ(blockOf(*map), nullptr);
    }
    DayCounts lone{{20400, 3}};
    lone.squeeze();
    EXPECT_EQ(reinterpret_cast<quintptr>(blockOf(lone)) & 1, 1u);   // one entry: kept in the pointer itself
}

// The reader appends sorted keys; a key out of order still lands in its place.
TEST(FlatMap, AppendingOutOfOrderStillSorts)
{
    FlatMap<QString, qint64> packages;
    packages.appendOrInsert(QStringLiteral("b.app"), 2);
    packages.appendOrInsert(QStringLiteral("d.app"), 4);
    packages.appendOrInsert(QStringLiteral("a.app"), 1);
    packages.appendOrInsert(QStringLiteral("d.app"), 5);
    EXPECT_EQ(packages.keys(), (QStringList{"a.app", "b.app", "d.app"}));
    EXPECT_EQ(packages.value(QStringLiteral("d.app")), 5);
}

// Walking threads squeeze their records at once: keys met first on different threads at the same
// time get one number each, and every map reads back its own keys.
TEST(FlatMap, KeysInternedOnSeveralThreadsAtOnceReadBack)
{
    constexpr int threads = 4;
    std::vector<KindStats> maps(threads * 50);
    std::vector<KindStats> squeezed(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i)
        for (int k = 0; k < 20; ++k)
            maps[i][QStringLiteral("kind|threaded %1").arg((int(i) * 7 + k) % 300)] = {k, qint64(i)};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::size_t i = std::size_t(t); i < maps.size(); i += threads) {
                squeezed[i] = maps[i];
                squeezed[i].squeeze();
            }
        });
    for (std::thread& w : workers)
        w.join();
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entriesOf(squeezed[i]), entriesOf(maps[i]));
    }
}

// A record's packed maps are gathered into one block once squeezed: they read back as before, a figure
// past 32 bits among them exactly; a copy shares the block, and changing one map moves that map out,
// leaving the others and the copy as they were, each map readable while any copy holds the block.
TEST(FlatMap, ARecordsGatheredMapsReadBackAndLetGoOneByOne)
{
    constexpr qint64 wide = qint64(1) << 33;
    DirectoryAggregate record;
    record.byKind = {{QStringLiteral("audio"), {1, 10}}, {QStringLiteral("video"), {2, wide}}};
    record.byExtension = {{QStringLiteral("audio|mp3"), {1, 10}}, {QStringLiteral("video|mkv"), {2, 20}}};
    record.ageByDay = {{9000, {1, 10}}, {9001, {70000, 20}}};
    record.touchedByDay = {{9000, 1}, {9001, 2}, {9002, 3}};
    record.bytesTouchedByDay = {{9000, wide}, {9001, 20}};   // past 32 bits: never packed, so never gathered
    record.touchedByHour = {{5, 1}};                          // one entry: kept in the pointer
    record.editSeldom().packages = {{QStringLiteral("Tool.app"), 12}, {QStringLiteral("Other.app"), wide}};
    const DirectoryAggregate grown = record;
    record.squeeze();
    EXPECT_EQ(record, grown);
    EXPECT_EQ(record.bytesTouchedByDay.value(9000), wide);
    EXPECT_EQ(record.byKind.value(QStringLiteral("video")), (CategoryStat{2, wide}));
    FlatMapFigures figures;
    record.forEachMap([&figures](const auto& map) { figures.add(map.figures()); });
    EXPECT_EQ(figures.maps, 7);
    EXPECT_EQ(figures.gathered, 4);
    EXPECT_EQ(figures.inlined, 1);
    EXPECT_EQ(figures.ownBlocks, 2);

    DirectoryAggregate copy = record;
    EXPECT_EQ(blockOf(copy.ageByDay), blockOf(record.ageByDay));
    copy.byExtension[QStringLiteral("audio|mp3")].add(1, 1);
    copy.touchedByDay[9003] = 4;
    EXPECT_EQ(copy.byExtension.figures().ownBlocks, 1);
    EXPECT_EQ(record, grown);
    EXPECT_EQ(copy.byExtension.value(QStringLiteral("audio|mp3")), (CategoryStat{2, 11}));
    EXPECT_EQ(copy.touchedByDay.size(), 4);
    record = DirectoryAggregate{};
    EXPECT_EQ(copy.ageByDay, grown.ageByDay);
    EXPECT_EQ(copy.byKind, grown.byKind);
    copy.squeeze();   // gathered anew, the maps still in the old block staying there
    EXPECT_EQ(copy.ageByDay, grown.ageByDay);
    EXPECT_EQ(copy.touchedByDay.value(9003), 4);
}
