/*
 * Checks when the thumbnail cache forgets an entry: after a changed folder is reported, after a
 * notification that names paths, and after a change seen by the folder watcher. Each test stores
 * small pictures under keys made from the files' current state, disturbs the files or posts a
 * message, and asks the cache which keys it still holds.
 */
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;
using namespace qmtest;
using Key = ThumbnailCache::Key;

namespace {

// The key is taken from the file as it is now. After an edit the returned key still names the old
// entry, which is how a test can ask whether that entry was forgotten.
Key storeFor(ThumbnailCache& cache, const QString& path)
{
    const Key key = Key::make(ThumbnailCache::contentKey(path), 64);
    cache.store(Artwork{solidImage(4, 4, Qt::red), false, QSizeF(64, 64)}, key, path, 64, false);
    return key;
}

} // namespace

TEST(ThumbnailChanges, OnlyFilesWhoseContentTextChangedAreForgotten)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const QString dir = makeTempDir();
    const QString same = dir + "/same.png", edited = dir + "/edited.png", deleted = dir + "/deleted.png";
    for (const QString& p : {same, edited, deleted})
        ASSERT_TRUE(writeFile(p, "1234"));
    const Key sameKey = storeFor(cache, same), editedKey = storeFor(cache, edited), deletedKey = storeFor(cache, deleted);

    cache.changed({dir + "/"}); // nothing changed yet: the folder's files keep their thumbnails
    // The check runs in the background, so counting at once would find three entries whether or
    // not it works.
    ASSERT_TRUE(drainGlobalPool());
    EXPECT_EQ(cache.entryCount(), 3);

    // Also changes the length, from 4 bytes to 6, so the edit does not rest on a timestamp alone.
    ASSERT_TRUE(writeFile(edited, "123456"));
    ASSERT_TRUE(QFile::remove(deleted));
    // The folder is spelled differently from the stored paths here and above, so the cache has to
    // normalise it before it can match.
    cache.changed({dir + "/./"});
    ASSERT_TRUE(waitUntil([&] { return cache.entryCount() == 1; }));
    EXPECT_TRUE(cache.holds(sameKey));
    EXPECT_FALSE(cache.holds(editedKey));
    EXPECT_FALSE(cache.holds(deletedKey));
}

TEST(ThumbnailChanges, FileOperationNotificationsAndTheWatchedFolder)
{
    CacheRig rig;
    // Drops the rig's own cache, leaving the one built below, with observing and watching switched
    // on, as the one under test.
    rig.cache.reset();
    ThumbnailEnvironment env = rig.environment();
    env.observeFileOperations = true;
    env.watchFolders = true;
    ThumbnailCache cache(env);
    const QString dir = makeTempDir();
    const QString a = dir + "/a.png", b = dir + "/b.png";
    ASSERT_TRUE(writeFile(a, "a"));
    ASSERT_TRUE(writeFile(b, "b"));
    const Key aKey = storeFor(cache, a), bKey = storeFor(cache, b);

    const QString name = RuntimeEnvironment::applicationIdentifier() + ".fileOperationsChangedPaths";
    // a is forgotten though its content is unchanged, because it is named itself. b is covered
    // only through its folder and has not changed, so it stays.
    NotificationCenter::shared().post(name, {{"paths", QStringList{a, dir}}});
    EXPECT_FALSE(cache.holds(aKey));
    EXPECT_TRUE(cache.holds(bKey));
    NotificationCenter::shared().post(name, {{"paths", 42}}); // not a list: forgets nothing
    EXPECT_TRUE(cache.holds(bKey));

    cache.enterScope(dir);
    EXPECT_EQ(cache.watchedPath(), dir);
    // Entering the same folder again must keep the watch in place.
    cache.enterScope(dir);
    EXPECT_EQ(cache.watchedPath(), dir);
    // A change inside the shown folder reaches the cache through the watcher (whose watch is added on
    // its own thread: the file grows until the change is seen).
    QByteArray grown = "b";
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each round writes a longer text, so every write is a fresh change, and the short
            // spin lets the watcher's events be handled.
            grown += "+";
            writeFile(b, grown);
            spin(std::chrono::milliseconds(50));
            return !cache.holds(bKey);
        },
        std::chrono::seconds(20)));
    // Leaving the scope ends the watch, so no path is reported any more.
    cache.enterScope(std::nullopt);
    EXPECT_FALSE(cache.watchedPath());
}
