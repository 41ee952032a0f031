// The file-event stream's table of watched folders: paths made from parents' names, lookups by
// (parent, name) and by descriptor through removals, packing, squeezing and descriptors that went
// round, checked against a plain map of the same watches.
#include "Platform/WatchTable.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayList>

#include <iterator>
#include <map>
#include <random>

using namespace qm;

namespace {

struct Watch {
    int parent;
    QByteArray name;
};

// The same watches as a plain map, the table checked against it.
struct Model {
    WatchTable table;
    std::map<int, Watch> watches;

    void insert(int wd, int parent, const QByteArray& name)
    {
        table.insert(wd, parent, name);
        watches[wd] = Watch{parent, name};
    }
    void remove(int wd)
    {
        table.remove(wd);
        watches.erase(wd);
    }
    // The top folder's path, then each name after a '/' (none doubled).
    QByteArray path(int wd) const
    {
        QByteArrayList names;
        for (int at = wd;;) {
            const auto found = watches.find(at);
            if (found == watches.end())
                return {};
            names.prepend(found->second.name);
            if (found->second.parent < 0)
                break;
            at = found->second.parent;
        }
        QByteArray out = names.takeFirst();
        for (const QByteArray& name : names)
            out += (out.endsWith('/') ? "" : "/") + name;
        return out;
    }
    void check() const
    {
        ASSERT_EQ(table.size(), int(watches.size()));
        std::vector<int> listed;
        table.forEachWatch([&](int wd) { listed.push_back(wd); });
        std::vector<int> expected;
        for (const auto& [wd, watch] : watches) {
            expected.push_back(wd);
            SCOPED_TRACE(wd);
            EXPECT_TRUE(table.contains(wd));
            EXPECT_EQ(table.find(watch.parent, watch.name), wd);
            EXPECT_EQ(table.path(wd), path(wd));
            bool children = false;
            for (const auto& [other, w] : watches)
                children = children || w.parent == wd;
            EXPECT_EQ(table.hasChildren(wd), children);
        }
        EXPECT_EQ(listed, expected);
    }
};

} // namespace

TEST(WatchTable, PathsAndLookupsOfATree)
{
    Model m;
    m.insert(1, -1, "/home/me");
    m.insert(2, 1, "Music");
    m.insert(3, 2, "Rock");
    m.insert(4, 1, "Photos");
    m.insert(5, -1, "/");
    m.insert(6, 5, "srv");
    m.check();
    EXPECT_EQ(m.table.path(3), "/home/me/Music/Rock");
    EXPECT_EQ(m.table.path(6), "/srv") << "no doubled slash below the file system's root";
    EXPECT_EQ(m.table.find(1, "Rock"), -1) << "a name is found in its own parent only";
    EXPECT_EQ(m.table.find(2, "Roc"), -1);
    EXPECT_EQ(m.table.find(-1, "/home"), -1);
    EXPECT_FALSE(m.table.contains(7));

    m.remove(2);
    m.check();
    EXPECT_TRUE(m.table.path(3).isEmpty()) << "a folder below a dropped watch has no path";
    EXPECT_FALSE(m.table.hasChildren(2));
    m.remove(2);   // twice: nothing
    m.insert(7, 1, "Music");   // the same folder made again gets a new watch
    m.check();
}

TEST(WatchTable, RemovalsPackingAndDescriptorsGoingRound)
{
    struct Case {
        const char* name;
        int firstWd;
        int removeEvery;    // of the watches added, every n-th is dropped again
        bool wrapAfter;     // descriptors go round to small numbers half-way
        bool squeeze;
    };
    const Case cases[] = {
        {"appends only", 1, 0, false, false},
        {"a few removed", 1, 7, false, false},
        {"most removed, packed", 1, 1, false, false},
        {"squeezed after the walk", 1, 3, false, true},
        {"descriptors went round", 5000, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        std::mt19937 random(7);
        std::vector<int> added;
        int wd = c.firstWd;
        for (int i = 0; i < 600; ++i) {
            if (c.wrapAfter && i == 300)
                wd = 1;
            // As the stream does, a folder is only ever added below a watched one.
            int parent = -1;
            if (!m.watches.empty() && random() % 10 != 0)
                parent = std::next(m.watches.begin(), std::ptrdiff_t(random() % m.watches.size()))->first;
            // Names repeat under different parents, and some are long.
            const QByteArray name = parent < 0 ? "/top" + QByteArray::number(i)
                                               : QByteArray("n") + QByteArray::number(i % 37) + QByteArray(int(random() % 40), 'x');
            if (m.table.find(parent, name) >= 0)
                continue;
            m.insert(wd, parent, name);
            added.push_back(wd);
            if (c.removeEvery > 0 && i % 5 == 4) {
                for (std::size_t k = 0; k < added.size(); k += std::size_t(c.removeEvery))
                    m.remove(added[k]);
            }
            ++wd;
        }
        if (c.squeeze)
            m.table.squeeze();
        m.check();
        // A descriptor the kernel hands out again after its watch (a folder without watched ones
        // below it) was dropped.
        int reused = -1;
        for (const auto& [at, watch] : m.watches) {
            if (!m.table.hasChildren(at))
                reused = at;
        }
        if (reused >= 0) {
            m.remove(reused);
            m.insert(reused, -1, "/again");
            m.check();
        }
    }
}
