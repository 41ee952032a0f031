/*
 * Checks how a folder's records become the rows on screen: sorting, filtering, the header's
 * figures and text search. The helpers build records in memory with only the details a case needs,
 * and `Arranging::arrange` turns them and a plan into rows, a path index, figures and the audio
 * and cover lists. The sort table also holds `precedes` to the order that `arrange` produced, so
 * the two cannot drift apart. Search text is folded before it reaches `matches`, and the last test
 * covers the trimming of spaces.
 */
#include "BrowserFixtures.h"
#include "Core/Browser/Arrangement.h"
#include "Core/Browser/TextFolding.h"

#include <gtest/gtest.h>

using namespace browsertest;
using qm::Arrangement;
using qm::FileItem;
using qm::FileKind;
using qm::SortField;
namespace Arranging = qm::Arranging;

namespace {

// Without a duration the item gets no media at all and `bpm` is ignored: that is an unmeasured
// file. A duration without a tempo stands for a file that was measured but carries no tempo.
FileItem withMedia(FileItem item, std::optional<double> duration, std::optional<double> bpm = std::nullopt)
{
    if (duration) {
        qm::MediaInfo media;
        media.duration = *duration;
        media.bpm = bpm;
        item.media = media;
    }
    return item;
}

// Sets no label itself: the kind order has to come from the name's extension and the package flag.
FileItem withTypeLabel(const QString& name, bool isPackage = false)
{
    FileItem item = file(name);
    item.isPackage = isPackage;
    return item;
}

// Seconds since the epoch in UTC, so the order does not depend on the machine's time zone.
FileItem modifiedAt(FileItem item, qint64 secs)
{
    item.modified = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return item;
}

// No value leaves `added` as `file` made it, which the date case below expects to sort before any
// real date when ascending.
FileItem addedAt(FileItem item, std::optional<qint64> secs)
{
    if (secs)
        item.added = QDateTime::fromSecsSinceEpoch(*secs, Qt::UTC);
    return item;
}

} // namespace

TEST(Arrangement, SortOrderForEveryField)
{
    // Each case lists its source out of order, so returning the input unchanged would fail, except
    // for the two files of the same name, whose names cannot show their order. Folders lead in
    // either direction: descending names give b, a, z, y and not z, y, b, a. Direction turns the
    // chosen field but not the tie-break, so with sizes descending "a" still comes before "b" at
    // 10 bytes each.
    const struct {
        const char* title;
        SortField sort;
        bool ascending;
        QList<FileItem> source;
        QStringList expected;
    } cases[] = {
        {"natural numbers", SortField::name, true,
         {file("file10"), file("file2"), file("File1"), file("file1b")},
         {"File1", "file1b", "file2", "file10"}},
        {"accents fold into their letters", SortField::name, true,
         {file("ecrire"), file("école"), file("eclair"), file("Zebra")},
         {"eclair", "école", "ecrire", "Zebra"}},
        {"folders first, descending names", SortField::name, false,
         {file("y"), folder("a"), file("z"), folder("b")},
         {"b", "a", "z", "y"}},
        {"same name by full path", SortField::name, true,
         {file("notes.txt", 0, FileKind::document, "/w/b"), file("notes.txt", 0, FileKind::document, "/w/a")},
         {"notes.txt", "notes.txt"}},
        {"size ties read A to Z whichever the direction", SortField::size, false,
         {file("b", 10), file("a", 10), file("big", 99), folder("dir")},
         {"dir", "big", "a", "b"}},
        {"size ascending", SortField::size, true,
         {file("b", 30), file("a", 20), file("c", 10)},
         {"c", "a", "b"}},
        {"modified", SortField::modified, true,
         {modifiedAt(file("new"), 300), modifiedAt(file("old"), 100), modifiedAt(file("mid"), 200)},
         {"old", "mid", "new"}},
        {"date added: none first ascending", SortField::dateAdded, true,
         {addedAt(file("late"), 2'000'000'000), addedAt(file("none"), std::nullopt), addedAt(file("early"), 1'000'000'000)},
         {"none", "early", "late"}},
        {"duration: unmeasured first ascending", SortField::duration, true,
         {withMedia(file("long"), 300), withMedia(file("raw"), std::nullopt), withMedia(file("short"), 10)},
         {"raw", "short", "long"}},
        {"duration: unmeasured last descending", SortField::duration, false,
         {withMedia(file("raw"), std::nullopt), withMedia(file("short"), 10), withMedia(file("long"), 300)},
         {"long", "short", "raw"}},
        {"tempo: no tempo sorts as unmeasured", SortField::bpm, true,
         {withMedia(file("fast"), 100, 170), withMedia(file("untagged"), 100), withMedia(file("raw"), std::nullopt),
          withMedia(file("slow"), 100, 80)},
         {"raw", "untagged", "slow", "fast"}},
        {"kind: folders lead, labels ordered, ties by name", SortField::kind, true,
         {withTypeLabel("b.mp3"), withTypeLabel("song.aac"), folder("Zeta"), withTypeLabel("Mail.app", true),
          withTypeLabel("a.MP3")},
         {"Zeta", "song.aac", "Mail.app", "a.MP3", "b.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Arrangement plan;
        plan.sort = c.sort;
        plan.ascending = c.ascending;
        const qm::Arranged arranged = Arranging::arrange(c.source, plan);
        EXPECT_EQ(names(arranged.rows), c.expected);
        // Every neighbouring pair must be strictly ordered, ties included: a comparison that
        // called equal sizes or equal names undecided would fail here. Writing `i + 1 < size` also
        // keeps an empty list from being read.
        for (int i = 0; i + 1 < arranged.rows.size(); ++i)
            EXPECT_TRUE(Arranging::precedes(arranged.rows[i], arranged.rows[i + 1], plan)) << i;
        // The number shown counts from 1 and the index by path from 0: the first row has
        // `displayIndex` 1 and maps to 0.
        for (int i = 0; i < arranged.rows.size(); ++i) {
            EXPECT_EQ(arranged.rows[i].displayIndex, i + 1);
            EXPECT_EQ(arranged.index.value(arranged.rows[i].path), i);
        }
    }
    // Two records found in different folders keep a fixed order by path.
    Arrangement plan;
    // The source has /w/b first, so a sort that merely kept equal names in their incoming order
    // would fail.
    const auto rows = Arranging::arrange({file("notes.txt", 0, FileKind::document, "/w/b"),
                                          file("notes.txt", 0, FileKind::document, "/w/a")}, plan).rows;
    EXPECT_EQ(rows[0].path, QStringLiteral("/w/a/notes.txt"));
}

TEST(Arrangement, FiltersAndFigures)
{
    const QList<FileItem> source = {
        folder("Music"),
        withMedia(file("track.flac", 1000, FileKind::audio), 10),
        file("clip.mp4", 2000, FileKind::video),
        file(".env", 30),
        file("photo.jpg", 400, FileKind::image),
    };
    Arrangement plan;
    qm::Arranged all = Arranging::arrange(source, plan);
    // Five records give four rows, as ".env" is held back. The three files shown add up to 1000 +
    // 2000 + 400 = 3400 bytes.
    EXPECT_EQ(all.rows.size(), 4);
    // The bytes are the shown files' (the hidden ".env" is not among them), as the count is.
    EXPECT_EQ(all.stats, (qm::FolderStats{1, 3, 1, 1, 1, 3400}));
    EXPECT_EQ(names(all.audio), QStringList{"track.flac"});
    // The cover candidates follow the sorted rows, not the source, where the track came first; the
    // folder and the hidden file are not among them.
    EXPECT_EQ(names(all.covers), (QStringList{"clip.mp4", "photo.jpg", "track.flac"}));

    plan.showHidden = true;
    // The figure counts records held back for being hidden, so it falls to 0 once they are shown.
    EXPECT_EQ(Arranging::arrange(source, plan).stats.hidden, 0);

    // The hidden file's 30 bytes now join the other 3400.
    EXPECT_EQ(Arranging::arrange(source, plan).stats.totalBytes, 3430);

    // Filtered-out and hidden records count in neither the files nor their bytes ("0 files · 30 bytes"
    // was a header over a folder of hidden files).
    plan.showHidden = false;
    // The kind filter drops the folder as well as the other files, which leaves 400 bytes.
    plan.kindFilter = FileKind::image;
    qm::Arranged images = Arranging::arrange(source, plan);
    EXPECT_EQ(names(images.rows), QStringList{"photo.jpg"});
    EXPECT_EQ(images.stats.totalBytes, 400);
    plan.kindFilter = std::nullopt;
    // A query without a match empties every figure except the hidden count, which stays 1: hidden
    // records are counted whether or not they would pass the filters.
    plan.query = QStringLiteral("nothing matches");
    EXPECT_EQ(Arranging::arrange(source, plan).stats, (qm::FolderStats{0, 0, 0, 0, 1, 0}));
    // The same holds for the kind filter, although ".env" is no image.
    EXPECT_EQ(images.stats.hidden, 1);
}

TEST(Arrangement, SearchTextMatching)
{
    // The file name contains none of the words searched for below, so a match on this item can
    // only come from its artist or title.
    FileItem tagged = file("01.flac", 0, FileKind::audio);
    qm::MediaInfo media;
    media.artist = QStringLiteral("Mötley Band");
    media.title = QStringLiteral("Night Drive");
    tagged.media = media;

    const struct {
        const char* query;
        FileItem item;
        bool matches;
    } cases[] = {
        {"ETUDE", file("étude.txt"), true},
        {"ｅｔｕｄｅ", file("Etude.txt"), true}, // full-width letters fold to their ordinary form
        {"txt", file("notes.TXT"), true},
        {"PDF", file("report.pdf"), true},     // the extension in upper case
        {"motley", tagged, true},
        {"night", tagged, true},
        {"jazz", tagged, false},
        {"report", file("notes.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // `matches` takes the query already folded; the item's own text must be folded inside it,
        // or "ETUDE" would not find "étude.txt".
        const QString folded = qm::TextFolding::fold(QString::fromUtf8(c.query));
        EXPECT_EQ(Arranging::matches(c.item, folded), c.matches);
    }

    // Deep results are not matched again; a plan's text filters only the listing.
    Arrangement plan;
    // The same file and query give no row in a plain listing and one row in a deep one, so
    // `isDeep` alone switches the text filter off.
    plan.query = qm::TextFolding::fold(QStringLiteral("zzz"));
    EXPECT_TRUE(Arranging::arrange({file("a.txt")}, plan).rows.isEmpty());
    plan.isDeep = true;
    EXPECT_EQ(Arranging::arrange({file("a.txt")}, plan).rows.size(), 1);
}

TEST(Arrangement, TrimsOnlySpacesAndTabs)
{
    // The no-break space at the end goes too, while the space between the words stays. Line breaks
    // are kept, and text made only of spaces becomes empty.
    EXPECT_EQ(qm::TextFolding::trimmedSpaces(QStringLiteral(" \t ab c \u00A0")), QStringLiteral("ab c"));
    EXPECT_EQ(qm::TextFolding::trimmedSpaces(QStringLiteral("\nab\n")), QStringLiteral("\nab\n"));
    EXPECT_EQ(qm::TextFolding::trimmedSpaces(QStringLiteral("   ")), QString());
}
