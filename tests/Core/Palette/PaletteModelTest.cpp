/*
 * Drives the palette model with no window, real clock or event loop, and checks the text folding
 * and path labels used alongside it. PaletteRig feeds the model six plain lists and callbacks that
 * read a clock field, queue delayed steps, record searches and count dismissals. A test fills the
 * lists, opens the model, sends queries, key moves, hovers or clicks, and reads back rows,
 * highlight and counters. A test that changes a list after opening calls rebuild or hitsChanged
 * before reading the rows again.
 */
#include "Core/Palette/PaletteModel.h"
#include "Core/Palette/PaletteText.h"
#include "Core/Palette/PathDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qm;
using Group = PaletteItem::Group;
using namespace std::chrono_literals;

namespace {

PaletteItem paletteTestItem(const QString& id, const QString& title, Group group, std::optional<QString> subtitle = {},
                            bool enabled = true)
{
    PaletteItem item;
    item.id = id;
    item.title = title;
    item.subtitle = std::move(subtitle);
    item.group = group;
    item.enabled = enabled;
    return item;
}

// Ids and titles are the same string, prefix plus index from 0, so ("a", 3) gives a0, a1, a2 and
// the query "a" matches each title at its start.
QList<PaletteItem> paletteTestMany(const QString& prefix, int count, Group group)
{
    QList<PaletteItem> out;
    for (int i = 0; i < count; ++i)
        out.append(paletteTestItem(prefix + QString::number(i), prefix + QString::number(i), group));
    return out;
}

QStringList paletteTestIds(const QList<PaletteItem>& items)
{
    QStringList out;
    for (const PaletteItem& item : items)
        out.append(item.id);
    return out;
}

// A model over fixed lists, a clock the test steps, and deferred steps the test runs.
struct PaletteRig {
    QList<PaletteItem> actions, cards, places, projects, collections, files;
    // Starts an hour past the clock's epoch, so the first reading is not the zero time point. It
    // moves only when a test assigns it.
    PaletteModel::Clock::time_point clock = PaletteModel::Clock::time_point{} + 1h;
    // Delay and step in the order the model asked for them. Nothing here waits: a step runs when
    // the test calls runDeferred, whatever its delay.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> deferred;
    bool animated = false;
    int dismissed = 0;
    QStringList searched;
    // Declared last because its callbacks read the fields above: they are constructed before the
    // model and destroyed after it. The callbacks capture this, so a rig must stay where it was
    // made; a copy's model would still read the old rig.
    PaletteModel model{
        {[this] { return actions; }, [this] { return cards; }, [this] { return places; }, [this] { return projects; },
         [this] { return collections; }, [this] { return files; }},
        {[this] { return clock; }, [this](std::chrono::milliseconds d, std::function<void()> f) { deferred.emplace_back(d, std::move(f)); },
         [this] { return animated; }, [this] { ++dismissed; }, [this](const QString& q) { searched.append(q); }}};

    void runDeferred()
    {
        // Takes the queue out before running it. A step may queue another one, and appending to
        // the vector being looped over would invalidate the loop; such a step waits for the next
        // call instead.
        auto pending = std::move(deferred);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly.
        deferred.clear();
        for (auto& [delay, step] : pending)
            step();
    }
};

} // namespace

TEST(PaletteText, FoldsCaseMarksAndWidth)
{
    // The rows cover accents dropped, upper case lowered, a full-width letter turned into its
    // plain form, and text that needs no change.
    const struct { const char* text; const char* folded; } cases[] = {
        {"\u00e9t\u00e9", "ete"}, {"Ebook", "ebook"}, {"\uFF21pple", "apple"}, {"abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PaletteText::fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded));
    }
    EXPECT_EQ(PaletteText::trimmed(QStringLiteral(" \tx y\t ")), QStringLiteral("x y"));
    EXPECT_EQ(PaletteText::trimmed(QStringLiteral("\nx")), QStringLiteral("\nx")); // line breaks are not trimmed
    EXPECT_TRUE(PaletteText::foldedQuery(QStringLiteral("   ")).isEmpty());
}

TEST(PaletteModel, RanksTitlePrefixTitleContainsThenSubtitle)
{
    PaletteRig rig;
    // Listed in the reverse of the expected order, so source order alone cannot pass. "Éject"
    // starts with the query (rank 0), "New Ejection" only contains it (rank 1), "Open" matches
    // through its subtitle (rank 2), and "Quit" drops out.
    rig.actions = {paletteTestItem("sub", "Open", Group::action, QStringLiteral("Eject the disk")),
                   paletteTestItem("mid", "New Ejection", Group::action),
                   paletteTestItem("pre", "\u00c9ject", Group::action), paletteTestItem("none", "Quit", Group::action)};
    rig.model.open();
    const struct { const char* query; QStringList ids; } cases[] = {
        {"\u00e9ject", {"pre", "mid", "sub"}},       // é matches É at rank 0; a subtitle match is rank 2
        {"EJECT", {"pre", "mid", "sub"}},
        {"\uFF25ject", {"pre", "mid", "sub"}},       // a full-width E
        {"zzz", {}},
        {"   ", {"sub", "mid", "pre", "none"}},      // spaces only: the default list
    };
    // One open model serves all the rows, so each query must replace the result of the one before,
    // including going from no matches back to the full list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        rig.model.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(paletteTestIds(rig.model.matches()), c.ids);
    }
}

// With no query each source gives a limited number of rows: of 12 actions 8 are kept, and the
// expected total is 8 + 2 + 3 + 4 + 4 = 21. The five files add nothing to it.
TEST(PaletteModel, EmptyQueryTakesQuotasAndNoFiles)
{
    PaletteRig rig;
    rig.actions = paletteTestMany("a", 12, Group::action);
    rig.places = paletteTestMany("p", 2, Group::place);
    rig.projects = paletteTestMany("r", 5, Group::place);
    rig.collections = paletteTestMany("c", 9, Group::collection);
    rig.cards = paletteTestMany("d", 15, Group::dashboard);
    rig.files = paletteTestMany("f", 5, Group::file);
    rig.model.open();
    EXPECT_EQ(rig.model.matches().size(), 8 + 2 + 3 + 4 + 4);
    // Five sources yield four headings, because places and projects are both Group::place and
    // share one section. Sections follow the group order, with Dashboard second although the cards
    // were filled in last.
    QStringList headings;
    for (const auto& section : rig.model.sections())
        headings.append(PaletteItem::groupTitle(section.group));
    EXPECT_EQ(headings, (QStringList{"Actions", "Dashboard", "Library", "Collections"}));
}

// Choosing and listing are separate steps. The three rank-0 items are taken first, which leaves 40
// - 3 = 37 places for the 45 commands: a0 to a36 stay and a37 is the first left out. The chosen
// rows are then listed by group, so the better ranked items still end up at the bottom.
TEST(PaletteModel, CapsAtFortyByRankThenListsByGroup)
{
    PaletteRig rig;
    for (int i = 0; i < 45; ++i)
        rig.actions.append(paletteTestItem("a" + QString::number(i), "Go x" + QString::number(i), Group::action)); // rank 1
    rig.places = {paletteTestItem("place", "xylo", Group::place)};                                                // rank 0
    rig.projects = {paletteTestItem("project", "xray", Group::place)};                                            // rank 0
    rig.files = {paletteTestItem("file", "x.txt", Group::file)};                                                  // rank 0
    rig.model.open();
    rig.model.setQuery(QStringLiteral("x"));
    const QStringList ids = paletteTestIds(rig.model.matches());
    ASSERT_EQ(ids.size(), 40);
    EXPECT_TRUE(ids.contains("file")); // a rank-0 file wins a place over rank-1 commands
    EXPECT_EQ(ids.first(), "a0");      // listed by group: every command before the places
    EXPECT_EQ(ids.mid(37), (QStringList{"place", "project", "file"}));
    EXPECT_FALSE(ids.contains("a37"));
}

TEST(PaletteModel, KeysWrapAndTypingHighlightsTheFirstRow)
{
    PaletteRig rig;
    rig.model.open();
    rig.model.move(1); // no rows: nothing, and a hover right after still counts
    rig.actions = paletteTestMany("a", 3, Group::action);
    // The actions were added after open, so the model has to read its sources again before "a2"
    // can be hovered.
    rig.model.rebuild(true);
    rig.model.hover("a2");
    EXPECT_EQ(rig.model.highlighted(), 2);
    // Each step starts from the row the last one left. From row 2 of three, +1 wraps to 0, -1
    // wraps back to 2, -1 goes to 1 and +1 returns to 2.
    const struct { int step; int expected; } steps[] = {{1, 0}, {-1, 2}, {-1, 1}, {1, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        rig.model.move(s.step);
        EXPECT_EQ(rig.model.highlighted(), s.expected);
    }
    // All three rows still match "a", so the highlight goes from 2 to 0 because of the typing, not
    // because its row vanished.
    rig.model.setQuery(QStringLiteral("a"));
    EXPECT_EQ(rig.model.highlighted(), 0);
    // One entry in all: opening, moving and rebuilding did not ask for a search, only the typed
    // query did.
    EXPECT_EQ(rig.searched, QStringList{"a"});
}

// After a key press, rows may scroll under a resting pointer, and the hover that causes must not
// steal the highlight. The hold includes its limit: at 250 ms the hover is still ignored, at 251
// ms it counts.
TEST(PaletteModel, HoverWaitsAQuarterSecondAfterAKey)
{
    PaletteRig rig;
    rig.actions = paletteTestMany("a", 3, Group::action);
    rig.model.open();
    rig.model.move(1);
    EXPECT_TRUE(rig.model.scrollFollows());
    const struct { std::chrono::milliseconds after; int expected; } cases[] = {{100ms, 1}, {250ms, 1}, {251ms, 2}};
    // The offsets are measured from the key press, not from the previous case, so the clock is set
    // from this saved time instead of being advanced.
    const auto keyTime = rig.clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.count());
        rig.clock = keyTime + c.after;
        rig.model.hover("a2");
        EXPECT_EQ(rig.model.highlighted(), c.expected);
    }
    // The accepted hover also ends scroll following, which the key press had turned on; otherwise
    // the list would scroll under the pointer.
    EXPECT_FALSE(rig.model.scrollFollows());
}

// The highlight follows the item's id first and its row number second. When new hits arrive, the
// same id is looked for; if it is gone the row number stays, provided the list still has such a
// row, and otherwise the highlight returns to the first row.
TEST(PaletteModel, NewHitsKeepTheHighlightedItem)
{
    PaletteRig rig;
    rig.files = paletteTestMany("f", 4, Group::file);
    rig.model.open();
    rig.model.setQuery(QStringLiteral("f"));
    rig.model.move(2);
    ASSERT_EQ(rig.model.matches()[2].id, "f2");
    // Put in front and also matching "f", so f2 shifts from row 2 to row 3 and a highlight kept by
    // number would land on f1.
    rig.files.prepend(paletteTestItem("new", "f new", Group::file));
    rig.model.hitsChanged();
    EXPECT_EQ(rig.model.matches()[rig.model.highlighted()].id, "f2"); // moved, still highlighted
    rig.files = paletteTestMany("f", 1, Group::file);
    rig.model.hitsChanged();                                          // f2 gone and no third row: the first
    EXPECT_EQ(rig.model.highlighted(), 0);
    rig.files = paletteTestMany("f", 4, Group::file);
    rig.model.hitsChanged();
    rig.model.move(2);
    // The list becomes f0, f1, f3, x, so row 2 now holds f3.
    rig.files.removeAt(2);
    rig.files.append(paletteTestItem("x", "f x", Group::file));
    rig.model.hitsChanged();                                          // f2 gone, a third row remains: it stays
    EXPECT_EQ(rig.model.highlighted(), 2);
}

// A disabled item refuses both Return and a click: false comes back, nothing runs and the palette
// stays open. An enabled one runs once, and the palette then closes and clears its query.
TEST(PaletteModel, ReturnRunsOnlyEnabledItemsAndCloses)
{
    PaletteRig rig;
    int ran = 0;
    rig.actions = {paletteTestItem("off", "Extract", Group::action, {}, false), paletteTestItem("on", "Eject", Group::action)};
    rig.actions[0].run = [&] { ++ran; };
    rig.actions[1].run = [&] { ++ran; };
    rig.model.open();
    EXPECT_FALSE(rig.model.activate());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(rig.dismissed, 0);
    EXPECT_FALSE(rig.model.click(0));
    // Both titles start with "e" and keep their source order, so the highlight begins on the
    // disabled row 0 and one step down reaches "Eject".
    rig.model.setQuery(QStringLiteral("e"));
    rig.model.move(1);
    EXPECT_TRUE(rig.model.activate());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(rig.dismissed, 1);
    EXPECT_TRUE(rig.model.query().isEmpty());
}

TEST(PaletteModel, ClosingRemovesAtOnceOrLaterButNeverAReopenedPalette)
{
    // Without animation, closing dismisses directly and queues nothing. With it, one step is
    // queued and dismisses when run, unless the palette was opened again in between; the step
    // still runs then but must do nothing.
    const struct { bool animated; bool reopen; int dismissedAtOnce; int dismissedLater; std::size_t deferred; } cases[] = {
        {false, false, 1, 1, 0}, {true, false, 0, 1, 1}, {true, true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animated << c.reopen);
        PaletteRig rig;
        rig.animated = c.animated;
        rig.actions = paletteTestMany("a", 3, Group::action);
        rig.model.open();
        rig.model.setQuery(QStringLiteral("a1"));
        rig.model.close();
        EXPECT_EQ(rig.dismissed, c.dismissedAtOnce);
        // An assertion that ends the test, because front() below needs a queue that is not empty.
        ASSERT_EQ(rig.deferred.size(), c.deferred);
        if (c.deferred) {
            EXPECT_EQ(rig.deferred.front().first, PaletteModel::removalDelay);
        }
        if (c.reopen)
            rig.model.open();
        rig.runDeferred();
        EXPECT_EQ(rig.dismissed, c.dismissedLater);
        EXPECT_EQ(rig.model.shown(), c.reopen);
        EXPECT_TRUE(rig.model.query().isEmpty());
        EXPECT_EQ(rig.model.highlighted(), 0);
    }
}

// The shell's opening spring (response 0.42 s, damping fraction 0.74): from rest at 0, past 1 by
// about 3 % at its first peak (half a damped period, 0.312 s), then settled.
TEST(PaletteModel, OpeningSpringRisesOvershootsOnceAndSettles)
{
    struct Case {
        double seconds;
        double low, high;
    };
    // Times before the start count as 0. At 0.66 s and later the bounds demand exactly 1: a damped
    // spring only approaches its target, so the curve has to be cut off by then.
    for (const Case& c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{0.05, 0.18, 0.20}, Case{0.15, 0.77, 0.79},
                          Case{0.3123, 1.0310, 1.0320}, Case{0.5, 1.002, 1.004}, Case{0.66, 1, 1}, Case{5, 1, 1}}) {
        SCOPED_TRACE(c.seconds);
        const double v = PaletteModel::unfoldAt(c.seconds);
        EXPECT_GE(v, c.low);
        EXPECT_LE(v, c.high);
    }
    double peak = 0;
    double last = 0;
    // Samples every millisecond to check the shape between the points above: strictly rising up to
    // 312 ms, and within 0.001 of 1 from 640 ms on, so that the cut to exactly 1 cannot be seen.
    for (int ms = 0; ms <= 700; ++ms) {
        const double v = PaletteModel::unfoldAt(ms / 1000.0);
        peak = std::max(peak, v);
        if (ms > 0 && ms <= 312) {
            EXPECT_GT(v, last) << "rising until its peak, " << ms << " ms";
        }
        if (ms >= 640) {
            EXPECT_NEAR(v, 1, 0.001) << "no visible step where the spring ends, " << ms << " ms";
        }
        last = v;
    }
    // For damping 0.74 the overshoot is exp(-pi * 0.74 / sqrt(1 - 0.74^2)), about 0.0315.
    EXPECT_NEAR(peak, 1.0315, 0.0005);
}

// Home and user name are passed in, so the result does not depend on who runs the test. The home
// folder becomes one label and the user's mount folder is dropped. Home, a, b, c, d would be five
// labels, so only the last three stay, after an ellipsis. The root has no folder name to show and
// stays "/".
TEST(PathDisplay, Breadcrumbs)
{
    const struct { const char* folder; const char* label; } cases[] = {
        {"/home/ana", "Home"},
        {"/home/ana/Documents", "Home \u25B8 Documents"},
        {"/home/ana/a/b/c/d", "\u2026 \u25B8 b \u25B8 c \u25B8 d"},
        {"/home/anabel/x", "home \u25B8 anabel \u25B8 x"},     // another user's home is not "Home"
        {"/media/ana/USB Stick/Photos", "USB Stick \u25B8 Photos"},
        {"/run/media/ana/Backup", "Backup"},
        {"/media/bob/Disk", "media \u25B8 bob \u25B8 Disk"},  // only the user's own mount folder is dropped
        {"/", "/"},
        {"/usr/share", "usr \u25B8 share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(PathDisplay::breadcrumb(QString::fromUtf8(c.folder), QStringLiteral("/home/ana"), QStringLiteral("ana")),
                  QString::fromUtf8(c.label));
    }
}
