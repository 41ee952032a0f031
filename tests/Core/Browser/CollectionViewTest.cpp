#include "BrowserFixtures.h"

#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace browsertest;

// The browser on the shared collection store (no collection calls of its own given).
TEST(CollectionViewTest, ListsTheMembersAndPrunesOnlyVanishedOnes)
{
    const QString dir = qmtest::makeTempDir("members");
    ASSERT_TRUE(qmtest::writeFile(dir + "/a.txt", "a"));
    ASSERT_TRUE(qmtest::writeFile(dir + "/b.txt", "b"));
    qm::CollectionStore& store = qm::CollectionStore::shared();
    const qm::FileCollection c = store.create("Listed");
    store.add({dir + "/a.txt", dir + "/gone.txt", dir + "/b.txt"}, c.id);

    TestSettings settings;
    auto browser = openBrowser(dir, settings);
    const QString id = qm::StoreFormat::uuidText(c.id);
    browser->showCollection(id);
    ASSERT_TRUE(qmtest::waitUntil([&] { return store.collection(c.id)->paths.size() == 2; }));
    EXPECT_EQ(names(browser->items()), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(store.collection(c.id)->paths, (QStringList{dir + "/a.txt", dir + "/b.txt"}));

    // A listing that lands after its collection stopped being shown is dropped; reloading with no
    // collection shown lists nothing.
    browser->loadCollection();
    browser->setActiveCollection(std::nullopt);
    browser->setItems({});
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the listing has landed
    EXPECT_TRUE(browser->items().isEmpty());
    browser->loadCollection();
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_TRUE(browser->items().isEmpty());
    store.drain();
}
