/*
 * Chooses up to four covers from a folder listing and checks which items qualify, in what order
 * and at what cost in inspections. The picker asks a verdict object whether files have artwork or
 * a preview with content; a fake one answers from a table through the event loop, so each choice
 * has to be waited for. Finished choices are remembered per listing. Choices can also be warmed
 * ahead of time, but only while at least one viewer handle is held.
 */
#include "Core/Covers/CoverPicker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

using qm::CoverPicker;
using qm::FileItem;
using qm::FileKind;

namespace {

// Answers from a table by path, later (queued) like the thumbnail cache; counts inspections.
class FakeVerdicts : public qm::CoverVerdicts {
public:
    void hasEmbeddedArtwork(const QString& path, QObject* context, std::function<void(bool)> answer) override
    {
        ++artworkAsked;
        // The verdict is fixed when it is asked, so later changes to the table do not affect
        // answers still in the queue.
        const bool has = withContent.contains(path);
        // Queued delivery keeps the callback from running inside the picker's own call. Qt drops
        // the call if the context object is destroyed first.
        QMetaObject::invokeMethod(context, [answer, has] { answer(has); }, Qt::QueuedConnection);
    }
    void previewHasContent(const QString& path, double side, QObject* context, std::function<void(bool)> answer) override
    {
        EXPECT_EQ(side, 74);
        // The order of inspections is kept as well as their number, so tests can check that the
        // listing is worked through from the front.
        inspected.append(path);
        const bool has = withContent.contains(path);
        QMetaObject::invokeMethod(context, [answer, has] { answer(has); }, Qt::QueuedConnection);
    }
    QSet<QString> withContent;
    QStringList inspected;
    int artworkAsked = 0;
};

// All paths share the /listing/ prefix, and the fake's table has to use the same full paths to
// match.
FileItem item(const QString& name, FileKind kind, bool package = false)
{
    FileItem i;
    i.path = "/listing/" + name;
    i.name = name;
    i.kind = kind;
    i.isPackage = package;
    return i;
}

QList<FileItem> many(const QString& stem, FileKind kind, int count)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items.append(item(stem + QString::number(i), kind));
    return items;
}

struct Picked {
    QStringList names;
    QList<CoverPicker::Style> styles;
};

// Runs the event loop until the picker answers, then splits the covers into names and styles that
// compare easily. Without an answer in time it records a failure and returns empty lists.
Picked choose(CoverPicker& picker, const QList<FileItem>& items)
{
    std::optional<CoverPicker::Covers> got;
    picker.covers(items, nullptr, [&](CoverPicker::Covers c) { got = c; });
    EXPECT_TRUE(qmtest::waitUntil([&] { return got.has_value(); }));
    Picked p;
    for (const auto& c : got.value_or(CoverPicker::Covers{})) {
        p.names.append(c.item.name);
        p.styles.append(c.style);
    }
    return p;
}

} // namespace

TEST(CoverPickerTest, PicturesComeFirstThenPages)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts);
    verdicts.withContent = {"/listing/a.jpg", "/listing/b.jpg", "/listing/c.jpg", "/listing/d.jpg"};
    const Picked four = choose(picker, {item("a.jpg", FileKind::image), item("b.jpg", FileKind::image),
                                        item("c.jpg", FileKind::image), item("d.jpg", FileKind::image)});
    EXPECT_EQ(four.names, (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(four.styles, QList<CoverPicker::Style>(4, CoverPicker::Style::picture));

    verdicts.withContent = {"/listing/x.png", "/listing/y.png"};
    const Picked mixed = choose(picker, {item("p1.pdf", FileKind::document), item("x.png", FileKind::image),
                                         item("p2.pdf", FileKind::document), item("y.png", FileKind::image),
                                         item("p3.pdf", FileKind::document)});
    // Both pictures move ahead of the documents, each group keeps its listing order, and the fifth
    // item, p3.pdf, no longer fits. The documents serve as pages although the table gives them no
    // content.
    EXPECT_EQ(mixed.names, (QStringList{"x.png", "y.png", "p1.pdf", "p2.pdf"}));
    EXPECT_EQ(mixed.styles, (QList<CoverPicker::Style>{CoverPicker::Style::picture, CoverPicker::Style::picture,
                                                        CoverPicker::Style::page, CoverPicker::Style::page}));
}

TEST(CoverPickerTest, ThePreviewBudgetStopsInspectionsAfter48)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts);
    // With 60 documents and none with content, the search would run through the whole listing if
    // nothing stopped it.
    const QList<FileItem> blank = many("blank", FileKind::document, 60);
    const Picked p = choose(picker, blank);
    EXPECT_EQ(verdicts.inspected.size(), 48);
    EXPECT_EQ(verdicts.inspected.first(), "/listing/blank0");
    // When the budget runs out without a hit, the first four documents still become covers, as
    // pages.
    EXPECT_EQ(p.names, (QStringList{"blank0", "blank1", "blank2", "blank3"}));
    EXPECT_EQ(p.styles, QList<CoverPicker::Style>(4, CoverPicker::Style::page));
}

TEST(CoverPickerTest, KindsDecideWhatMayBecomeACover)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts);
    verdicts.withContent = {"/listing/song.mp3", "/listing/clip.mp4"};
    QList<FileItem> listing{item("folder", FileKind::folder),      item("zip", FileKind::archive),
                            item("main.cpp", FileKind::code),      item("App.app", FileKind::other, true),
                            item("silent.mp3", FileKind::audio),   item("song.mp3", FileKind::audio),
                            item("blank.mp4", FileKind::video),    item("clip.mp4", FileKind::video)};
    const QList<FileItem> candidates = CoverPicker::candidates(listing);
    // The folder, the archive and the code file drop out of the eight. App.app stays because it is
    // a package, although its kind is other.
    EXPECT_EQ(candidates.size(), 5);
    const Picked p = choose(picker, candidates);
    // The package needs no verdict. Audio files are asked for embedded artwork and videos for a
    // preview with content, and silent.mp3 and blank.mp4 fail there.
    EXPECT_EQ(p.names, (QStringList{"App.app", "song.mp3", "clip.mp4"}));
    EXPECT_EQ(verdicts.artworkAsked, 2);
    EXPECT_EQ(verdicts.inspected, (QStringList{"/listing/blank.mp4", "/listing/clip.mp4"}));

    // Long listings are cut to 600 candidates.
    EXPECT_EQ(CoverPicker::candidates(many("i", FileKind::image, 601)).size(), 600);
}

TEST(CoverPickerTest, ChoicesAreRememberedPerExactListing)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts);
    EXPECT_FALSE(picker.remembered({}));
    EXPECT_TRUE(choose(picker, {}).names.isEmpty());
    // An empty choice is a result of its own: remembered now returns an empty list, where before
    // it returned nothing.
    ASSERT_TRUE(picker.remembered({}));
    EXPECT_TRUE(picker.remembered({})->isEmpty());

    const QList<FileItem> listing = many("doc", FileKind::document, 3);
    choose(picker, listing);
    // The count after the first choice is the baseline; answering the same listing again must come
    // from the memo and inspect nothing.
    const int inspected = int(verdicts.inspected.size());
    ASSERT_TRUE(picker.remembered(listing));
    choose(picker, listing);
    EXPECT_EQ(verdicts.inspected.size(), inspected);
    QList<FileItem> reordered = listing;
    // The order of items is part of the key, since it decides which covers come first.
    std::swap(reordered[0], reordered[1]);
    EXPECT_FALSE(picker.remembered(reordered));

    // The memo stays bounded.
    for (int i = 0; i < CoverPicker::memoLimit; ++i)
        choose(picker, {item("only" + QString::number(i), FileKind::archive)});
    EXPECT_FALSE(picker.remembered(listing));
}

TEST(CoverPickerTest, ANewerWarmUpReplacesTheWaitingOne)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts, 60);
    // The handle has to live as long as the test, because warming does nothing while no viewer is
    // held.
    const CoverPicker::Viewer shown = picker.showCovers();
    const QList<FileItem> first = many("first", FileKind::document, 2);
    const QList<FileItem> second{item("a.jpg", FileKind::image), item("s.pdf", FileKind::document)};
    int warmed = 0;
    QObject::connect(&picker, &CoverPicker::warmed, [&] { ++warmed; });
    picker.warm(first);
    // The event loop does not run between the two calls, so the first listing is still waiting
    // when the second replaces it.
    picker.warm(second);
    ASSERT_TRUE(qmtest::waitUntil([&] { return warmed == 1; }));
    EXPECT_FALSE(picker.remembered(first));
    EXPECT_TRUE(picker.remembered(second));                                 // candidates
    // One warm-up fills three entries: the whole candidate list, its images alone and its
    // documents alone.
    EXPECT_TRUE(picker.remembered({second[0]}));                           // images
    EXPECT_TRUE(picker.remembered({second[1]}));                           // documents
    for (const QString& path : verdicts.inspected)
        EXPECT_FALSE(path.contains("first"));
    EXPECT_FALSE(picker.isWarming());          // no warm-up waits or runs,
    ASSERT_TRUE(qmtest::drainGlobalPool());    // and every queued verdict has landed
    EXPECT_EQ(warmed, 1);
}

// Covers are chosen only while a view shows them: a listing with nobody looking asks no verdict
// (decodes nothing), the first viewer warms the latest listing, and the last one leaving stops it.
TEST(CoverPickerTest, WarmsOnlyWhileAViewShowsCovers)
{
    FakeVerdicts verdicts;
    CoverPicker picker(verdicts, 0);
    QList<FileItem> listing = many("song", FileKind::audio, 8);
    listing.append(item("a.jpg", FileKind::image));
    int warmed = 0;
    QObject::connect(&picker, &CoverPicker::warmed, [&] { ++warmed; });

    picker.warm(listing);
    EXPECT_FALSE(picker.isWarming()); // no timer waits
    // Gives any work that was queued by mistake the chance to run before the counters are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(verdicts.artworkAsked, 0);
    EXPECT_TRUE(verdicts.inspected.isEmpty());

    // The listing handed over earlier was kept, so the first viewer starts its warm-up without
    // another call to warm.
    CoverPicker::Viewer viewer = picker.showCovers();
    EXPECT_TRUE(picker.isWarming());
    ASSERT_TRUE(qmtest::waitUntil([&] { return warmed == 1; }));
    EXPECT_GT(verdicts.artworkAsked, 0);
    EXPECT_TRUE(picker.remembered(listing));

    // The viewer goes while a new listing waits: it is dropped, and nothing more is asked.
    viewer.reset();
    const int asked = verdicts.artworkAsked;
    picker.warm(many("other", FileKind::audio, 4));
    EXPECT_FALSE(picker.isWarming());
    QCoreApplication::processEvents();
    EXPECT_EQ(verdicts.artworkAsked, asked);
    // Resetting the handle is what ends the viewer; the picker counts the handles still held.
    EXPECT_EQ(picker.viewerCount(), 0);
}
