/*
 * Checks the way a preview request travels: from the memory tier to the disk store when persisting
 * is on, then to the renderer, with the result returned through a callback. The rig's renderer
 * records each request and waits for the test to answer it by index, and its clock moves only when
 * told to, so time limits and slot use can be checked step by step. Since work finishes elsewhere,
 * tests wait for a condition before checking it, and drain the global pool before asserting that
 * nothing more has happened. Warm-ups take the same path for a whole list of files.
 */
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingsChanges.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/WarmUp.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSemaphore>

#include <sys/stat.h>

#include <map>

using namespace qm;
using namespace qmtest;
using Key = ThumbnailCache::Key;

namespace {

// The flag is separate from the artwork because an answer without artwork is a valid result: it
// means the preview failed.
struct Ask {
    bool answered = false;
    std::optional<Artwork> artwork;
};

// The callback shares ownership of the record, so an answer that arrives after the test has let go
// of it still has somewhere to write.
std::shared_ptr<Ask> ask(ThumbnailCache& cache, const QString& path, const Key& key, double side)
{
    auto a = std::make_shared<Ask>();
    cache.preview(path, key, side, nullptr, [a](std::optional<Artwork> art) {
        a->answered = true;
        a->artwork = std::move(art);
    });
    return a;
}

// The date and size are made up, so the key does not depend on the file on disk and can be built
// for paths that do not exist.
Key keyFor(const QString& path, int side = 64) { return Key{path + "|1.0|100", side}; }

} // namespace

TEST(ThumbnailPipeline, ARendererThatNeverAnswersIsGivenUpAndRemembered)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const QString path = makeTempDir() + "/stuck.mp4";
    ASSERT_TRUE(writeFile(path, "x"));
    const Key key = keyFor(path);

    auto first = ask(cache, path, key, 64);
    // This request has the same key as one already under way, so it waits for that render instead
    // of starting another.
    auto joiner = ask(cache, path, key, 64);
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 1; }));
    EXPECT_EQ(rig.renderer->requests[0].pixels, 128); // 64 points at scale 2
    EXPECT_EQ(cache.activeRenders(), 1);

    rig.time->advance(7.9);
    // The pool is drained at 7.9 s so that an answer given too early would show up here; the limit
    // is reached at 8 s.
    ASSERT_TRUE(drainGlobalPool());
    EXPECT_FALSE(first->answered);
    rig.time->advance(0.1); // the time limit
    ASSERT_TRUE(waitUntil([&] { return first->answered && joiner->answered; }));
    EXPECT_FALSE(first->artwork);
    EXPECT_FALSE(joiner->artwork);
    // Giving up also cancels the renderer's request and frees its slot, so a stuck file does not
    // block others.
    EXPECT_TRUE(rig.renderer->requests[0].cancel->isCancelled());
    EXPECT_EQ(cache.activeRenders(), 0);

    // A late answer is dropped, not stored.
    rig.renderer->answer(0, solidImage(10, 10, Qt::blue));
    ASSERT_TRUE(drainGlobalPool());
    EXPECT_FALSE(cache.holds(key));

    // The same key answers none at once for the failure lifetime, without asking the renderer.
    rig.time->advance(299);
    auto again = ask(cache, path, key, 64);
    ASSERT_TRUE(waitUntil([&] { return again->answered; }));
    EXPECT_FALSE(again->artwork);
    EXPECT_EQ(rig.renderer->count(), 1u);

    // Now 300.5 s have passed since the failure, so it has expired and the renderer is asked a
    // second time.
    rig.time->advance(1.5);
    auto later = ask(cache, path, key, 64);
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 2; }));
    rig.renderer->answer(1, solidImage(128, 64, Qt::green));
    ASSERT_TRUE(waitUntil([&] { return later->answered; }));
    ASSERT_TRUE(later->artwork);
    EXPECT_EQ(later->artwork->pointSize, QSizeF(64, 64)); // whatever the picture's proportions
    EXPECT_EQ(later->artwork->image.size(), QSize(128, 64));
    EXPECT_TRUE(cache.holds(key));
}

TEST(ThumbnailPipeline, SimultaneousRequestsShareOneRender)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const Key key = keyFor("/p/a.jpg");
    std::vector<std::shared_ptr<Ask>> asks;
    for (int i = 0; i < 3; ++i)
        asks.push_back(ask(cache, "/p/a.jpg", key, 64.6));
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 1; }));
    // Draining first gives a wrongly started second render the chance to appear before the count
    // is checked.
    ASSERT_TRUE(drainGlobalPool());
    EXPECT_EQ(rig.renderer->count(), 1u);
    rig.renderer->answer(0, solidImage(100, 100, Qt::red));
    ASSERT_TRUE(waitUntil([&] { return asks[2]->answered; }));
    for (const auto& a : asks) {
        ASSERT_TRUE(a->artwork);
        // An equal cache key shows that the requests were handed the same image data, not separate
        // copies.
        EXPECT_EQ(a->artwork->image.cacheKey(), asks[0]->artwork->image.cacheKey());
    }
    // The finished preview is already held, so a later request is answered without another render.
    auto after = ask(cache, "/p/a.jpg", key, 64);
    ASSERT_TRUE(waitUntil([&] { return after->answered; }));
    EXPECT_TRUE(after->artwork);
    EXPECT_EQ(rig.renderer->count(), 1u);
}

TEST(ThumbnailPipeline, RenderSlotsServeWaitersInOrder)
{
    // A setting of zero or below still allows one render, since otherwise no request would ever
    // finish.
    struct Case {
        int setting;
        size_t atOnce;
    } cases[] = {{1, 1}, {0, 1}, {-3, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        CacheRig rig;
        rig.concurrency = c.setting;
        const QStringList paths = {"/s/a.png", "/s/b.png", "/s/c.png", "/s/d.png"};
        std::vector<std::shared_ptr<Ask>> asks;
        for (const QString& p : paths)
            asks.push_back(ask(*rig.cache, p, keyFor(p), 32));
        ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == c.atOnce; }));
        ASSERT_TRUE(drainGlobalPool());
        EXPECT_EQ(rig.renderer->count(), c.atOnce);
        EXPECT_EQ(rig.cache->activeRenders(), int(c.atOnce));
        // Answering a request frees a slot for the next waiter, so whatever the limit, request i
        // must be for path i.
        for (size_t i = 0; i < size_t(paths.size()); ++i) {
            ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() > i; }));
            EXPECT_EQ(rig.renderer->requests[i].path, paths[int(i)]);
            // Every second answer is a null image, which shows that a failed render gives its slot
            // back too.
            rig.renderer->answer(i, i % 2 ? QImage() : solidImage(8, 8, Qt::red));
        }
        ASSERT_TRUE(waitUntil([&] { return asks.back()->answered; }));
        EXPECT_EQ(rig.cache->activeRenders(), 0);
    }
}

TEST(ThumbnailPipeline, AFailedRenderOfAVanishedFileForgetsItButKeepsTheFailure)
{
    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    const QString path = makeTempDir() + "/gone.png";
    // An entry for the same path under another date and size stands for what was cached while the
    // file existed.
    const Key older{path + "|0.5|3", 64};
    cache.store(Artwork{solidImage(4, 4, Qt::red), false, QSizeF(64, 64)}, older, path, 64, false);
    const Key key = keyFor(path);
    auto a = ask(cache, path, key, 64);
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 1; }));
    // The file was never created, so this failure also makes the cache drop what it holds for the
    // path.
    rig.renderer->answer(0, QImage());
    ASSERT_TRUE(waitUntil([&] { return a->answered; }));
    ASSERT_TRUE(waitUntil([&] { return !cache.holds(older); }));
    // The failure record survives the forgetting, and that is why the repeated request below does
    // not reach the renderer.
    EXPECT_TRUE(cache.isFailed(key));
    auto again = ask(cache, path, key, 64);
    ASSERT_TRUE(waitUntil([&] { return again->answered; }));
    EXPECT_EQ(rig.renderer->count(), 1u);
}

TEST(ThumbnailPipeline, WarmUpRendersTheFirstDrawItemsWithHalfTheSlots)
{
    // The share is half the setting, rounded down but never below one: 5 gives 2, 9 gives 4, and
    // -1 gives 1.
    struct Limit {
        int setting;
        int atOnce;
    } limits[] = {{-1, 1}, {0, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {9, 4}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.setting);
        EXPECT_EQ(WarmUp::rendersAtOnce(l.setting), l.atOnce);
    }

    CacheRig rig;
    rig.concurrency = 4;
    const QString dir = makeTempDir();
    QList<FileItem> items;
    // The folder and the zip cannot be previewed, so they do not use up the two draws, which go to
    // A and B.
    for (const char* name : {"folder", "A.png", "B.png", "C.png", "notes.zip"}) {
        const QString p = dir + "/" + name;
        if (QString(name) == "folder")
            QDir().mkpath(p);
        else
            ASSERT_TRUE(writeFile(p, "x"));
        items.append(*FileItem::make(p));
    }
    bool done = false;
    rig.cache->warm(items, {64, 128}, 2, std::nullopt, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 2; }));
    ASSERT_TRUE(drainGlobalPool());
    EXPECT_EQ(rig.renderer->count(), 2u); // two at once
    const QString a = dir + "/A.png", b = dir + "/B.png";
    // Each file is finished at both sides before the next one begins, and the pixels are twice the
    // points: 64 becomes 128 and 128 becomes 256.
    const std::pair<QString, int> expected[] = {{a, 128}, {a, 256}, {b, 128}, {b, 256}};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() > i; }));
        EXPECT_EQ(rig.renderer->requests[i].path, expected[i].first);
        EXPECT_EQ(rig.renderer->requests[i].pixels, expected[i].second);
        rig.renderer->answer(i, solidImage(8, 8, Qt::red));
    }
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(rig.renderer->count(), 4u); // C is only looked up

    // Previews off, no sides, or a deadline already past: nothing at all.
    const Key heldKey = Key::make(items[3], 64);
    rig.cache->store(Artwork{solidImage(4, 4, Qt::red), false, {}}, heldKey, items[3].path, 64, false);
    struct Quiet {
        const char* name;
        bool previews;
        QList<double> sides;
        // This is a moment on the rig's uptime clock, not a duration; the last case passes the
        // current uptime itself.
        std::optional<double> deadline;
    } quiet[] = {{"previews off", false, {64}, std::nullopt},
                 {"no sides", true, {}, std::nullopt},
                 {"deadline past", true, {64}, rig.time->uptime}};
    for (const Quiet& q : quiet) {
        SCOPED_TRACE(q.name);
        rig.previews = q.previews;
        bool over = false;
        rig.cache->warm(items, q.sides, 10, q.deadline, [&] { over = true; });
        ASSERT_TRUE(waitUntil([&] { return over; }));
        EXPECT_EQ(rig.renderer->count(), 4u);
    }
}

// On a first start the store's folder is absent: a warm-up asks nothing of it and ends while its
// queue is still busy. Once a save is queued, or the folder is there, a warm-up waits for the
// store's answer and finds what was saved.
TEST(ThumbnailPipeline, AWarmUpAsksNothingOfAStoreThatHoldsNothing)
{
    // Only the parent folder is created here, so the store's own folder is really absent at the
    // start.
    const QString root = makeTempDir("disk") + "/Thumbnails";
    const QString path = makeTempDir() + "/photo.jpg";
    ASSERT_TRUE(writeFile(path, "x"));
    const FileItem item = *FileItem::make(path);
    const Key key = Key::make(item, 64);
    // With a draw count of 0 the warm-up only looks things up, so whatever appears in memory must
    // have come from disk. The flag is shared because the callback runs after this function has
    // returned.
    const auto warmed = [](ThumbnailCache& cache, const FileItem& item) {
        auto over = std::make_shared<bool>(false);
        cache.warm({item}, {64}, 0, std::nullopt, [over] { *over = true; });
        return over;
    };
    {
        CacheRig rig(true, root);
        // The store's queue is held busy until the gate opens.
        QSemaphore gate;
        rig.store->load(QStringLiteral("00"), QStringLiteral("00"), 1, [&gate](QImage) { gate.acquire(); });

        EXPECT_TRUE(rig.store->holdsNothing());
        const auto first = warmed(*rig.cache, item);
        // A warm-up that asked the store would be stuck behind the closed gate and this wait would
        // time out. The check does not end the test on failure, because returning here would leave
        // the gate shut.
        EXPECT_TRUE(waitUntil([&] { return *first; }));
        EXPECT_FALSE(rig.cache->holds(key));

        // A save still waiting on the queue: the store may hold something now.
        rig.store->save(solidImage(64, 64, Qt::red), ThumbnailStore::digest(path), ThumbnailStore::digest(key.content),
                        64);
        EXPECT_FALSE(rig.store->holdsNothing());
        // This warm-up starts while the gate is still closed, so its lookup has to queue behind
        // the save. Once the gate opens, the save runs first and the lookup finds the picture.
        const auto second = warmed(*rig.cache, item);
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return *second; }));
        EXPECT_TRUE(rig.cache->holds(key));
        EXPECT_EQ(rig.renderer->count(), 0u);
        // The blocked load refers to the gate, which is local to this block, so the queue must be
        // finished before the block ends.
        rig.store->drain();
    }
    // Another store over the folder that is there now.
    CacheRig rig(true, root);
    // This store has saved nothing itself, so its answer comes from the folder already on disk.
    EXPECT_FALSE(rig.store->holdsNothing());
    const auto third = warmed(*rig.cache, item);
    ASSERT_TRUE(waitUntil([&] { return *third; }));
    EXPECT_TRUE(rig.cache->holds(key));
}

TEST(ThumbnailPipeline, RenderedThumbnailsGoToDiskAndComeBack)
{
    const QString root = makeTempDir("disk") + "/Thumbnails";
    const QString dir = makeTempDir();
    const QString opaque = dir + "/photo.jpg", clear = dir + "/logo.png";
    ASSERT_TRUE(writeFile(opaque, "x"));
    ASSERT_TRUE(writeFile(clear, "y"));
    {
        CacheRig rig(true, root);
        auto a = ask(*rig.cache, opaque, keyFor(opaque), 64);
        auto b = ask(*rig.cache, clear, keyFor(clear), 64);
        ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 2; }));
        rig.renderer->answer(0, solidImage(128, 96, QColor(200, 40, 40)));
        // Half transparency makes this the picture with an alpha channel, which the store names
        // differently from the opaque one.
        rig.renderer->answer(1, solidImage(96, 128, QColor(0, 0, 255, 128), QImage::Format_ARGB32));
        ASSERT_TRUE(waitUntil([&] { return a->answered && b->answered; }));
        // Saves are queued, so they must be finished before the folder is listed below.
        rig.store->drain();
    }
    QStringList files;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next().mid(root.size() + 1));
    files.sort();
    // The name is rebuilt from the digests of the path and of the content text that keyFor
    // produces, plus the side and whether the picture has alpha.
    const auto expectedName = [](const QString& path, bool alpha) {
        return ThumbnailStore::relativePath(ThumbnailStore::digest(path), ThumbnailStore::digest(path + "|1.0|100"), 64,
                                            alpha);
    };
    QStringList expected = {expectedName(opaque, false), expectedName(clear, true)};
    // Sorted like the listing, so the first entry can be either file; the pattern below therefore
    // accepts both extensions.
    expected.sort();
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(expected[0].contains(QRegularExpression("^[0-9a-f]{2}/[0-9a-f]{16}_[0-9a-f]{16}_64\\.(jpg|png)$")));
    // The store's folder and its two-digit subfolders must be open to their owner only, and the
    // check on the file below expects the same of the pictures.
    for (const QString& folder : {root, root + "/" + expected[0].left(2), root + "/" + expected[1].left(2)}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root + "/" + expected[0]).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A fresh memory tier finds both on disk without rendering.
    CacheRig rig(true, root);
    auto a = ask(*rig.cache, opaque, keyFor(opaque), 64);
    ASSERT_TRUE(waitUntil([&] { return a->answered; }));
    ASSERT_TRUE(a->artwork);
    EXPECT_EQ(a->artwork->image.size(), QSize(128, 96));
    const QColor sampled = a->artwork->image.pixelColor(64, 48);
    // A small difference is allowed because JPEG does not keep colours exactly.
    EXPECT_NEAR(sampled.red(), 200, 8);
    EXPECT_EQ(rig.renderer->count(), 0u);

    // Persisting off: no disk lookup; emptying removes the folder.
    rig.persist = false;
    // This file is still on disk and has not been requested through this rig, so an empty answer
    // must come from the setting.
    bool answered = false;
    std::optional<Artwork> fromDisk;
    rig.cache->fromDisk(clear, keyFor(clear), 64, nullptr, [&](std::optional<Artwork> x) {
        answered = true;
        fromDisk = x;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(fromDisk);
    // Switching the setting off empties the disk tier (the shell subscribes the cache like this).
    {
        // The connection ends with this object. It is destroyed before the rig, which the handler
        // refers to, so a later change of the setting cannot reach a rig that is gone.
        QObject subscription;
        QObject::connect(&SettingsChanges::shared(), &SettingsChanges::thumbnailDiskUnwanted, &subscription,
                         [&rig] { rig.cache->emptyDisk(); });
        // Turning the setting on first makes the next line a real change from on to off.
        AppSettings::shared().setPersistThumbnails(true);
        AppSettings::shared().setPersistThumbnails(false);
        rig.store->drain();
        EXPECT_FALSE(QFileInfo::exists(root));
    }
    // The settings object is shared by the whole process, so it is left switched on for the tests
    // that follow.
    AppSettings::shared().setPersistThumbnails(true);
}

TEST(ThumbnailPipeline, WarmUpSkipsRecentFailuresAndRetriesOldOnes)
{
    CacheRig rig;
    const QString path = makeTempDir() + "/A.png";
    ASSERT_TRUE(writeFile(path, "x"));
    const FileItem item = *FileItem::make(path);
    // The key is made from the listed item, so it is the same one the warm-up will work out and
    // the failure recorded here applies to it.
    auto failed = ask(*rig.cache, path, Key::make(item, 64), 64);
    ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 1; }));
    rig.renderer->answer(0, QImage());
    ASSERT_TRUE(waitUntil([&] { return failed->answered; }));

    const auto warmOnce = [&] {
        bool done = false;
        rig.cache->warm({item}, {64}, 1, std::nullopt, [&] { done = true; });
        // The second render is never answered, so that warm-up may not report its end; a new
        // request reaching the renderer also ends the wait.
        EXPECT_TRUE(waitUntil([&] { return done || rig.renderer->count() > 1; }));
    };
    rig.time->advance(10);
    warmOnce();
    EXPECT_EQ(rig.renderer->count(), 1u); // failed 10 s ago: skipped
    rig.time->advance(291);
    warmOnce();
    EXPECT_EQ(rig.renderer->count(), 2u); // failed 301 s ago: rendered again
    EXPECT_FALSE(rig.cache->isFailed(Key::make(item, 64)));
}

// Two names that differ only in bytes that are not UTF-8 are two files: two disk entries, each
// holding its own picture. A valid name keeps the key it always had (its UTF-8 bytes hashed).
TEST(ThumbnailPipeline, NamesDifferingOnlyInInvalidBytesGetTheirOwnDiskEntries)
{
    // A digest is the first 8 bytes of the SHA-256 hash, written as 16 hex digits.
    EXPECT_EQ(ThumbnailStore::digest("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(ThumbnailStore::digest(QString::fromUtf8("/photos/caf\xc3\xa9.jpg")),
              QString::fromLatin1(QCryptographicHash::hash("/photos/caf\xc3\xa9.jpg", QCryptographicHash::Sha256)
                                      .left(8).toHex()));

    const QString root = makeTempDir("disk") + "/Thumbnails";
    const QByteArray dir = NativePath::encode(makeTempDir());
    // Neither 0xfe nor 0xff can occur in UTF-8. A decoder that put the same replacement character
    // in place of both would make the two names equal, which the next check rules out.
    const QString red = NativePath::decode(dir + "/pic-\xfe.png"), blue = NativePath::decode(dir + "/pic-\xff.png");
    ASSERT_NE(red, blue);
    const std::map<QString, QColor> colours = {{red, QColor(220, 20, 20)}, {blue, QColor(20, 20, 220)}};
    {
        CacheRig rig(true, root);
        auto a = ask(*rig.cache, red, keyFor(red), 64);
        auto b = ask(*rig.cache, blue, keyFor(blue), 64);
        ASSERT_TRUE(waitUntil([&] { return rig.renderer->count() == 2; }));
        // The colour is chosen by the path in the request, so it does not matter which file
        // reaches the renderer first.
        for (size_t i = 0; i < 2; ++i)
            rig.renderer->answer(i, solidImage(128, 128, colours.at(rig.renderer->requests[i].path)));
        ASSERT_TRUE(waitUntil([&] { return a->answered && b->answered; }));
        rig.store->drain();
    }
    QStringList files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next());
    // If both names led to the same digest, one picture would have replaced the other and only one
    // file would be left.
    EXPECT_EQ(files.size(), 2);

    CacheRig rig(true, root);
    for (const auto& [path, colour] : colours) {
        SCOPED_TRACE(NativePath::encode(path).toStdString());
        auto got = ask(*rig.cache, path, keyFor(path), 64);
        ASSERT_TRUE(waitUntil([&] { return got->answered; }));
        ASSERT_TRUE(got->artwork);
        const QColor sampled = got->artwork->image.pixelColor(64, 64);
        // The tolerance of 12 covers lossy compression, while the two colours differ by 200 in
        // both red and blue, so swapped pictures would still be caught.
        EXPECT_NEAR(sampled.red(), colour.red(), 12);
        EXPECT_NEAR(sampled.blue(), colour.blue(), 12);
    }
    // No render was requested, so both pictures came from the disk entries saved by the first rig.
    EXPECT_EQ(rig.renderer->count(), 0u);
}
