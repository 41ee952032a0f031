// The file lists built off the main thread: the main thread goes on while a list is built, a cached
// list comes at once, a list that comes back after a newer request is dropped, and a cancelled or
// destroyed loader receives nothing.
#include "Core/FileLists/FileListLoader.h"
#include "Core/FileLists/ReclaimLists.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <future>

using namespace qm;
using namespace std::chrono_literals;

namespace {

FilteredFileList fileListLoaderList(const QString& id, int items)
{
    FilteredFileList list;
    list.id = id;
    for (int i = 0; i < items; ++i)
        list.items.append(FilteredFile{QStringLiteral("/home/u/%1/%2").arg(id).arg(i), 10 - i});
    return list;
}

class FileListLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pool.setMaxThreadCount(2);
        QObject::connect(&loader, &FileListLoader::loaded, [this](const FilteredFileList& list) { delivered.append(list); });
    }
    void TearDown() override
    {
        release.set_value();   // a build still waiting ends (its result goes nowhere)
        pool.waitForDone();
    }
    // A build that waits until the test lets it go; counts its starts.
    FileListLoader::Make held(const QString& id)
    {
        return [this, id](const CancelToken&) {
            ++started;
            gate.wait();
            return fileListLoaderList(id, 3);
        };
    }

    ReclaimLists lists;
    QThreadPool pool;
    FileListLoader loader{lists, &pool};
    QList<FilteredFileList> delivered;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> started{0};
};

} // namespace

TEST_F(FileListLoaderTest, BuildsOnThePoolAndDropsAStaleList)
{
    // The main thread is not held while the first list waits on its worker.
    loader.load(QStringLiteral("a|vol|1"), held(QStringLiteral("a")));
    EXPECT_TRUE(loader.isLoading());
    ASSERT_TRUE(qmtest::waitUntil([&] { return started == 1; }, 10s));
    EXPECT_TRUE(delivered.isEmpty());

    // A newer request is answered; the older list, let go afterwards, is dropped.
    loader.load(QStringLiteral("b|vol|1"), [](const CancelToken&) { return fileListLoaderList(QStringLiteral("b"), 2); });
    ASSERT_TRUE(qmtest::waitUntil([&] { return !delivered.isEmpty(); }, 10s));
    EXPECT_EQ(delivered.last().id, QStringLiteral("b"));
    EXPECT_FALSE(loader.isLoading());
    release.set_value();
    release = {};
    pool.waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_FALSE(lists.find(QStringLiteral("a|vol|1")));   // the stale list is not cached either

    // The list just built is in the cache: asked again, it comes at once, without a build and
    // without the paths that left the disk meanwhile.
    lists.hide({QStringLiteral("/home/u/b/0")});
    lists.store(QStringLiteral("b|vol|1"), fileListLoaderList(QStringLiteral("b"), 2));
    loader.load(QStringLiteral("b|vol|1"), [](const CancelToken&) -> FilteredFileList { ADD_FAILURE() << "built again"; return {}; });
    ASSERT_EQ(delivered.size(), 2);
    ASSERT_EQ(delivered.last().items.size(), 1);
    EXPECT_EQ(delivered.last().items.first().path, QStringLiteral("/home/u/b/1"));
}

TEST_F(FileListLoaderTest, ACancelledOrDestroyedLoaderReceivesNothing)
{
    loader.load(QStringLiteral("a|vol|1"), held(QStringLiteral("a")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return started == 1; }, 10s));
    loader.cancel();
    EXPECT_FALSE(loader.isLoading());

    auto other = std::make_unique<FileListLoader>(lists, &pool);
    bool reached = false;
    QObject::connect(other.get(), &FileListLoader::loaded, [&](const FilteredFileList&) { reached = true; });
    other->load(QStringLiteral("c|vol|1"), held(QStringLiteral("c")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return started == 2; }, 10s));
    other.reset();

    release.set_value();
    release = {};
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_FALSE(reached);
    EXPECT_EQ(lists.cachedLists(), 0);
}
