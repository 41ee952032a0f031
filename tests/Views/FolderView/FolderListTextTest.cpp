/*
 * Checks the decisions behind a file pane that need no window, browser or disk: which message
 * stands in for the rows, which class a width falls in, what a row's cells say and how a click on
 * a column title changes the sorting. Items and inputs are built by hand, passed to static
 * functions and compared with the expected value. Where rules compete, a case meets the conditions
 * of several, so its result shows which one wins. The tables run under SCOPED_TRACE, so a failure
 * names its case.
 */
#include "FolderView/FileRowText.h"
#include "FolderView/MainPaneModel.h"
#include "FolderView/MainPaneState.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The folder in the path matters: a deep search shows its name, "Music", as the subtitle. Child
// count, type, media and date added stay unset, and a test fills in those it needs.
FileItem item(const QString& name, FileKind kind)
{
    FileItem f;
    f.path = QStringLiteral("/home/u/Music/") + name;
    f.name = name;
    f.kind = kind;
    f.isDirectory = kind == FileKind::folder;
    f.modified = QDateTime::currentDateTimeUtc().addDays(-3);
    return f;
}

} // namespace

TEST(MainPaneStateTable, FirstRuleThatAppliesDecides)
{
    using K = MainPaneState::Kind;
    using I = MainPaneState::Inputs::Inside;
    struct Case {
        const char* what;
        // Filled by position: error text, loading, items listed, items shown, collection, hidden
        // items, query, then the state of the search inside and a flag. Shorter rows leave the
        // last two at their defaults.
        MainPaneState::Inputs in;
        K kind;
        QString title;
        // Empty where the state has nothing to say. QString compares a null and an empty text as
        // equal, so {} matches either.
        QString message;
    };
    const QString noMatch = QStringLiteral("No matches for \u201Dtrip\u201D.");
    const QString collectionText = QStringLiteral(
        "Add files with \u201DAdd to Collection\u201D in the context menu, or drag them onto this "
        "collection in the sidebar.");
    // The error wins even with 5 of 5 rows shown. Loading has its own state only without items:
    // with 3 listed, 0 shown and 2 hidden, the hidden files decide. An empty collection wins over
    // both a query and 4 hidden items. A query wins over hidden files, so "trip" with 3 hidden
    // gives the no-match text.
    const QList<Case> cases = {
        {"error beats listed rows", {QStringLiteral("Permission denied"), true, 5, 5, false, 0, {}}, K::error,
         "Cannot read this folder", "Permission denied"},
        {"loading with no items", {std::nullopt, true, 0, 0, false, 0, {}}, K::loading, "Reading the folder…", {}},
        {"loading with items shows rows", {std::nullopt, true, 3, 3, false, 0, {}}, K::rows, {}, {}},
        {"listed but filtered out, still loading", {std::nullopt, true, 3, 0, false, 2, {}}, K::hiddenOnly,
         "Only hidden files here", "The folder holds 2 hidden items."},
        {"collection whatever the query", {std::nullopt, false, 0, 0, true, 4, QStringLiteral("x")},
         K::emptyCollection, "This collection is empty", collectionText},
        {"hidden only", {std::nullopt, false, 3, 0, false, 3, {}}, K::hiddenOnly, "Only hidden files here",
         "The folder holds 3 hidden items."},
        {"one hidden item", {std::nullopt, false, 1, 0, false, 1, {}}, K::hiddenOnly, "Only hidden files here",
         "The folder holds 1 hidden item."},
        {"hidden but searching", {std::nullopt, false, 3, 0, false, 3, QStringLiteral("trip")}, K::nothingHere,
         "Nothing here", noMatch},
        {"empty folder", {std::nullopt, false, 0, 0, false, 0, {}}, K::nothingHere, "Nothing here",
         "The folder is empty."},
        {"typed, Return would search inside", {std::nullopt, false, 3, 0, false, 0, QStringLiteral("trip"), I::notAsked, true},
         K::nothingHere, "Nothing here",
         QStringLiteral("No matches for \u201Dtrip\u201D in this folder. Press Return to search the folders inside it.")},
        {"searching inside", {std::nullopt, false, 3, 0, false, 0, QStringLiteral("trip"), I::searching, true},
         K::nothingHere, "Nothing here", QStringLiteral("Searching the folders inside for \u201Dtrip\u201D\u2026")},
        {"searched inside", {std::nullopt, false, 3, 0, false, 0, QStringLiteral("trip"), I::searched, true},
         K::nothingHere, "Nothing here", noMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MainPaneState s = MainPaneState::decide(c.in);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.message, c.message);
    }
    // The table does not cover the button and symbol, so they are checked here. This error comes
    // without loading and without items, unlike the one in the table.
    const MainPaneState error = MainPaneState::decide({QStringLiteral("e"), false, 0, 0, false, 0, {}});
    EXPECT_EQ(error.action, MainPaneState::Action::retry);
    EXPECT_EQ(error.actionLabel, QStringLiteral("Retry"));
    EXPECT_EQ(error.symbol, QStringLiteral("lock.fill"));
    const MainPaneState hidden = MainPaneState::decide({std::nullopt, false, 1, 0, false, 1, {}});
    EXPECT_EQ(hidden.action, MainPaneState::Action::showHidden);
    EXPECT_EQ(hidden.actionLabel, QStringLiteral("Show hidden files"));
}

TEST(MainPaneStateTable, WidthClassBoundsAreInclusive)
{
    // The halves show that a width is not rounded first: 899.5 would become 900 and count as full.
    EXPECT_EQ(MainPaneState::widthClass(900), QStringLiteral("full"));
    EXPECT_EQ(MainPaneState::widthClass(899.5), QStringLiteral("medium"));
    EXPECT_EQ(MainPaneState::widthClass(720), QStringLiteral("medium"));
    EXPECT_EQ(MainPaneState::widthClass(719.5), QStringLiteral("compact"));
}

TEST(FileRowTextTable, SubtitleRulesInOrder)
{
    FileItem counted = item(QStringLiteral("Albums"), FileKind::folder);
    counted.childCount = 12;
    FileItem single = item(QStringLiteral("Albums"), FileKind::folder);
    single.childCount = 1;
    // The count stays unset, which is not the same as 0: the row then says "Folder" and gives no
    // number.
    FileItem uncounted = item(QStringLiteral("Albums"), FileKind::folder);
    FileItem tagged = item(QStringLiteral("song.mp3"), FileKind::audio);
    // With a type set and the deep flag on, this item meets three rules at once, so its media line
    // must win over both the containing folder and the type.
    tagged.type = QStringLiteral("audio/mpeg");
    MediaInfo media;
    media.artist = QStringLiteral("Band");
    media.album = QStringLiteral("Record");
    tagged.media = media;
    FileItem plain = item(QStringLiteral("notes.txt"), FileKind::document);
    plain.type = QStringLiteral("text/plain");
    // It has no type of its own, yet typeDescription may still find a text. The expected value
    // below therefore takes the kind's label only when that text is empty.
    FileItem untyped = item(QStringLiteral("blob"), FileKind::other);

    struct Case {
        const char* what;
        FileItem f;
        bool deep;
        QString expected;
    };
    // A folder's count holds during a deep search too. The plain file appears twice, and only the
    // flag differs: "Music" with it, the type description without.
    const QList<Case> cases = {
        {"counted folder", counted, false, QStringLiteral("12 items")},
        {"a folder of one", single, false, QStringLiteral("1 item")},
        {"counted folder during a deep search", counted, true, QStringLiteral("12 items")},
        {"folder not counted yet", uncounted, false, QStringLiteral("Folder")},
        {"media line first", tagged, true, media.subtitleLine()},
        {"deep search: containing folder", plain, true, QStringLiteral("Music")},
        {"type description", plain, false, plain.typeDescription()},
        {"kind label last", untyped, false, untyped.typeDescription().isEmpty() ? FileKind(FileKind::other).label()
                                                                                 : untyped.typeDescription()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileRowText::subtitle(c.f, c.deep), c.expected);
    }
    // Guards the media case above: with an empty line it would compare against nothing and prove
    // little.
    EXPECT_FALSE(media.subtitleLine().isEmpty());
}

TEST(FileRowTextTable, DashesDotsAndTitles)
{
    using T = FileRowText::CellTone;
    FileItem song = item(QStringLiteral("song.flac"), FileKind::audio);
    FileItem film = item(QStringLiteral("film.mkv"), FileKind::video);
    FileItem doc = item(QStringLiteral("a.pdf"), FileKind::document);
    // Facts still to come for playable items, absent for the rest.
    EXPECT_EQ(FileRowText::duration(song), (FileRowText::Cell{QStringLiteral("\u2013"), T::pending}));
    // The sign and the tone go together: an en dash or a middle dot for a fact still pending, an
    // em dash for one that will not come. A video already counts as absent for bpm, where a song
    // is pending.
    EXPECT_EQ(FileRowText::duration(doc), (FileRowText::Cell{QStringLiteral("\u2014"), T::absent}));
    EXPECT_EQ(FileRowText::bpm(song), (FileRowText::Cell{QStringLiteral("\u00B7"), T::pending}));
    EXPECT_EQ(FileRowText::bpm(film), (FileRowText::Cell{QStringLiteral("\u2014"), T::absent}));

    MediaInfo facts;
    facts.duration = 245;
    facts.bpm = 128;
    facts.bpmIsEstimated = true;
    facts.title = QStringLiteral("Tag Title");
    song.media = facts;
    // Compared with MediaInfo's own formatting, so this test does not fix how a time is written.
    EXPECT_EQ(FileRowText::duration(song).text, MediaInfo::time(245));
    // The third field is true because the tempo is an estimate; the text itself stays a plain
    // "128".
    EXPECT_EQ(FileRowText::bpm(song), (FileRowText::Cell{QStringLiteral("128"), T::value, true}));
    EXPECT_EQ(FileRowText::title(song), QStringLiteral("Tag Title"));
    // Without media facts there is no tag title, so the display name is used.
    EXPECT_EQ(FileRowText::title(doc), doc.displayName());

    // No birth time recorded (most Linux file systems through this API): an em dash.
    EXPECT_EQ(FileRowText::added(doc), QStringLiteral("\u2014"));
    // Only the dash is ruled out, not a wording checked, because the text may depend on the day
    // the test runs.
    doc.added = QDateTime::currentDateTimeUtc().addDays(-2);
    EXPECT_NE(FileRowText::added(doc), QStringLiteral("\u2014"));
    EXPECT_FALSE(FileRowText::modified(doc).isEmpty());
}

TEST(ColumnSorting, ClickRule)
{
    using S = MainPaneModel::Sort;
    // In a Sort the second value is true for ascending.
    struct Case {
        const char* what;
        S from;
        SortField clicked;
        S to;
    };
    // A click on the active column flips it. A click on another starts in that column's own
    // direction, whatever the old one was: name and kind ascending; modified, size, date added and
    // bpm descending. So duration ascending followed by a click on bpm gives bpm descending.
    const QList<Case> cases = {
        {"active title flips", {SortField::name, true}, SortField::name, {SortField::name, false}},
        {"flip back", {SortField::name, false}, SortField::name, {SortField::name, true}},
        {"size descending to name ascending", {SortField::size, false}, SortField::name, {SortField::name, true}},
        {"kind starts ascending", {SortField::name, false}, SortField::kind, {SortField::kind, true}},
        {"modified starts descending", {SortField::name, false}, SortField::modified, {SortField::modified, false}},
        {"size starts descending", {SortField::name, true}, SortField::size, {SortField::size, false}},
        {"date added starts descending", {SortField::name, true}, SortField::dateAdded, {SortField::dateAdded, false}},
        {"bpm from duration", {SortField::duration, true}, SortField::bpm, {SortField::bpm, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MainPaneModel::afterClick(c.from, c.clicked), c.to);
    }
}
