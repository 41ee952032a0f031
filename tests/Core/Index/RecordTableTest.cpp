#include "Core/Index/IndexRecords.h"

#include <gtest/gtest.h>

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
    for (const QString& key : absent) {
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
