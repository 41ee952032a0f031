/*
 * Checks the thumbnail cache's memory tier: how keys are built from path, date and size, how
 * entries are charged and evicted, and how they are dropped by path or by folder scope. Entries
 * are stored directly, without rendering, and then looked up either by exact key or by path and
 * side. peek counts as a use and changes what is evicted later, whereas holds is used for the
 * checks themselves. Time moves only when a test advances the rig's clock.
 */
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Thumbnails/ThumbnailCache.h"
#include "Models/FileItem.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

using namespace qm;
using namespace qmtest;
using Key = ThumbnailCache::Key;

namespace {

// The point size equals the pixel size here, so the cost of an entry follows directly from w and
// h.
Artwork art(int w, int h) { return Artwork{solidImage(w, h, Qt::red), false, QSizeF(w, h)}; }

// One MiB of pixels: 512 × 512 × 4.
Artwork mebibyte() { return art(512, 512); }

} // namespace

// A content text is the path, the seconds since the start of 2001 and the size, joined by pipes.
// 86500 ms after that moment gives "86.5", whole seconds keep a ".0", and an invalid date counts
// as 0.0.
TEST(ThumbnailKeys, ContentAndPathTextsCutAtTheLastSeparators)
{
    const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* name;
        QString path;
        QDateTime modified;
        qint64 size;
        QString content;
    } cases[] = {
        {"plain", "/Users/me/cat.jpg", epoch2001.addMSecs(86500), 512, "/Users/me/cat.jpg|86.5|512"},
        {"before 2001", "/a", epoch2001.addSecs(-1), 0, "/a|-1.0|0"},
        {"at the epoch", "/a", epoch2001, 7, "/a|0.0|7"},
        {"tiny offset", "/a", epoch2001.addMSecs(0), 1, "/a|0.0|1"},
        {"pipes in the name", "/x|y|z.png", epoch2001.addSecs(10), 3, "/x|y|z.png|10.0|3"},
        {"hash in the name", "/a#1/b#2.png", epoch2001.addMSecs(1250), 9, "/a#1/b#2.png|1.25|9"},
        {"unreadable date", "/a", QDateTime(), 0, "/a|0.0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = ThumbnailCache::contentText(c.path, c.modified, c.size);
        EXPECT_EQ(text, c.content);
        // The path must come back unchanged even when it contains pipes, because forgetting a file
        // depends on matching exact paths.
        EXPECT_EQ(ThumbnailCache::pathOfContent(text), c.path);
    }

    // Only the last two pipes separate fields, so "p|q|r|s" yields "p|q". A text with fewer than
    // two pipes is returned whole.
    struct Cut {
        QString text;
        QString path;
    } cuts[] = {{"plain", "plain"}, {"a|b", "a|b"}, {"a|b|c", "a"}, {"|x|y", ""}, {"p|q|r|s", "p|q"}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ThumbnailCache::pathOfContent(c.text), c.path);
    }

    // The side is cut toward zero, not rounded: 128.7 becomes 128 and -3.9 becomes -3.
    EXPECT_EQ(ThumbnailCache::pathKey("/Users/me/cat.jpg", 128.7), "/Users/me/cat.jpg#128");
    EXPECT_EQ(ThumbnailCache::pathKey("/a#b", -3.9), "/a#b#-3");
    // These texts become part of keys, so the same moment has to give the same digits each time,
    // including where the notation switches to an exponent.
    EXPECT_EQ(ThumbnailCache::formatSeconds(1e-5), "1e-05");
    EXPECT_EQ(ThumbnailCache::formatSeconds(0.1), "0.1");
    EXPECT_EQ(ThumbnailCache::formatSeconds(9007199254740992.0), "9.007199254740992e+15");
    EXPECT_EQ(ThumbnailCache::formatSeconds(813456789.123), "813456789.123");
}

TEST(ThumbnailKeys, FileAndListedRecordGiveTheSameKey)
{
    const QString path = makeTempDir() + "/pic|#.png";
    ASSERT_TRUE(writeFile(path, QByteArray(777, 'x')));
    const auto item = FileItem::make(path);
    ASSERT_TRUE(item);
    // One key comes from a listed record and the other from the path alone. If they differed, a
    // preview stored through one route would be missed through the other. The side 64.9 is cut to
    // 64.
    EXPECT_EQ(Key::make(*item, 64.9), Key::make(ThumbnailCache::contentKey(path), 64));
    EXPECT_TRUE(ThumbnailCache::contentKey(path).endsWith("|777"));
    // A missing file still yields a well-formed text, with zero for both date and size.
    EXPECT_EQ(ThumbnailCache::contentKey(path + ".gone"), path + ".gone|0.0|0");
}

TEST(ThumbnailMemory, FirstStoreWinsAndCostsAreCounted)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const Key key{"/a.png|1.0|1", 32};
    // 10 × 10 pixels take 400 bytes, less than the minimum, so the minimum is charged.
    cache.store(art(10, 10), key, "/a.png", 32, false);
    EXPECT_EQ(cache.bytes(), ThumbnailCache::kMinimumCost);
    // The key is already held, so the larger picture is neither kept nor charged.
    cache.store(art(100, 100), key, "/a.png", 32, false);
    EXPECT_EQ(cache.bytes(), ThumbnailCache::kMinimumCost);
    EXPECT_EQ(cache.peek(key)->image.width(), 10);
    // The lookup by path cuts 32.4 to 32 and finds the entry; 33 is a different side and finds
    // nothing.
    EXPECT_EQ(cache.cachedPreview("/a.png", 32.4)->image.width(), 10);
    EXPECT_FALSE(cache.cachedPreview("/a.png", 33));
}

TEST(ThumbnailMemory, EvictsLeastRecentlyUsedDownToTheLowMark)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const auto keyOf = [](int i) { return Key{QString("/f%1|1.0|1").arg(i), 64}; };
    for (int i = 0; i < 96; ++i)
        cache.store(mebibyte(), keyOf(i), QString("/f%1").arg(i), 64, false);
    EXPECT_EQ(cache.bytes(), ThumbnailCache::kBudget); // exactly at the budget: nothing goes
    EXPECT_EQ(cache.entryCount(), 96);
    ASSERT_TRUE(cache.peek(keyOf(0))); // a hit makes the oldest the most recent

    // One small entry over the budget starts an eviction that goes on to the low mark instead of
    // stopping at the budget. The others are 1 MiB each, so ending less than 1 MiB below the mark
    // shows that it stopped as soon as it could.
    cache.store(art(1, 1), keyOf(96), "/f96", 64, false); // 96 MiB + 4096 bytes
    EXPECT_LE(cache.bytes(), ThumbnailCache::kLowMark);
    EXPECT_GT(cache.bytes(), ThumbnailCache::kLowMark - 1024 * 1024);
    EXPECT_TRUE(cache.holds(keyOf(96)));   // the entry just stored survives
    EXPECT_TRUE(cache.holds(keyOf(0)));    // hit recently
    EXPECT_FALSE(cache.holds(keyOf(1)));   // least recently stored
    EXPECT_FALSE(cache.cachedPreview("/f1", 64));
    EXPECT_TRUE(cache.holds(keyOf(95)));
}

TEST(ThumbnailMemory, CachedPreviewFollowsOnlyTheNewestKey)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    // Both keys belong to one path and side, and the lookup by path follows the one stored last.
    const Key older{"/a.png|1.0|1", 64}, newer{"/a.png|2.0|1", 64};
    cache.store(art(4, 4), older, "/a.png", 64, false);
    cache.store(mebibyte(), newer, "/a.png", 64, false);
    // Peeking at the older key in each round keeps it recent while the newer one ages and is
    // evicted. The lookup by path must then find nothing rather than fall back to the outdated
    // picture.
    for (int i = 0; i < 100; ++i) {
        cache.peek(older);
        cache.store(mebibyte(), Key{QString("/f%1|1.0|1").arg(i), 64}, QString("/f%1").arg(i), 64, false);
    }
    EXPECT_TRUE(cache.holds(older));
    EXPECT_FALSE(cache.holds(newer));
    EXPECT_FALSE(cache.cachedPreview("/a.png", 64));
}

TEST(ThumbnailMemory, ForgetRemovesOnlyTheExactPaths)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    // The paths that must survive are a longer name with the same beginning and a parent folder,
    // so matching by prefix would fail. The forgotten ones include names containing both key
    // separators.
    struct Held {
        QString path;
        bool forgotten;
    } held[] = {
        {"/a/b.png", true},
        {"/a/b.png.old", false},
        {"/x|y|z.png", true},
        {"/h#1/q#2.png", true},
        {"/a", false},
    };
    for (const Held& h : held)
        for (const int side : {32, 128})
            cache.store(art(8, 8), Key{h.path + "|5.0|10", side}, h.path, side, false);
    // The first two icons are keyed by path and the third by type. Only the first belongs to a
    // forgotten file; the third is shared by all png files.
    cache.icon("/a/b.png", 32, true);
    cache.icon("/a/b.png.old", 32, true);
    cache.icon("/a/b.png", 32, false);
    ASSERT_EQ(cache.iconCount(), 3);

    cache.forget({"/a/b.png", "/x|y|z.png", "/h#1/q#2.png"});
    for (const Held& h : held) {
        SCOPED_TRACE(h.path.toStdString());
        for (const int side : {32, 128}) {
            EXPECT_EQ(cache.holds(Key{h.path + "|5.0|10", side}), !h.forgotten);
            EXPECT_EQ(cache.cachedPreview(h.path, side).has_value(), !h.forgotten);
        }
    }
    // Two paths survive with two sides each, which makes four entries at the minimum cost.
    EXPECT_EQ(cache.bytes(), 4 * ThumbnailCache::kMinimumCost);
    EXPECT_FALSE(cache.cachedIcon("/a/b.png", 32, true));
    EXPECT_TRUE(cache.cachedIcon("/a/b.png.old", 32, true));
    EXPECT_TRUE(cache.cachedIcon("/other.png", 32, false)); // type:png#32 stays
}

TEST(ThumbnailMemory, ColdSweepKeepsTheLastTwoScopesAndRecentHits)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const Key first{"/1|1.0|1", 64}, firstHit{"/1b|1.0|1", 64}, second{"/2|1.0|1", 64}, third{"/3|1.0|1", 64};
    cache.enterScope(std::nullopt); // scope 1
    cache.store(art(8, 8), first, "/1", 64, false);
    cache.store(art(8, 8), firstHit, "/1b", 64, false);
    cache.enterScope(std::nullopt); // scope 2
    cache.store(art(8, 8), second, "/2", 64, false);
    rig.time->advance(30);
    // This hit comes 30 s in, so when scope 3 begins at 35 s the entry was last seen 5 s ago. The
    // second entry is as stale as the first but belongs to the previous scope.
    cache.peek(firstHit);
    rig.time->advance(5);
    cache.enterScope(std::nullopt); // scope 3: scope 1 is now old
    cache.store(art(8, 8), third, "/3", 64, false);
    EXPECT_FALSE(cache.holds(first));  // old scope, unseen for 35 s
    EXPECT_TRUE(cache.holds(firstHit)); // old scope, seen 5 s ago
    EXPECT_TRUE(cache.holds(second));
    EXPECT_TRUE(cache.holds(third));
    EXPECT_EQ(cache.bytes(), 3 * ThumbnailCache::kMinimumCost);

    // The last hit is now 35 s old and its scope is no longer one of the last two, so the sweep
    // takes it.
    rig.time->advance(30);
    cache.sweepCold();
    EXPECT_FALSE(cache.holds(firstHit));
    EXPECT_TRUE(cache.holds(second)); // scope 2 is the one before the current

    // Unlike the sweep, this spares only the current scope, so even the previous folder's entries
    // go.
    cache.purgeToCurrentFolder();
    EXPECT_FALSE(cache.holds(second));
    EXPECT_TRUE(cache.holds(third));
    EXPECT_FALSE(cache.cachedPreview("/2", 64));
}
