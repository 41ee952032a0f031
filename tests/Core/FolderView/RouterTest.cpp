/*
 * Drives the fixture's router with presses, drags, releases and click counts, then reads the
 * outcome from the browser's selection and focus, the press result, the window's presenter and the
 * recorded plays and inspections. Several tests run a table of cases over one browser and router,
 * so state left by a case carries over unless the loop resets it. Time is the fixture's now value,
 * moved by hand, so limits can be hit to the exact millisecond. A press acts at once or leaves its
 * change for the release.
 */
#include "FolderViewFixture.h"

#include "Core/Browser/Browser.h"
#include "Core/Window/WindowPresenter.h"

#include <QFileInfo>

using namespace foldertest;
using Result = qm::FileClickDispatcher::PressResult;

namespace {

// One event of a sequence fed to the router.
struct Ev {
    // Only a press reads row, mods and count; at serves presses and drags, and the other kinds use
    // none of them.
    enum Kind { press, release, drag, dragStart, elsewhere } kind;
    const char* row = nullptr;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QPointF at = {10, 10};
    int count = 1;
};

Ev P(const char* row, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {Ev::press, row, mods}; }
Ev R() { return {Ev::release}; }
// The distance is taken from (10, 10), the default point of a press, so D(7.1) is a move to (17.1,
// 10).
Ev D(double dx, double dy = 0) { return {Ev::drag, nullptr, Qt::NoModifier, QPointF(10 + dx, 10 + dy)}; }

class Router : public RouterFixture {
protected:
    void run(const QList<Ev>& events)
    {
        for (const Ev& e : events) {
            switch (e.kind) {
            case Ev::press: press(e.row, e.at, e.mods, e.count); break;
            case Ev::release: router->release(); break;
            case Ev::drag: router->drag(e.at); break;
            case Ev::dragStart: router->dragStarted(); break;
            case Ev::elsewhere: router->pressElsewhere(); break;
            }
        }
    }
};

} // namespace

TEST_F(Router, PressAndReleaseSequences)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Shift from A to C selects A, B and C and leaves the focus on C. Cases that keep this
    // selection therefore expect the focus C, and those that collapse it expect B.
    const QList<Ev> threeSelected = {P("A"), R(), P("C", shift), R()};
    // The drag limit is a straight-line distance and must be exceeded: D(7) is still a click,
    // while D(5, 5) is about 7.07 points and counts as a drag although neither axis reaches 7.
    const struct {
        const char* title;
        QList<Ev> before;              // run, then `selectedBefore` is checked
        std::initializer_list<const char*> selectedBefore;
        QList<Ev> after;
        std::initializer_list<const char*> selectedAfter;
        const char* focus;
    } cases[] = {
        {"a plain press selects at once", {P("B")}, {"B"}, {R()}, {"B"}, "B"},
        {"a plain press in a multi-selection waits for the release",
         threeSelected + QList<Ev>{P("B")}, {"A", "B", "C"}, {R()}, {"B"}, "B"},
        {"a drag of more than 7 points keeps the multi-selection",
         threeSelected + QList<Ev>{P("B"), D(7.1)}, {"A", "B", "C"}, {R()}, {"A", "B", "C"}, "C"},
        {"a move of exactly 7 points still collapses",
         threeSelected + QList<Ev>{P("B"), D(7)}, {"A", "B", "C"}, {R()}, {"B"}, "B"},
        {"a diagonal move just over 7 points is a drag",
         threeSelected + QList<Ev>{P("B"), D(5, 5)}, {"A", "B", "C"}, {R()}, {"A", "B", "C"}, "C"},
        {"a drag source starting clears the deferred change",
         threeSelected + QList<Ev>{P("B"), {Ev::dragStart}}, {"A", "B", "C"}, {R()}, {"A", "B", "C"}, "C"},
        {"Ctrl adds an unselected item at once", {P("A"), R(), P("D", ctrl)}, {"A", "D"}, {R()}, {"A", "D"}, "D"},
        {"Ctrl removes a selected item only on release",
         {P("A"), R(), P("D", ctrl), R(), P("A", ctrl)}, {"A", "D"}, {R()}, {"D"}, "D"},
        {"Ctrl on a selected item then a drag removes nothing",
         {P("A"), R(), P("D", ctrl), R(), P("A", ctrl), D(8)}, {"A", "D"}, {R()}, {"A", "D"}, "D"},
        {"Shift selects the range from the anchor", {P("B"), R(), P("D", shift)}, {"B", "C", "D"}, {R()},
         {"B", "C", "D"}, "D"},
        {"a second Shift range starts from the same anchor",
         {P("B"), R(), P("D", shift), R(), P("A", shift)}, {"A", "B"}, {R()}, {"A", "B"}, "A"},
        {"a press elsewhere drops the deferred change",
         threeSelected + QList<Ev>{P("B"), {Ev::elsewhere}}, {"A", "B", "C"}, {R()}, {"A", "B", "C"}, "C"},
        {"a release with nothing deferred changes nothing", {P("E"), R()}, {"E"}, {R(), R()}, {"E"}, "E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Selection and focus are two values and both are cleared. The router needs no reset, as
        // the sequences in after all end with a release, which leaves nothing pending.
        browser->setSelected({});
        browser->setSelection(std::nullopt);
        run(c.before);
        EXPECT_EQ(browser->selected(), ids(c.selectedBefore));
        run(c.after);
        EXPECT_EQ(browser->selected(), ids(c.selectedAfter));
        EXPECT_EQ(browser->selection().value_or(QString()), id(c.focus));
        EXPECT_FALSE(router->hasPendingRelease());
    }
}

TEST_F(Router, ModifierClicksAreTakenPlainClicksGoOn)
{
    // passOn does not mean that nothing happened: a plain press selects its item as well, as the
    // cases above show, but lets the event go on.
    EXPECT_EQ(press("A"), Result::passOn);
    EXPECT_EQ(press("B", {10, 10}, Qt::ControlModifier), Result::taken);
    EXPECT_EQ(press("C", {10, 10}, Qt::ShiftModifier), Result::taken);
    EXPECT_EQ(press("C", {10, 10}, Qt::NoModifier, 2), Result::passOn);
}

TEST_F(Router, DoubleClickUnderEverySetting)
{
    const qm::FileItem audio = [] { auto f = file(QStringLiteral("song.mp3"), 1, qm::FileKind::audio); return f; }();
    const qm::FileItem audio2 = file(QStringLiteral("tune.flac"), 1, qm::FileKind::audio);
    const qm::FileItem video = file(QStringLiteral("clip.mp4"), 1, qm::FileKind::video);
    const qm::FileItem doc = file(QStringLiteral("notes.pdf"), 1, qm::FileKind::document);
    const QString target = QFileInfo(qmtest::makeTempDir(QStringLiteral("into"))).canonicalFilePath();
    qm::FileItem dir = folder(QStringLiteral("into"));
    dir.path = target;

    using A = qm::DoubleClickAction;
    const struct {
        const char* title;
        A action;
        qm::FileItem item;
        const char* expect; // "navigate", "preview", "play", "inspect"
        QStringList queue;
    } cases[] = {
        {"folder, open", A::open, dir, "navigate", {}},
        {"folder, quick look", A::quickLook, dir, "navigate", {}},
        {"folder, inspect", A::inspect, dir, "navigate", {}},
        {"document, open", A::open, doc, "preview", {}},
        {"audio, open: plays with the visible audio", A::open, audio, "play", {"song.mp3", "tune.flac"}},
        {"video, open: plays alone", A::open, video, "play", {"clip.mp4"}},
        {"audio, quick look: previews", A::quickLook, audio, "preview", {}},
        {"video, quick look: previews", A::quickLook, video, "preview", {}},
        {"document, inspect", A::inspect, doc, "inspect", {}},
        {"audio, inspect", A::inspect, audio, "inspect", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A case that navigates leaves the browser at target, so each case begins in another
        // folder; otherwise the location check could be decided by the case before.
        browser->navigate(qmtest::makeTempDir(QStringLiteral("start")));
        // The listing of the new folder has to end first, or its result could replace the items
        // set next.
        browsertest::settle(*browser);
        browser->setItems({audio, audio2, video, doc, dir});
        qm::WindowPresenter::of(*browser).setPreviewItem(std::nullopt);
        played.clear();
        playQueue.clear();
        inspected = 0;
        action = c.action;
        now += 10'000;
        router->press(*browser, c.item, {{10, 10}, 1, Qt::NoModifier, true});
        router->release();
        router->press(*browser, c.item, {{10, 10}, 2, Qt::NoModifier, true});
        router->release();
        const QString expect = QString::fromLatin1(c.expect);
        // Each check is an equality of two conditions, so a case also proves that the other
        // outcomes did not happen: for "preview" the location must differ from target, played must
        // be empty and inspected must be 0.
        EXPECT_EQ(browser->location() == target, expect == QLatin1String("navigate"));
        EXPECT_EQ(qm::WindowPresenter::of(*browser).previewItem().has_value(), expect == QLatin1String("preview"));
        if (expect == QLatin1String("preview")) {
            EXPECT_EQ(qm::WindowPresenter::of(*browser).previewItem()->path, c.item.path);
        }
        EXPECT_EQ(!played.isEmpty(), expect == QLatin1String("play"));
        if (expect == QLatin1String("play")) {
            EXPECT_EQ(played, c.item.name);
            EXPECT_EQ(playQueue, c.queue);
        }
        EXPECT_EQ(inspected, expect == QLatin1String("inspect") ? 1 : 0);
        if (expect != QLatin1String("navigate")) {
            EXPECT_EQ(browser->selected(), QSet<QString>{c.item.path});
        }
    }
}

TEST_F(Router, TripleClickActsAsOneClick)
{
    action = qm::DoubleClickAction::quickLook;
    qm::ClickCounter counter;
    int counts[3];
    for (int i = 0; i < 3; ++i) {
        // The presses come at 0, 150 and 300 ms, each within 400 ms of the one before and on the
        // same point, so they count 1, 2, 3.
        counts[i] = counter.press({10, 10}, now + i * 150, 400);
        press("B", {10, 10}, Qt::NoModifier, counts[i]);
        router->release();
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 3);
    // The second press previewed; the third (a click count of 3) did nothing more than select.
    qm::WindowPresenter::of(*browser).setPreviewItem(std::nullopt);
    // In the loop the preview from the second press was already up and kept the router idle, so
    // the third press is made again here with the preview cleared.
    press("B", {10, 10}, Qt::NoModifier, 3);
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).previewItem().has_value());
    EXPECT_EQ(browser->selected(), ids({"B"}));

    // The counter starts again after the interval or a move beyond the distance.
    EXPECT_EQ(counter.press({10, 10}, now + 2000, 400), 1);
    EXPECT_EQ(counter.press({30, 10}, now + 2100, 400), 1);
    // Exactly 400 ms after the press before, on the same point, still counts as a second press:
    // the interval includes its end.
    EXPECT_EQ(counter.press({30, 10}, now + 2500, 400), 2);
}

TEST_F(Router, HeartClaimRadiusAndLifetime)
{
    action = qm::DoubleClickAction::quickLook;
    // The field later is the time from the claim to the press. Both limits are exclusive: a press
    // is covered at less than 8 points and less than 800 ms, twice the 400 ms interval.
    const struct {
        const char* title;
        QPointF second;
        qint64 later;
        bool activates;
    } cases[] = {
        {"on the claim", {10, 10}, 100, false},
        {"7.9 points away", {17.9, 10}, 100, false},
        {"8 points away", {18, 10}, 100, true},
        {"just before twice the interval", {10, 10}, 799, false},
        {"at twice the interval the claim lapses", {10, 10}, 800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A preview left from the case before would both decide the check below and keep the
        // router idle.
        qm::WindowPresenter::of(*browser).setPreviewItem(std::nullopt);
        router->claimClick(QPointF(10, 10));
        now += c.later;
        press("A", c.second, Qt::NoModifier, 2);
        EXPECT_EQ(qm::WindowPresenter::of(*browser).previewItem().has_value(), c.activates);
        now += 10'000;
    }
    // A claim without a point covers every place; a check does not use it up.
    router->claimClick(std::nullopt);
    EXPECT_TRUE(router->clickWasClaimed(QPointF(500, 500)));
    EXPECT_TRUE(router->clickWasClaimed(QPointF(500, 500)));
}

TEST_F(Router, SecondClickSwallowedAfterPalette)
{
    press("A");
    router->swallowSecondClick();
    action = qm::DoubleClickAction::quickLook;
    // The press is taken before it can select or open: A stays selected and no preview appears.
    EXPECT_EQ(press("B", {10, 10}, Qt::NoModifier, 2), Result::taken);
    EXPECT_EQ(browser->selected(), ids({"A"}));
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).previewItem().has_value());
    // The press above did not use up the swallowing; it ends by time, at 400 ms, and covers a
    // second click but not a first one.
    EXPECT_TRUE(router->swallowsClick(2));
    EXPECT_FALSE(router->swallowsClick(1));
    now += 400;
    EXPECT_FALSE(router->swallowsClick(2));
}

TEST_F(Router, IdleWhileOtherScreensOrModalsAreUp)
{
    bool video = false;
    services.videoShown = [&] { return video; };
    qm::WindowPresenter& window = qm::WindowPresenter::of(*browser);
    const auto request = [&](const char* id) {
        // The id is copied because the returned function outlives this call; a captured reference
        // to the parameter would dangle.
        return [&window, id](bool on) { window.present(QString::fromLatin1(id), on); };
    };
    const struct {
        const char* title;
        std::function<void(bool)> set;
        // True only for the video player: there the mouse is idle but Down still moves the
        // selection from A to B.
        bool keysStillWork;
    } cases[] = {
        {"command palette", [&](bool on) { window.setShowCommandCenter(on); }, false},
        {"dashboard", [&](bool on) { browser->setShowStorage(on); }, false},
        {"duplicates review", [&](bool on) { browser->setShowDuplicates(on); }, false},
        {"first run", request("firstRun"), false},
        {"product tour", [&](bool on) { window.setTourActive(on); }, false},
        {"video player", [&](bool on) { video = on; }, true},
        {"a view's own sheet", request("shelf"), false},
        {"a store prompt", request("storePrompt"), false},
        {"the preview", [&](bool on) { window.setPreviewItem(on ? std::optional(row("E")) : std::nullopt); }, false},
        {"the Trash question", [&](bool on) { window.setPendingTrash(on ? std::optional(QStringList{id("E")}) : std::nullopt); }, false},
        {"a modal window", [&](bool on) { modalWindow = on; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        press("A");
        router->release();
        c.set(true);
        EXPECT_EQ(press("C"), Result::passOn);
        // With the router active a Ctrl press is taken, so passOn here shows that it is idle. The
        // plain press above gives passOn either way and is told apart only by the selection.
        EXPECT_EQ(press("D", {10, 10}, Qt::ControlModifier), Result::passOn);
        router->release();
        EXPECT_EQ(browser->selected(), ids({"A"}));
        EXPECT_EQ(key(Qt::Key_Down), c.keysStillWork);
        EXPECT_EQ(browser->selected(), c.keysStillWork ? ids({"B"}) : ids({"A"}));
        // Taking the screen away is enough to wake the router: the next press selects C with no
        // other reset. It also keeps this case from locking the next one.
        c.set(false);
        EXPECT_EQ(press("C"), Result::passOn);
        EXPECT_EQ(browser->selected(), ids({"C"}));
    }
}
