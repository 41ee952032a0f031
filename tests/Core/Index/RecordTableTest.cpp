#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexRecords.h"
#include "Platform/PropertyList.h"

#include "KeyChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace qm;

namespace {

using Model = std::map<QString, qint64>;

// A record told apart by one figure.
DirectoryAggregate recordOf(qint64 mark)
{
    DirectoryAggregate r;
    r.emptyFiles = mark;
    r.subfolders = {QString::number(mark)};
    return r;
}

// The table's records as a sorted map of their marks: what a caller may rely on, whatever the order.
Model contentsOf(const DirectoryRecords& table)
{
    Model out;
    qsizetype visited = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it, ++visited) {
        EXPECT_EQ(it->subfolders, QStringList{QString::number(it->emptyFiles)}) << qPrintable(it.key());
        EXPECT_TRUE(out.emplace(it.key(), it.value().emptyFiles).second) << "twice: " << qPrintable(it.key());
    }
    EXPECT_EQ(visited, table.size());
    return out;
}

// Every key of the model found with its record, and keys the model lacks not found.
void expectSame(const DirectoryRecords& table, const Model& model, const QStringList& absent = {})
{
    EXPECT_EQ(contentsOf(table), model);
    for (const auto& [key, mark] : model) {
        const auto it = table.constFind(key);
        ASSERT_NE(it, table.cend()) << qPrintable(key);
        EXPECT_EQ(it.key(), key);
        EXPECT_EQ(it->emptyFiles, mark);
        EXPECT_TRUE(table.contains(key));
        EXPECT_EQ(table.value(key).emptyFiles, mark);
    }
    // A record's position is the place iteration meets it at.
    qsizetype place = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it, ++place)
        EXPECT_EQ(table.positionOf(it.key()), place) << qPrintable(it.key());
    for (const QString& key : absent) {
        EXPECT_EQ(table.positionOf(key), -1) << qPrintable(key);
        EXPECT_FALSE(table.contains(key)) << qPrintable(key);
        EXPECT_EQ(table.constFind(key), table.cend());
        EXPECT_EQ(table.value(key, recordOf(-1)).emptyFiles, -1);
    }
}

QString withLoneSurrogate(const QString& path)
{
    QString out = path;
    out.append(QChar(char16_t(0xd800)));   // a high surrogate with no low one: not valid UTF-16
    return out;
}

} // namespace

// Paths of every kind a folder may have, looked up, replaced and removed one after another; the
// table agrees with a plain map of the same operations at every step.
TEST(RecordTable, FindsReplacesAndRemovesPathsOfEveryKind)
{
    const QStringList paths{
        QStringLiteral("/"),
        QStringLiteral("/home/ana"),
        QStringLiteral("/home/ana/Música"),                 // Latin-1
        QStringLiteral("/home/ana/写真/旅行"),                 // beyond Latin-1
        QStringLiteral("/home/ana/\U0001F600 emoji"),        // a surrogate pair
        withLoneSurrogate(QStringLiteral("/home/ana/odd")),   // invalid UTF-16
        withLoneSurrogate(QStringLiteral("/home/ana/odd")) + QStringLiteral("/below"),
        QStringLiteral("/home/ana/a b"),
        QString(),                                           // the empty key is a key too
    };
    DirectoryRecords table;
    Model model;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        table.insert(paths[i], recordOf(i));
        model[paths[i]] = i;
    }
    expectSame(table, model, {QStringLiteral("/home"), QStringLiteral("/home/ana/Musica"),
                              QStringLiteral("/home/ana/odd")});

    struct Step {
        const char* what;
        QString key;
        enum { insert, emplace, index, remove, take } op;
        qint64 mark;
        bool changesSize;
    };
    const std::vector<Step> steps{
        {"insert over a record replaces it", paths[2], Step::insert, 20, false},
        {"emplace over a record replaces it", paths[3], Step::emplace, 30, false},
        {"operator[] makes a new record", QStringLiteral("/home/ana/new"), Step::index, 40, true},
        {"operator[] finds a record", paths[4], Step::index, 41, false},
        {"remove a record", paths[5], Step::remove, 0, true},
        {"remove an absent key", QStringLiteral("/nowhere"), Step::remove, 0, false},
        {"take a record", paths[0], Step::take, 0, true},
        {"remove the last record in order", QStringLiteral("/home/ana/new"), Step::remove, 0, true},
        {"insert again after removing", paths[5], Step::insert, 50, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const qsizetype before = table.size();
        switch (step.op) {
        case Step::insert:
            table.insert(step.key, recordOf(step.mark));
            model[step.key] = step.mark;
            break;
        case Step::emplace:
            table.emplace(QString(step.key), recordOf(step.mark));
            model[step.key] = step.mark;
            break;
        case Step::index: {
            DirectoryAggregate& r = table[step.key];
            r = recordOf(step.mark);
            model[step.key] = step.mark;
            break;
        }
        case Step::remove:
            EXPECT_EQ(table.remove(step.key), model.erase(step.key) == 1);
            break;
        case Step::take:
            EXPECT_EQ(table.take(step.key).emptyFiles, model[step.key]);
            model.erase(step.key);
            break;
        }
        EXPECT_EQ(table.size() != before, step.changesSize);
        expectSame(table, model);
    }
}

// Thousands of records put in past several doublings of the index and several blocks, removed and
// put back at random, erased while iterating, copied: the table agrees with a plain map throughout,
// and a copy changed leaves the table it came from as it was.
TEST(RecordTable, StaysRightThroughGrowthRemovalsAndCopies)
{
    std::mt19937 random(7);
    DirectoryRecords table;
    Model model;
    auto keyOf = [](int n) { return QStringLiteral("/r/%1/d%2").arg(n % 37).arg(n); };
    for (int n = 0; n < 6000; ++n) {
        table.emplace(keyOf(n), recordOf(n));
        model[keyOf(n)] = n;
        if (n % 7 == 3) {
            const int gone = int(random() % unsigned(n + 1));
            EXPECT_EQ(table.remove(keyOf(gone)), model.erase(keyOf(gone)) == 1);
        }
    }
    expectSame(table, model, {keyOf(6000), keyOf(-1)});
    EXPECT_GE(table.capacity(), table.size());

    const DirectoryRecords copy = table;
    const Model copied = model;
    DirectoryRecords changed = copy;
    changed[keyOf(1)] = recordOf(-5);
    changed.remove(keyOf(2));
    EXPECT_EQ(copy, table);
    EXPECT_NE(changed, table);
    EXPECT_EQ(changed.value(keyOf(1)).emptyFiles, -5);
    EXPECT_FALSE(changed.contains(keyOf(2)));

    // Erasing every other record while iterating visits each record once.
    qsizetype visited = 0;
    for (auto it = table.begin(); it != table.end(); ++visited) {
        if (it->emptyFiles % 2 == 0) {
            model.erase(it.key());
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(visited, qsizetype(contentsOf(copy).size()));
    expectSame(table, model, {keyOf(0), keyOf(2)});
    table.squeeze();
    expectSame(table, model);
    expectSame(copy, copied);
}

// A folder renamed with its subtree, as the index re-keys records: each record below the old path is
// taken out and put back under the new one, in the same pass; nothing else moves.
TEST(RecordTable, RenamesASubtreeInOnePass)
{
    struct Case {
        const char* what;
        QString from;
        QString to;
    };
    const std::vector<Case> cases{
        {"to a sibling", QStringLiteral("/h/src"), QStringLiteral("/h/lib")},
        {"into a non-Latin-1 name", QStringLiteral("/h/src"), QStringLiteral("/h/источник")},
        {"to a name that sorts before", QStringLiteral("/h/src"), QStringLiteral("/h/a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectoryRecords table;
        Model expected;
        const QStringList below{QString(), QStringLiteral("/x"), QStringLiteral("/x/y"), QStringLiteral("/z")};
        int mark = 0;
        for (const QString& rest : below) {
            table.insert(c.from + rest, recordOf(mark));
            expected[c.to + rest] = mark++;
        }
        for (const QString& other : {QStringLiteral("/h"), QStringLiteral("/h/srcs"), QStringLiteral("/h/sr")}) {
            table.insert(other, recordOf(mark));
            expected[other] = mark++;
        }
        DirectoryRecords moved;
        for (auto it = table.begin(); it != table.end();) {
            if (it.key() == c.from || it.key().startsWith(c.from + u'/')) {
                moved.insert(c.to + it.key().mid(c.from.size()), std::move(it.value()));
                it = table.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = moved.begin(); it != moved.end(); ++it)
            table.insert(it.key(), std::move(it.value()));
        expectSame(table, expected, {c.from, c.from + QStringLiteral("/x")});
    }
}

namespace {

// A table built by steps: a key put in (its parent's record there or not yet), or taken out.
struct KeyStep {
    QString key;
    bool remove = false;
};

QStringList deepPath(int levels)
{
    QStringList out;
    QString path;
    for (int i = 0; i < levels; ++i)
        out.append(path += QStringLiteral("/level%1").arg(i));
    return out;
}

std::vector<KeyStep> putIn(const QStringList& keys)
{
    std::vector<KeyStep> out;
    for (const QString& key : keys)
        out.push_back({key});
    return out;
}

struct KeyCase {
    const char* what;
    std::vector<KeyStep> steps;
};

// Keys kept as names below their parents' keys: each case gives back exactly the keys put in, finds
// each by its path and nothing else, and orders them as their texts compare; the same once written
// to the index file and read back.
const std::vector<KeyCase>& keyCases()
{
    static const std::vector<KeyCase> cases{
        {"a deep path", putIn(QStringList{QStringLiteral("/")} + deepPath(60))},
        {"the root and several volumes' roots",
         putIn({QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/u"), QStringLiteral("/media/usb"),
                QStringLiteral("/media/usb/DCIM"), QStringLiteral("/mnt/a b/c")})},
        {"names beyond Latin-1",
         putIn({QStringLiteral("/home"), QStringLiteral("/home/写真"), QStringLiteral("/home/写真/旅行"),
                QStringLiteral("/home/Música"), QString::fromUtf16(u"/home/\U0001F600"),
                withLoneSurrogate(QStringLiteral("/home/odd")),
                withLoneSurrogate(QStringLiteral("/home/odd")) + QStringLiteral("/below")})},
        {"a removed parent with living children, put back",
         {{QStringLiteral("/p")}, {QStringLiteral("/p/c")}, {QStringLiteral("/p/c/d")}, {QStringLiteral("/p/c/d/e")},
          {QStringLiteral("/p/c"), true}, {QStringLiteral("/p"), true}, {QStringLiteral("/p/c")},
          {QStringLiteral("/p/c/a")}, {QStringLiteral("/p/c/d"), true}, {QStringLiteral("/p/c/d")}}},
        {"children before their parents",
         putIn({QStringLiteral("/a/b/c"), QStringLiteral("/a/b"), QStringLiteral("/a"), QStringLiteral("/a/b/d"),
                QStringLiteral("/a/x")})},
        {"siblings sorting around '/'",
         putIn({QStringLiteral("/s"), QStringLiteral("/s/a"), QStringLiteral("/s/a/x"), QStringLiteral("/s/a b"),
                QStringLiteral("/s/a-b"), QStringLiteral("/s/a.b"), QStringLiteral("/s/a.b/c"), QStringLiteral("/s/a0"),
                QStringLiteral("/s/A"), QStringLiteral("/s/ab"), QStringLiteral("/s/\uFFFD")})},
        {"keys that are not plain paths",
         putIn({QString(), QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a//b"), QStringLiteral("//b"),
                QStringLiteral("/a/"), QStringLiteral("/a"), QStringLiteral("/a//"), QStringLiteral("//")})},
    };
    return cases;
}

// The table a case's steps leave, and the keys it should hold.
std::pair<DirectoryRecords, Model> built(const KeyCase& c)
{
    DirectoryRecords table;
    Model model;
    qint64 mark = 0;
    for (const KeyStep& step : c.steps) {
        if (step.remove) {
            EXPECT_TRUE(table.remove(step.key)) << qPrintable(step.key);
            model.erase(step.key);
        } else {
            table.insert(step.key, recordOf(mark));
            model[step.key] = mark++;
        }
    }
    return {std::move(table), std::move(model)};
}

// The folders of `table` as the index file stores them: in the order their texts compare.
void expectStoredInKeyOrder(const DirectoryRecords& table)
{
    StorageSnapshot s;
    s.version = StorageSnapshot::currentVersion;
    s.directories = table;
    PropertyListReader reader;
    ASSERT_TRUE(reader.open(IndexFile::encode(s)));
    const PlistNode stored = reader.root().value(QLatin1StringView("directories"));
    QStringList expected = table.keys();
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(stored.count(), expected.size());
    for (qsizetype i = 0; i < stored.count(); ++i)
        EXPECT_EQ(stored.keyAt(i), expected[i]) << i;
}

} // namespace

TEST(RecordTable, KeysComeBackAsPutIn)
{
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.what);
        const auto [table, model] = built(c);
        expectSame(table, model, {QStringLiteral("/p/c/d/e/f"), QStringLiteral("/a/b/c/"), QStringLiteral("/s/a/")});
        expectStoredInKeyOrder(table);
        // A copy changed apart keeps the original's keys.
        DirectoryRecords copy = table;
        for (const auto& [key, mark] : model)
            copy.remove(key);
        EXPECT_TRUE(copy.isEmpty());
        expectSame(table, model);
    }
}

// Read back from the file, each key is the one written, and a name a parent lists is the end of its
// subfolder's key (one block of characters for both), whatever the keys' characters and order.
TEST(RecordTable, KeysComeBackAsPutInFromTheIndexFile)
{
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.what);
        auto [table, model] = built(c);
        // Each parent lists its children by name, as a walk leaves them.
        for (auto it = table.begin(); it != table.end(); ++it)
            it->subfolders.clear();
        for (const auto& [key, mark] : model) {
            const qsizetype slash = key.lastIndexOf(u'/');
            if (slash < 0 || slash == key.size() - 1)
                continue;
            const auto parent = table.find(slash == 0 ? QStringLiteral("/") : key.first(slash));
            if (parent != table.end())
                parent->subfolders.append(key.mid(slash + 1));
        }
        StorageSnapshot s;
        s.version = StorageSnapshot::currentVersion;
        s.directories = table;
        QString error;
        const auto read = IndexFile::decode(IndexFile::encode(s), &error);
        ASSERT_TRUE(read) << qPrintable(error);
        const DirectoryRecords& loaded = read->directories;
        ASSERT_EQ(loaded.size(), table.size());
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const auto there = loaded.constFind(it.key());
            ASSERT_NE(there, loaded.cend()) << qPrintable(it.key());
            EXPECT_EQ(there.key(), it.key());
            EXPECT_EQ(there->subfolders, it->subfolders);
        }
        qmtest::expectNamesAreTheEndsOfTheirKeys(loaded);
    }
}
