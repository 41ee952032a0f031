/*
 * Exercises the helpers that guard saved data: background writers that run their jobs in order,
 * epochs that cancel outdated writes, the setting aside of unreadable files and lists, and the
 * one-time move of folders and defaults from former identifiers. The tests work on real files in
 * temporary folders and read them back afterwards. Where timing matters, a gate blocks a writer's
 * queue so that the order of events is fixed and does not depend on the scheduler.
 */
#include "Core/Settings/LegacyMigration.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Settings/UnreadableStore.h"
#include "Platform/Defaults.h"
#include "Platform/FileSetAside.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace qm;

namespace {

// Both paths are cleaned first, so "." and ".." parts cannot mislead the prefix test. The added
// slash keeps a sibling out: "/tmp/ab" is not inside "/tmp/a". A folder does not count as inside
// itself.
bool inside(const QString& path, const QString& folder)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// Holds a writer's queue until released, so that later items are all queued before any runs.
class Gate {
public:
    // The condition is tested before sleeping and after each wake-up, so a call made after open()
    // returns at once and a spurious wake-up does not let the job through.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }
    // Setting the flag under the mutex means a waiter cannot check it, miss the change and then
    // sleep through the notification. The gate never closes again.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// A fixed moment makes the generated file names predictable: its seconds appear in them as
// 1700000000.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

} // namespace

TEST(RuntimeEnvironment, TestRunsLiveInTheirOwnSandbox)
{
    const QString sandbox = qmtest::sandboxRoot();
    ASSERT_FALSE(sandbox.isEmpty());
    EXPECT_EQ(RuntimeEnvironment::supportDirectory(), Paths::supportFolder());
    EXPECT_TRUE(QFileInfo(RuntimeEnvironment::supportDirectory()).isDir());
    EXPECT_TRUE(inside(RuntimeEnvironment::supportDirectory(), sandbox));
    EXPECT_EQ(RuntimeEnvironment::identifierPrefix(), "app.quillmoor");
}

TEST(SerialWriter, RunsInOrderOffTheCallerAndDrainsAll)
{
    SerialWriter first(QStringLiteral("test-a"));
    SerialWriter second(QStringLiteral("test-b"));
    EXPECT_EQ(first.queueLabel(), "app.quillmoor.write.test-a");

    std::mutex mutex;
    std::vector<QString> seen;
    std::atomic<bool> onCaller{false};
    const auto caller = std::this_thread::get_id();
    // Builds a job that notes its label when it runs. The label is copied because the job runs
    // after this call has returned; the mutex, the list and the flag are captured by reference, so
    // they must outlive the jobs.
    const auto record = [&](const QString& what) {
        return [&, what] {
            if (std::this_thread::get_id() == caller)
                onCaller = true;
            std::lock_guard lock(mutex);
            seen.push_back(what);
        };
    };
    // The first writer is held until the drain has begun, so the drain has work left to wait for.
    Gate gate;
    first.run([&] { gate.wait(); });
    first.run(record("a1"));
    first.run(record("a2"));
    first.run(record("a3"));
    second.run(record("b1"));
    {
        // A writer that is gone before the drain is skipped, not waited on.
        SerialWriter shortLived(QStringLiteral("test-c"));
        // This job is still expected among the results, so destroying its writer must not lose
        // work that was already queued.
        shortLived.run(record("c1"));
    }
    std::atomic<bool> draining{false};
    std::size_t seenWhenDrained = 0;
    // The drain needs its own thread: it waits for the first writer, which the gate is holding.
    // Called from the test's thread, it would block the only code that opens the gate.
    std::thread drainer([&] {
        draining = true;
        SerialWriter::drainAll();
        std::lock_guard lock(mutex);
        // The count is taken as soon as the drain returns. A job still unfinished at that point
        // would make it smaller than 5, even if the job completed before the later checks.
        seenWhenDrained = seen.size();
    });
    while (!draining)
        std::this_thread::yield();
    gate.open();
    drainer.join();
    // Three jobs from the first writer plus b1 and c1; the job that waits at the gate records
    // nothing.
    EXPECT_EQ(seenWhenDrained, 5u);

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 5u);
    // Order is promised only within one writer. Jobs of different writers may interleave, so the a
    // entries are picked out before their sequence is compared.
    std::vector<QString> fromFirst;
    for (const QString& s : seen)
        if (s.startsWith('a'))
            fromFirst.push_back(s);
    EXPECT_EQ(fromFirst, (std::vector<QString>{"a1", "a2", "a3"}));
    EXPECT_FALSE(onCaller);
}

TEST(SerialWriter, WriteEpochDropsWritesQueuedBeforeAClear)
{
    const QString file = qmtest::makeTempDir("epoch") + "/store.bin";
    SerialWriter writer(QStringLiteral("test-epoch"));
    WriteEpoch epoch;
    // A fresh epoch counts from 0, so four advances bring it to 4.
    for (int i = 0; i < 4; ++i)
        epoch.advance();
    ASSERT_EQ(epoch.current(), 4);

    std::atomic<int> written{0};
    const auto queueWrite = [&](const QByteArray& bytes) {
        // The epoch is read when the write is queued and copied into the job, which compares it
        // with the epoch at the time it runs. Reading it only inside the job would give the same
        // value twice and never cancel anything.
        const qint64 mine = epoch.current();
        writer.run([&, mine, bytes] {
            if (epoch.current() != mine)
                return;
            QFile out(file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                out.write(bytes);
                ++written;
            }
        });
    };

    // Everything below is queued while the writer is held. The first write carries epoch 4, then
    // the epoch becomes 5, then come the removal and a second write carrying 5. Once the gate
    // opens, the first write sees 5 instead of 4 and returns, the file is removed, and the second
    // write goes through. Without the gate the first write could run before the advance, and two
    // writes would be counted.
    Gate gate;
    writer.run([&] { gate.wait(); });
    queueWrite("first");
    epoch.advance();
    writer.run([&] { QFile::remove(file); });
    queueWrite("second");
    gate.open();
    writer.drain();

    EXPECT_EQ(epoch.current(), 5);
    EXPECT_EQ(written.load(), 1);
    EXPECT_EQ(qmtest::readFile(file), "second");
}

TEST(UnreadableStore, SetAsideNamesTheFileAfterTheMoment)
{
    // The marker and the seconds go in front of the last extension, so a.b.json keeps "a.b"
    // together, and a name without an extension gets them at its end. If that name is taken, a
    // counter starting at 1 follows the seconds and the earlier file stays untouched.
    struct Case {
        const char* name;
        bool occupyFirst;
        const char* expected;
    } cases[] = {
        {"collections.json", false, "collections.unreadable-1700000000.json"},
        {"collections.json", true, "collections.unreadable-1700000000-1.json"},
        {"data", false, "data.unreadable-1700000000"},
        {"a.b.json", false, "a.b.unreadable-1700000000.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString folder = qmtest::makeTempDir("aside");
        const QString path = folder + "/" + c.name;
        ASSERT_TRUE(qmtest::writeFile(path, "damaged"));
        if (c.occupyFirst) {
            ASSERT_TRUE(qmtest::writeFile(folder + "/collections.unreadable-1700000000.json", "earlier"));
        }
        const auto moved = UnreadableStore::setAside(path, kNow);
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(*moved, folder + "/" + c.expected);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(qmtest::readFile(*moved), "damaged");
        EXPECT_TRUE(UnreadableStore::mayOverwrite(path));
        if (c.occupyFirst) {
            EXPECT_EQ(qmtest::readFile(folder + "/collections.unreadable-1700000000.json"), "earlier");
        }
    }
}

TEST(UnreadableStore, AFileThatCannotBeSetAsideIsProtected)
{
    const QString folder = qmtest::makeTempDir("full");
    const QString path = folder + "/shelf.plist";
    ASSERT_TRUE(qmtest::writeFile(path, "damaged"));
    // Takes each name that setAside() may try for this second, from attempt 0 up to the limit, so
    // that it has to give up.
    for (int n = 0; n < FileSetAside::maxAttempts; ++n)
        ASSERT_TRUE(qmtest::writeFile(folder + "/" + FileSetAside::candidateName("shelf.plist", 1'700'000'000, n),
                                      "taken"));

    EXPECT_FALSE(UnreadableStore::setAside(path, kNow).has_value());
    EXPECT_EQ(qmtest::readFile(path), "damaged");
    EXPECT_FALSE(UnreadableStore::mayOverwrite(path));
    // Another spelling of the same path is protected too, so the protection does not depend on the
    // exact text passed in.
    EXPECT_FALSE(UnreadableStore::mayOverwrite(folder + "/./shelf.plist"));

    // A later moment has free names: the file goes aside and may be written again.
    const auto later = UnreadableStore::setAside(path, kNow.addSecs(1));
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(UnreadableStore::mayOverwrite(path));

    // Nothing to set aside: nothing moved, nothing protected.
    EXPECT_FALSE(UnreadableStore::setAside(folder + "/missing.plist", kNow).has_value());
    EXPECT_TRUE(UnreadableStore::mayOverwrite(folder + "/missing.plist"));
}

TEST(UnreadableStore, UndecodableListsAreKeptOnceUnderTheirOwnKey)
{
    Defaults store(qmtest::makeTempDir("lists") + "/defaults.plist");
    // Decodes one element and returns nothing for a value that is not a string. That is what makes
    // [1] unreadable although it is valid JSON.
    const std::function<std::optional<QString>(const QJsonValue&)> text = [](const QJsonValue& v) {
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const QString key = "QVR.copyQueue";
    const QString copy = "QVR.copyQueue.unreadable";

    // An invalid QVariant stands for an absent key: in stored nothing is saved beforehand, in
    // copied no copy is expected. Damaged JSON, a wrong element type, an object in place of an
    // array and a value that is not bytes all give an empty list and a copy of the original value.
    struct Case {
        QVariant stored;
        QStringList expected;
        QVariant copied;
    } cases[] = {
        {QVariant(), {}, QVariant()},
        {QByteArray(R"(["a","b"])"), {"a", "b"}, QVariant()},
        {QByteArray("[\"a\", "), {}, QByteArray("[\"a\", ")},
        {QByteArray("[1]"), {}, QByteArray("[1]")},
        {QByteArray(R"({"a":1})"), {}, QByteArray(R"({"a":1})")},
        {QString("not data"), {}, QString("not data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // An existing copy is never replaced, so one left by the previous case would hide the copy
        // this case should make.
        store.remove(copy);
        if (c.stored.isValid())
            store.setValue(key, c.stored);
        else
            store.remove(key);
        EXPECT_EQ(UnreadableStore::list<QString>(key, store, text), c.expected);
        EXPECT_EQ(store.value(copy), c.copied);
        EXPECT_EQ(store.value(key), c.stored) << "the list's own key is the store's to overwrite";
    }

    // A second bad start keeps the first copy.
    store.remove(copy);
    store.setValue(key, QByteArray("first bad"));
    UnreadableStore::list<QString>(key, store, text);
    store.setValue(key, QByteArray("second bad"));
    UnreadableStore::list<QString>(key, store, text);
    EXPECT_EQ(store.value(copy), QVariant(QByteArray("first bad")));
}

// Gives each test its own temporary tree with a data folder, a config folder and an empty current
// store, so that markers set by one test cannot affect another.
class LegacyMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = qmtest::makeTempDir("legacy");
        dataHome = root + "/data";
        configHome = root + "/config";
        QDir().mkpath(dataHome);
        QDir().mkpath(configHome);
        store = std::make_unique<Defaults>(root + "/current.plist");
    }

    // Writes a property list to the place where the migration itself looks for that identifier,
    // creating the parent folder first. A second call for the same identifier replaces the earlier
    // values. A failed assertion here ends only this helper, not the calling test.
    void writeDomain(const QString& identifier, const QVariantMap& values)
    {
        const QString file = LegacyMigration::domainFile(identifier, configHome);
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(OwnFileWriter::writeFile(file, PropertyList::encode(values)));
    }

    QString former() const { return LegacyMigration::oldBundleIDs().at(0); }
    QString earlier() const { return LegacyMigration::oldBundleIDs().at(1); }

    QString root, dataHome, configHome;
    std::unique_ptr<Defaults> store;
};

TEST_F(LegacyMigrationTest, SupportFolderMovesOnlyIntoAnEmptyPlace)
{
    // The folder moves only if the former one exists and the current one does not. With both
    // present each keeps its own content, and with neither there is nothing to do.
    struct Case {
        bool formerExists, currentExists;
        bool expectMoved;
    } cases[] = {{true, false, true}, {true, true, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formerExists << c.currentExists);
        const QString home = qmtest::makeTempDir("data");
        const QString formerFolder = home + "/Pelloranthix";
        const QString current = home + "/Quillmoor";
        if (c.formerExists) {
            ASSERT_TRUE(qmtest::writeFile(formerFolder + "/storage-index.plist", "old"));
        }
        if (c.currentExists) {
            ASSERT_TRUE(qmtest::writeFile(current + "/storage-index.plist", "new"));
        }
        LegacyMigration::migrateApplicationSupport(home);
        // The former folder may remain only where it existed and was not moved, so a copy that
        // left the original behind would fail here.
        EXPECT_EQ(QFileInfo::exists(formerFolder), c.formerExists && !c.expectMoved);
        if (c.expectMoved) {
            EXPECT_EQ(qmtest::readFile(current + "/storage-index.plist"), "old");
        } else if (c.currentExists) {
            EXPECT_EQ(qmtest::readFile(current + "/storage-index.plist"), "new");
        }
    }
}

TEST_F(LegacyMigrationTest, DefaultsAreCopiedOncePerDomainAndNeverOverwrite)
{
    writeDomain(former(), {{"QVR.settings.accent", "green"},
                           {"QVR.shared", "from former"},
                           {"QVR.kept", "from former"},
                           {"Other.key", "ignored"}});
    writeDomain(earlier(), {{"QVR.shared", "from earlier"}});
    store->setValue("QVR.kept", QString("mine"));

    // A key already in the current store wins over both old domains, and for a key that both old
    // domains hold, the one at index 1 wins over index 0. Keys without the QVR prefix are left
    // behind. Each domain gets its own marker: a plain one for index 0, one with the identifier
    // appended for index 1.
    LegacyMigration::migrateDefaults(*store, configHome);
    EXPECT_EQ(store->stringValue("QVR.settings.accent"), QStringLiteral("green"));
    EXPECT_EQ(store->stringValue("QVR.shared"), QStringLiteral("from earlier"));
    EXPECT_EQ(store->stringValue("QVR.kept"), QStringLiteral("mine"));
    EXPECT_FALSE(store->contains("Other.key"));
    EXPECT_EQ(store->boolValue("QVR.migratedFromPelloranthix"), true);
    EXPECT_EQ(store->boolValue("QVR.migratedFromPelloranthix." + earlier()), true);

    // Marked domains are not read again.
    writeDomain(former(), {{"QVR.late", "too late"}});
    LegacyMigration::migrateDefaults(*store, configHome);
    EXPECT_FALSE(store->contains("QVR.late"));
}

TEST_F(LegacyMigrationTest, AbsentOrUnreadableDomainsOnlySetTheirMarkers)
{
    // The domain at index 0 has a file that cannot be parsed and the one at index 1 has no file at
    // all, so one run covers both situations.
    const QString damaged = LegacyMigration::domainFile(former(), configHome);
    ASSERT_TRUE(qmtest::writeFile(damaged, "not a property list"));
    LegacyMigration::migrateDefaults(*store, configHome);
    QStringList keys = store->keys();
    // Sorted so that the check does not depend on the order in which the store returns its keys.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"QVR.migratedFromPelloranthix", "QVR.migratedFromPelloranthix." + earlier()}));
    // The former file is only read, never moved or rewritten.
    EXPECT_EQ(qmtest::readFile(damaged), "not a property list");
}

// The run takes its folders and store from the caller: it moves and copies there and nowhere else.
TEST_F(LegacyMigrationTest, RunActsOnTheFoldersItIsGiven)
{
    ASSERT_TRUE(qmtest::writeFile(dataHome + "/Pelloranthix/marker", "old"));
    writeDomain(former(), {{"QVR.settings.x", 1}});
    LegacyMigration::run(dataHome, configHome, *store);
    EXPECT_EQ(qmtest::readFile(dataHome + "/Quillmoor/marker"), "old");
    EXPECT_EQ(store->boolValue("QVR.migratedFromPelloranthix"), true);
    EXPECT_FALSE(QFileInfo::exists(Paths::supportFolder() + "/marker"));
}
