/*
 * Checks how the command palette's rows are made from a PaletteInputs value and how they are
 * found, run and fed by file search. PaletteCatalogue turns the inputs into PaletteItem rows, each
 * with an id, and a row's run() hands that id to the callback given when the row was built.
 * PaletteModel takes such lists from its sources and ranks them for a query. FileNameSearch works
 * apart from these: it waits out a debounce, calls its lookup, and keeps the hits together with
 * the term they answer.
 */
#include "Core/Palette/FileNameSearch.h"
#include "Core/Palette/PaletteCatalogue.h"
#include "Core/Palette/PaletteText.h"
#include "Core/Palette/PaletteModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <mutex>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Returns a pointer into the caller's list, or nullptr when no row has the id. The list must
// outlive the pointer and stay unchanged, so callers keep it in a named variable and not a
// temporary.
const PaletteItem* catalogueTestFind(const QList<PaletteItem>& items, const QString& id)
{
    for (const PaletteItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

QStringList catalogueTestTitles(const QList<PaletteItem>& items)
{
    QStringList out;
    for (const PaletteItem& item : items)
        out.append(item.title);
    return out;
}

} // namespace

TEST(PaletteCatalogue, CommandsFollowTheSelectionThePanelsAndThePlayer)
{
    // An empty set leaves the inputs as the loop prepared them. A subtitle of nullopt demands that
    // the row has none, which differs from an empty text, while an empty title means the title is
    // not checked.
    struct Case {
        const char* name;
        std::function<void(PaletteInputs&)> set;
        const char* id;
        std::optional<QString> subtitle;
        bool enabled;
        QString title = {};
    };
    const QString home = QDir::homePath();
    // The two cases with the dashboard in front have an archive selected and still expect the
    // texts for no selection, because showStorage outranks the selection. The empty copy queue and
    // the empty clipboard change only the subtitle: those rows stay enabled.
    const std::vector<Case> cases = {
        {"nothing selected: shelf", {}, "cmd.toshelf", QStringLiteral("Nothing selected"), false},
        {"nothing selected: queue", {}, "cmd.toqueue", QStringLiteral("Nothing selected"), false},
        {"nothing selected: rename", {}, "cmd.rename", QStringLiteral("Nothing selected"), false},
        {"nothing selected: copy", {}, "cmd.copy", QStringLiteral("Nothing selected"), false},
        {"nothing selected: extract", {}, "cmd.extract", QStringLiteral("No archive selected"), false},
        {"two selected", [](PaletteInputs& in) { in.selection = {"/a/x", "/a/y"}; }, "cmd.rename", QStringLiteral("2 files"), true},
        {"one selected", [](PaletteInputs& in) { in.selection = {"/a/x"}; }, "cmd.rename", QStringLiteral("1 file"), true},
        {"one favourite", [](PaletteInputs& in) { in.favorites = 1; }, "cmd.favorites", QStringLiteral("1 file"), true},
        {"one archive", [](PaletteInputs& in) { in.selection = {"/a/x.zip"}; in.archivesInSelection = {"/a/x.zip"}; },
         "cmd.extract", QStringLiteral("x.zip"), true},
        {"three archives", [](PaletteInputs& in) { in.selection = in.archivesInSelection = {"/a/1.zip", "/a/2.zip", "/a/3.zip"}; },
         "cmd.extract", QStringLiteral("3 archives"), true},
        {"dashboard in front ignores the selection",
         [](PaletteInputs& in) { in.showStorage = true; in.selection = in.archivesInSelection = {"/a/x.zip"}; },
         "cmd.toshelf", QStringLiteral("Nothing selected"), false},
        {"dashboard in front: extract", [](PaletteInputs& in) { in.showStorage = true; in.selection = in.archivesInSelection = {"/a/x.zip"}; },
         "cmd.extract", QStringLiteral("No archive selected"), false},
        {"no hidden items", {}, "cmd.hidden", std::nullopt, true, QStringLiteral("Show Hidden Files")},
        {"two hidden items", [](PaletteInputs& in) { in.hiddenHere = 2; in.showHidden = true; }, "cmd.hidden",
         QStringLiteral("2 hidden here"), true, QStringLiteral("Hide Hidden Files")},
        {"empty copy queue", {}, "cmd.pastequeue", QStringLiteral("The copy queue is empty"), true},
        {"nothing to paste", {}, "cmd.paste", QStringLiteral("Nothing on the clipboard"), true},
        {"files to paste", [](PaletteInputs& in) { in.pasteboardHasFiles = true; }, "cmd.paste", QStringLiteral("Into Docs"), true},
        {"panel open, shelf hidden", [](PaletteInputs& in) { in.controlPanelOpen = true; }, "cmd.shelf", std::nullopt, true,
         QStringLiteral("Show Shelf")},
        {"panel open", [](PaletteInputs& in) { in.controlPanelOpen = true; }, "cmd.inspector",
         QStringLiteral("Details, shelf and operations"), true, QStringLiteral("Hide Control Panel")},
        {"enclosing folder", {}, "cmd.up", home, true},
        {"copy path of the one selected", [](PaletteInputs& in) { in.selection = {"/a/x"}; }, "cmd.copypath", QStringLiteral("/a/x"), true},
        {"reveal", {}, "cmd.reveal", QStringLiteral("Docs"), true, QStringLiteral("Show in Files")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteInputs in;
        // The location gives several expected texts: "Docs" is the name shown for paste and
        // reveal, and its parent, the home folder, is the subtitle of "cmd.up".
        in.location = home + QStringLiteral("/Docs");
        in.copyQueueCount = 0;
        // Calling an empty std::function throws, so cases without a change skip it.
        if (c.set)
            c.set(in);
        const QList<PaletteItem> actions = PaletteCatalogue::actions(in, {});
        // The count is the same in each case: a command that can't be used is disabled but keeps
        // its row.
        ASSERT_EQ(actions.size(), 30);
        const PaletteItem* item = catalogueTestFind(actions, QString::fromLatin1(c.id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->subtitle, c.subtitle);
        EXPECT_EQ(item->enabled, c.enabled);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(item->title, c.title);
        }
    }
}

TEST(PaletteCatalogue, OrderPlayAndRunsByIdentity)
{
    // Only the location is set, so the titles below are those for closed panels and hidden files
    // not shown.
    PaletteInputs in;
    in.location = QStringLiteral("/tmp");
    QStringList ran;
    const PaletteCatalogue::Run run = [&](const QString& id) { ran.append(id); };
    QList<PaletteItem> actions = PaletteCatalogue::actions(in, run);
    EXPECT_EQ(catalogueTestTitles(actions.mid(0, 8)),
              (QStringList{"Open Storage", "Show Favorites", "Show Control Panel", "Show Hidden Files", "Switch to Grid",
                           "Enclosing Folder", "Show in Files", "Find Duplicates"}));
    in.playing = QStringLiteral("Song.flac");
    in.isPlaying = true;
    actions = PaletteCatalogue::actions(in, run);
    // A playing file adds one row at the end, 30 becoming 31, so the positions of the other rows
    // do not shift.
    ASSERT_EQ(actions.size(), 31);
    EXPECT_EQ(actions.last().title, "Pause");
    EXPECT_EQ(actions.last().subtitle, "Song.flac");
    // Row 1 is "Show Favorites" in the order checked above. Running it must report
    // "cmd.favorites", so the callback gets the identity and not the title or the position.
    actions[1].run();
    actions.last().run();
    EXPECT_EQ(ran, (QStringList{"cmd.favorites", "cmd.play"}));
}

// Every command is reached by the words a person would type for it, not only by its title: "trash"
// and "tour" found nothing while Move to Trash and the product tour were not in the palette, and a
// word not in a title ("delete", "unzip") found nothing at all.
TEST(PaletteCatalogue, NaturalWordsFindTheirCommand)
{
    // The inputs give undo, redo, back, forward and extract something to act on, so that the
    // queries for them are tried on commands that can be used.
    PaletteInputs in;
    in.location = QStringLiteral("/home/u/Docs");
    in.selection = {QStringLiteral("/home/u/Docs/a.zip")};
    in.archivesInSelection = in.selection;
    in.undoTitle = QStringLiteral("Undo Move");
    in.canRedo = true;
    in.canGoBack = true;
    in.canGoForward = true;
    QStringList ran;
    const PaletteCatalogue::Run run = [&](const QString& id) { ran.append(id); };
    const QList<PaletteItem> actions = PaletteCatalogue::actions(in, run);
    const auto none = [] { return QList<PaletteItem>(); };
    // The first source returns the fixed command rows and the other five return nothing, so no
    // other kind of row can take first place. The hook that takes a delay and a function drops the
    // function, so the matches checked after setQuery have to be there without any delayed work.
    PaletteModel model({[&] { return actions; }, none, none, none, none, none},
                       {{}, [](std::chrono::milliseconds, std::function<void()>) {}, [] { return false; }, [] {},
                        [](const QString&) {}});
    model.open();
    const struct { const char* query; const char* first; } cases[] = {
        {"trash", "cmd.trash"},       {"delete", "cmd.trash"},       {"tour", "cmd.tour"},
        {"help", "cmd.tour"},         {"guide", "cmd.tour"},         {"unzip", "cmd.extract"},
        {"preferences", "cmd.settings"}, {"undo", "cmd.undo"},       {"redo", "cmd.redo"},
        {"back", "cmd.back"},         {"forward", "cmd.forward"},    {"select all", "cmd.selectall"},
        {"cut", "cmd.cut"},           {"dashboard", "cmd.storage"},  {"rescan", "cmd.reindex"},
        {"dotfiles", "cmd.hidden"},   {"parent", "cmd.up"},          {"identical", "cmd.duplicates"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        model.setQuery(QString::fromLatin1(c.query));
        // Stops before first() is called on an empty list, which is not allowed.
        ASSERT_FALSE(model.matches().isEmpty());
        EXPECT_EQ(model.matches().first().id, QString::fromLatin1(c.first));
    }
    // Each command has words of its own to be found by, and runs by its identity.
    for (const PaletteItem& item : actions) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_FALSE(item.keywords.isEmpty());
    }
    // activate() runs the leading match, here the tour. The list must hold that one id alone,
    // which also proves that the queries above ran nothing.
    model.setQuery(QStringLiteral("tour"));
    EXPECT_TRUE(model.activate());
    EXPECT_EQ(ran, QStringList{QStringLiteral("cmd.tour")});
}

TEST(PaletteCatalogue, SourcesBuildTheirRows)
{
    PaletteInputs in;
    // The two flags choose the subtitle, the first one winning: Backup has both set and reads
    // "Volume", Work has only the second and reads "Pinned folder", and Home has neither and reads
    // "Folder".
    in.places = {{"/m/Backup", "Backup", "/m/Backup", "externaldrive", true, true},
                 {"/home/u/Work", "Work", "/home/u/Work", "pin", false, true},
                 {"/home/u", "Home", "/home/u", "house", false, false}};
    for (int i = 0; i < 25; ++i)
        in.projects.append(PaletteInputs::ProjectInput{QStringLiteral("/p/%1").arg(i), QStringLiteral("P%1").arg(i), "code", "Development", "active today"});
    in.collections = {{"0f3a0000-0000-0000-0000-000000000001", "Taxes", "folder", 3}};
    in.dashboard = {{"largest", "largest", "Largest files", "Files", "12 GB", "doc"}};
    // A row without a subtitle is turned into an empty text, so the lists keep one entry for each
    // row and can be compared by position.
    const auto subtitles = [](const QList<PaletteItem>& items) {
        QStringList out;
        for (const PaletteItem& item : items)
            out.append(item.subtitle.value_or(QString()));
        return out;
    };
    EXPECT_EQ(subtitles(PaletteCatalogue::places(in, {})), (QStringList{"Volume", "Pinned folder", "Folder"}));
    const QList<PaletteItem> projects = PaletteCatalogue::projects(in, {});
    // 25 projects go in and 20 rows come out, so the list is capped.
    ASSERT_EQ(projects.size(), 20);
    EXPECT_EQ(projects.front().subtitle, "Development · active today");
    EXPECT_EQ(projects.front().group, PaletteItem::Group::place);
    const QList<PaletteItem> collections = PaletteCatalogue::collections(in, {});
    // The id comes in with a lowercase "0f3a" and must go out in uppercase, so code that compares
    // collection ids has to use that form.
    EXPECT_EQ(collections.front().id, "collection.0F3A0000-0000-0000-0000-000000000001");
    EXPECT_EQ(collections.front().subtitle, "3 files");
    EXPECT_EQ(PaletteCatalogue::dashboardCards(in, {}).front().subtitle, "Dashboard · Files · 12 GB");
}

TEST(PaletteCatalogue, FileHitsTakeEightFromTheIndexThenTheSearchOnceEach)
{
    // The index gets twelve different reports and report-0 once more, 13 entries for 12 paths. The
    // search gets report-1, which the index also has, and 40 paths of its own, so both lists
    // overlap and both exceed their share.
    PaletteInputs in;
    for (int i = 0; i < 12; ++i)
        in.indexFiles.append(PaletteInputs::FileInput{QStringLiteral("/d/report-%1.pdf").arg(i), "document"});
    in.indexFiles.append(PaletteInputs::FileInput{"/d/report-0.pdf", "document"});   // notable and sizable both
    QList<PaletteFileHit> hits;
    hits.append(PaletteFileHit{"/d/report-1.pdf", "report-1.pdf", "document"});   // the index has it already
    for (int i = 0; i < 40; ++i)
        hits.append(PaletteFileHit{QStringLiteral("/s/other-%1").arg(i), QStringLiteral("other-%1").arg(i), "folder"});

    // underD: rows of /d/; the search's /d/report-1.pdf is not filtered again by the query ("zz").
    struct Case {
        const char* query;
        int count;
        int underD;
    };
    // A query needs two characters after trimming, so "r" and " r\t" give nothing. "REPORT"
    // ignores case: eight rows come from the index, report-1 is not repeated, and 22 search hits
    // fill up to 30. "zz" matches no index entry, so the 30 are report-1 and 29 others, one of
    // them under /d/.
    for (const Case& c : {Case{"r", 0, 0}, Case{" r\t", 0, 0}, Case{"REPORT", 30, 8}, Case{"zz", 30, 1}}) {
        SCOPED_TRACE(c.query);
        const QList<PaletteItem> files = PaletteCatalogue::files(QString::fromUtf8(c.query), in, hits, {});
        EXPECT_EQ(files.size(), c.count);
        QSet<QString> ids;
        int underD = 0;
        for (const PaletteItem& item : files) {
            ids.insert(item.id);
            // A row's id is "file." followed by its path, so the prefix tells the folder. The bool
            // counts as 1 or 0.
            underD += item.id.startsWith(QLatin1String("file./d/"));
        }
        // A set drops repeats, so equal sizes mean that no path was listed twice.
        EXPECT_EQ(ids.size(), files.size()) << "a path listed twice";
        EXPECT_EQ(underD, c.underD);
    }
    // The home folder is shown as "Home" and the file's own name is left out of the subtitle, so
    // ~/Docs/a.zip reads "Home ▸ Docs".
    const PaletteItem item = PaletteCatalogue::fileItem(QDir::homePath() + "/Docs/a.zip", "a.zip", "archive", {});
    EXPECT_EQ(item.subtitle, "Home ▸ Docs");
    EXPECT_EQ(item.symbol, "shippingbox.fill");
    // A type that is not known gets the plain document symbol, not an empty one.
    EXPECT_EQ(PaletteCatalogue::fileSymbol("nonsense"), "doc.fill");
}

// The index's lists are the last measure of their folders: a file gone since is not offered, and only
// the files the query matches are looked up (a large index lists some 100,000, each looked up at every
// key before). A name folded once by the reader is matched as it stands.
TEST(PaletteCatalogue, OnlyMatchedIndexFilesAreLookedUpAndGoneOnesLeftOut)
{
    PaletteInputs in;
    // A thousand names that don't match "resume" are there to be skipped. If any of them were
    // looked up, it would show in the list of asked paths.
    for (int i = 0; i < 1000; ++i)
        in.indexFiles.append(PaletteInputs::FileInput{QStringLiteral("/d/photo-%1.jpg").arg(i), "image"});
    in.indexFiles.append(PaletteInputs::FileInput{"/d/Résumé.pdf", "document"});
    in.indexFiles.append(PaletteInputs::FileInput{"/d/resume-old.pdf", "document"});
    // The third value is a name already folded, and it differs from the one in the path on
    // purpose: "CV.pdf" does not contain "resume", so this row can only be found through the given
    // value.
    in.indexFiles.append(PaletteInputs::FileInput{"/d/CV.pdf", "document", PaletteText::fold("resume-cv.pdf")});
    QStringList asked;
    // Notes each path before answering, so the list shows what was looked up as well as what was
    // kept.
    in.present = [&asked](const QString& path) {
        asked.append(path);
        return path != QLatin1String("/d/resume-old.pdf");
    };
    const QList<PaletteItem> files = PaletteCatalogue::files(QStringLiteral("resume"), in, {}, {});
    QStringList ids;
    for (const PaletteItem& item : files)
        ids.append(item.id);
    EXPECT_EQ(ids, QStringList({"file./d/Résumé.pdf", "file./d/CV.pdf"}));
    // Three lookups for 1003 entries, in index order. The missing file is among them, since it
    // matched the query and only the lookup could rule it out.
    EXPECT_EQ(asked, QStringList({"/d/Résumé.pdf", "/d/resume-old.pdf", "/d/CV.pdf"}));
}

TEST(FileNameSearch, DebouncesTagsHitsWithTheirTermAndCollectsAgainOnChange)
{
    FileNameSearch search;
    std::mutex mutex;
    QStringList asked;
    // The lookup may run on another thread than the test, so the list of terms is guarded by the
    // mutex and the counter is atomic.
    std::atomic<int> generation{0};
    search.setLookup([&](const QString& term, const QString&, const CancelToken&) {
        std::lock_guard lock(mutex);
        asked.append(term);
        // The path ends in the current generation, "/x/abc0" at first and "/x/abc1" after the
        // change, so a hit tells which run of the lookup made it.
        return QList<PaletteFileHit>{{"/x/" + term + QString::number(generation.load()), term, "other"}};
    });
    // Copies the list while holding the lock, so the comparison afterwards works on a value the
    // lookup can't change.
    const auto askedNow = [&] { std::lock_guard lock(mutex); return asked; };

    search.search(QStringLiteral("a"));
    EXPECT_FALSE(search.isRunning()) << "one character stops";
    search.search(QStringLiteral("ab"));
    // This replaces "ab" before its wait is over, and the spaces are trimmed, so the lookup sees
    // "abc" and nothing else.
    search.search(QStringLiteral(" abc "));
    EXPECT_TRUE(search.isRunning());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !search.hits().isEmpty(); }, 10s));
    EXPECT_EQ(askedNow(), QStringList{"abc"}) << "a text replaced within the debounce never runs";
    // The hits are tied to the exact term: "abc" gets its one hit, while the longer "abcd" gets
    // none, although it begins with the same letters.
    EXPECT_EQ(search.hitsFor("abc").size(), 1);
    EXPECT_TRUE(search.hitsFor("abcd").isEmpty()) << "old hits never answer a new query";
    EXPECT_FALSE(search.isRunning());

    search.search(QStringLiteral("abc"));   // the same term: nothing restarts
    // The counter is raised before refresh(), so the new run is certain to read 1. The other way
    // round it could still read 0, and the wait below would run out.
    generation = 1;
    search.refresh();                       // the table changed: collect again
    // The old hit may still be listed while the new run is under way, so waiting for any hit would
    // end too early. value(0) gives an empty hit for an empty list, which makes the check valid at
    // every moment.
    ASSERT_TRUE(qmtest::waitUntil([&] { return search.hits().value(0).path.endsWith('1'); }, 10s));
    // Two entries and not three: the repeated search for "abc" started nothing and only refresh()
    // asked again.
    EXPECT_EQ(askedNow(), (QStringList{"abc", "abc"}));

    // A blank text trims to nothing and clears the hits within the call, so there is no wait
    // before the checks.
    search.search(QStringLiteral(" "));
    EXPECT_TRUE(search.hits().isEmpty());
    EXPECT_FALSE(search.isRunning());
}
