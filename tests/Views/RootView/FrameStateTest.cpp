// The window's state against the shared models, the per-window context, and the resize handles'
// logic with their cursor.
#include "ResizeHandles/PaneResizeDrag.h"
#include "ResizeHandles/StackResizeDrag.h"
#include "RootView/RootState.h"
#include "Core/Archive/ArchiveService.h"
#include "RootView/WindowContext.h"
#include "Core/Browser/Browser.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Models/FileItem.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"
#include "Core/Window/WindowPresenter.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

using namespace qm;
using namespace std::chrono_literals;

namespace {
// A browser of its own on a fresh folder, so the tests never depend on the shared one.
std::unique_ptr<Browser> makeBrowser()
{
    // The settings callback hands back a default-constructed BrowserSettings, so changes a test
    // makes to AppSettings do not reach this browser through it.
    const QString folder = qmtest::makeTempDir(QStringLiteral("browse"));
    return std::make_unique<Browser>(folder, [] { return BrowserSettings{}; });
}

// QGuiApplication exposes just the top override cursor, not the number pushed, so the depth has to
// be found by popping. The stack is the same on return, which lets a test call this in the middle
// of a drag.
int overrideCursorDepth()
{
    // Counts by unwinding, then puts the stack back.
    QList<QCursor> stack;
    // overrideCursor() returns null once the stack is empty, which ends the loop. The cursor is
    // copied before the restore, because popping destroys the one the pointer refers to.
    while (const QCursor* c = QGuiApplication::overrideCursor()) {
        stack.prepend(*c);
        QGuiApplication::restoreOverrideCursor();
    }
    // Prepending left the bottom cursor first, so pushing from front to back restores the old
    // order.
    for (const QCursor& c : stack)
        QGuiApplication::setOverrideCursor(c);
    return int(stack.size());
}
} // namespace

// Four requests stand at the same time and are dismissed one by one. The sheet follows a fixed
// priority, not the order of the requests: the preview is asked for last and is shown first.
TEST(RootState, EscapeOnTheShownSheetClearsOnlyItsRequest)
{
    auto browser = makeBrowser();
    RootState state;
    state.setBrowserObject(browser.get());
    const QString file = qmtest::makeTempDir(QStringLiteral("items")) + "/a.txt";
    ASSERT_TRUE(qmtest::writeFile(file, "a"));

    // Rename and preview are requests held by the browser's WindowPresenter, while the extract and
    // copy queue picks are set on RootState itself. The sheet is chosen across both sources.
    qm::WindowPresenter::of(*browser).setRenameTargets(QStringList{file});
    state.setExtractPicking(QStringLiteral("/d/x.zip"));
    state.setCopyQueuePicking(true);
    qm::WindowPresenter::of(*browser).setPreviewItem(FileItem::make(file));
    ASSERT_EQ(state.sheetKind(), "preview");

    QStringList shown;
    // The loop ends because each dismissal takes away the request it names, which lets the next
    // one up. The id is recorded before the dismissal, since afterwards it already belongs to the
    // next sheet.
    while (!state.sheetKind().isEmpty()) {
        shown << state.sheetId();
        state.dismissSheet(state.sheetId());   // what Escape and the Close button do
    }
    // The ids of the preview and the extract sheet carry their payload, a file URL and an archive
    // path. Rename and copyQueue are bare names.
    EXPECT_EQ(shown, (QStringList{"preview:" + QUrl::fromLocalFile(file).toString(), "rename", "extract:/d/x.zip",
                                  "copyQueue"}));
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).previewItem().has_value());
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).renameTargets().has_value());

    // Dismissing every request at once is a separate, explicit call.
    qm::WindowPresenter::of(*browser).setRenameTargets(QStringList{file});
    // One request from the presenter and one from the state itself stand again, so dismissSheets()
    // has to clear both sources.
    state.setCopyQueuePicking(true);
    state.dismissSheets();
    EXPECT_TRUE(state.sheetKind().isEmpty());
    EXPECT_FALSE(state.copyQueuePicking());
}

TEST(RootState, ARequestOfHigherPriorityReplacesTheSheetAndTheOtherWaits)
{
    auto browser = makeBrowser();
    RootState state;
    state.setBrowserObject(browser.get());
    // The spy is attached before the first request, so that the count at the end covers each step.
    QSignalSpy changes(&state, &RootState::sheetChanged);
    qm::WindowPresenter::of(*browser).setRenameTargets(QStringList{"/d/a"});
    EXPECT_EQ(state.sheetId(), "rename");
    qm::WindowPresenter::of(*browser).setRenameTargets(QStringList{"/d/a", "/d/b"});   // same sheet, new payload
    EXPECT_EQ(state.sheetId(), "rename");
    // The id alone does not tell that the sheet's content changed; the paths have to be read
    // again.
    EXPECT_EQ(state.sheetPaths().size(), 2);
    const QString file = qmtest::makeTempDir(QStringLiteral("p")) + "/b.txt";
    ASSERT_TRUE(qmtest::writeFile(file, "b"));
    qm::WindowPresenter::of(*browser).setPreviewItem(FileItem::make(file));
    EXPECT_EQ(state.sheetKind(), "preview");
    qm::WindowPresenter::of(*browser).setPreviewItem(std::nullopt);                    // the preview's own close
    EXPECT_EQ(state.sheetKind(), "rename");
    // The four changes are the rename raised, its paths replaced, the preview raised over it and
    // the preview cleared. The second is signalled although the id stays "rename", so a listener
    // learns of the new paths.
    EXPECT_EQ(changes.count(), 4);
}

TEST(RootState, MoveToTrashSubmitsOneJobAndCancelSubmitsNone)
{
    auto browser = makeBrowser();
    RootState state;
    state.setBrowserObject(browser.get());
    const QString dir = qmtest::makeTempDir(QStringLiteral("trash"));
    const QString a = dir + "/a.txt", b = dir + "/b.txt";
    ASSERT_TRUE(qmtest::writeFile(a, "a"));
    ASSERT_TRUE(qmtest::writeFile(b, "b"));

    // The byte count is optional. With it the message speaks of the total size; the second request
    // further down leaves it out.
    qm::WindowPresenter::of(*browser).setPendingTrash(QStringList{a, b}, 2048);
    EXPECT_TRUE(state.trashAsked());
    EXPECT_EQ(state.trashPrompt(), "Move 2 items to the Trash?");
    EXPECT_TRUE(state.trashMessage().startsWith("These add up to "));
    state.cancelTrash();
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).pendingTrash().has_value());
    // The size goes together with the paths, so a later question without a size cannot show the
    // old one.
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).pendingTrashBytes().has_value());
    // The queue is shared by the process, so this also relies on no job being left in it when the
    // test starts.
    EXPECT_TRUE(FileOperationQueue::shared().jobs().isEmpty());
    EXPECT_TRUE(QFile::exists(a));

    qm::WindowPresenter::of(*browser).setPendingTrash(QStringList{a});
    // A single item is named by its file name in curly quotes, where two or more are counted.
    EXPECT_EQ(state.trashPrompt(), "Move “a.txt” to the Trash?");
    state.confirmTrash();
    EXPECT_FALSE(state.trashAsked());
    // The job runs after confirmTrash() has returned, hence the wait. The history entry gets a
    // wait of its own, as it need not be there at the moment the file disappears.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFile::exists(a); }, 10s));
    EXPECT_TRUE(QFile::exists(b));
    ASSERT_TRUE(qmtest::waitUntil([] { return !FileOperationQueue::shared().history().isEmpty(); }, 10s));
    EXPECT_EQ(FileOperationQueue::shared().history().first().kind, FileOperationKind::trash);
}

TEST(RootState, NoticeRecoveryClearsTheNoticeBeforeItRuns)
{
    RootState state;
    bool noticeGoneWhenRun = false;
    // The callback looks at the queue's notice while it runs. A check after recoverNotice() would
    // find the notice gone in either order and prove nothing about which came first.
    NoticeRecovery recovery{QStringLiteral("Choose Another Folder…"),
                            [&] { noticeGoneWhenRun = !FileOperationQueue::shared().notice().has_value(); }};
    // The notice is set on the shared queue, and the state shows it without being handed the
    // queue. The "more" text is what makes it expandable.
    FileOperationQueue::shared().setNotice(OperationNotice::make(
        "Some files were not changed", {"a: denied"}, QStringLiteral("more"), recovery));
    EXPECT_TRUE(state.noticeShown());
    EXPECT_EQ(state.noticeRecoveryTitle(), "Choose Another Folder…");
    EXPECT_TRUE(state.noticeCanExpand());
    state.expandNotice();
    EXPECT_FALSE(state.noticeCanExpand());   // expanded: no "Show Details" any more
    EXPECT_TRUE(state.noticeBody().contains("more"));
    state.recoverNotice();
    EXPECT_TRUE(noticeGoneWhenRun);
    EXPECT_FALSE(state.noticeShown());
}

TEST(RootState, ConflictAnswersCarryTheShownConflict)
{
    RootState state;
    QSignalSpy answers(&state, &RootState::conflictAnswered);
    // The conflict is set directly on the state, without an extraction, so the test covers just
    // the wording and the signal.
    state.setConflict(RootState::Conflict{{"/d/out/a", "/d/out/b"}, "/d/out/Pack"});
    EXPECT_EQ(state.conflictPrompt(), "2 items already exist.");
    state.answerConflict("keepBoth");
    // An assertion that stops the test, because at(0) below needs a recorded signal.
    ASSERT_EQ(answers.count(), 1);
    // Argument 1 is the destination and argument 2 the answer, converted from the string
    // "keepBoth" to the enum value.
    EXPECT_EQ(answers.at(0).at(1).toString(), "/d/out/Pack");
    EXPECT_EQ(answers.at(0).at(2).value<RootState::ConflictAnswer>(), RootState::ConflictAnswer::keepBoth);
    EXPECT_FALSE(state.conflictAsked());
    state.setConflict(RootState::Conflict{{"/d/out/a"}, "/d/out/Pack"});
    state.cancelConflict();
    // Still the one answer from before: cancelling closes the question without emitting
    // conflictAnswered.
    EXPECT_EQ(answers.count(), 1);
    EXPECT_FALSE(state.conflictAsked());
}

TEST(RootState, CompletingTheFirstRunMountsTheContentOnce)
{
    // The flag is cleared before the state is built, so that the state starts on an unfinished
    // first run.
    AppSettings::shared().setHasCompletedFirstLaunch(false);
    RootState state;
    EXPECT_FALSE(state.appMounted());
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    EXPECT_TRUE(state.appMounted());
    AppSettings::shared().setHasCompletedFirstLaunch(false);   // the onboarding returns over it
    // appMounted goes one way: once true it stays true when the flag is cleared again, so the
    // content is not torn down under the returning onboarding. firstLaunchCompleted follows the
    // flag both ways.
    EXPECT_TRUE(state.appMounted());
    EXPECT_FALSE(state.firstLaunchCompleted());
}

// On a first run the content is mounted a while after the introduction reaches its last page, if it
// is still there then; each arrival waits on its own. The wait is the test's (0 ms: the next turn of
// the event loop), and a wait started after the window's shows that the window's has run.
TEST(RootState, TheLastPageMountsTheContentAfterItsWaitIfStillThere)
{
    AppSettings::shared().setHasCompletedFirstLaunch(false);
    struct Row {
        const char* name;
        bool stepsBack;
        bool mounted;
    };
    const Row rows[] = {
        {"staying on the last page mounts", false, true},
        {"leaving it before the wait ends does not", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::chrono::nanoseconds now{0};
        // The flow gets a clock that stands at zero, so no time passes for it during the test. The
        // wait under test is the state's own, given in the next line.
        OnboardingFlow flow(AppSettings::shared(), [] {}, [&] { return now; });
        RootState state(flow, 0ms);
        // Landing on another page first makes the step to the last page a real arrival, and shows
        // that this page does not mount anything.
        flow.land(OnboardingFlow::Step::account);
        EXPECT_FALSE(state.appMounted());
        flow.land(OnboardingFlow::Step::ready);
        // No event has been processed since the landing, so even a wait of 0 ms cannot have ended
        // yet.
        EXPECT_FALSE(state.appMounted()) << "mounted before the wait";
        if (row.stepsBack)
            flow.land(OnboardingFlow::Step::account);
        bool waited = false;
        // This timer has the same interval as the state's and starts later. Once it has fired, an
        // unmounted state means that the wait was dropped, not that it is still running.
        QTimer::singleShot(0ms, [&] { waited = true; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return waited; }, 20s));
        EXPECT_EQ(state.appMounted(), row.mounted);
        // Mounting early does not count as completing the first run; the setting is left as it
        // was.
        EXPECT_FALSE(AppSettings::shared().hasCompletedFirstLaunch());
    }
}

TEST(RootState, DisplayKeyJoinsUnitsDateStyleAndExtensions)
{
    RootState state;
    // The three parts come from the settings in the order units, date style, extensions. This
    // first value relies on those settings standing at their defaults.
    EXPECT_EQ(state.displayKey(), "decimal-relative-true");
    QSignalSpy spy(&state, &RootState::displayKeyChanged);
    AppSettings::shared().setDateStyle(DateStyle::absolute);
    EXPECT_EQ(state.displayKey(), "decimal-absolute-true");
    EXPECT_EQ(spy.count(), 1);
    // AppSettings is shared across tests, so the date style is put back.
    AppSettings::shared().setDateStyle(DateStyle::relative);
}

TEST(WindowContext, TheLockHoldsForEachReasonAndOnlyInsideTheContent)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The row lies inside the item given as content and the palette beside it. Both bind the same
    // attached property, so any difference between them comes from their place in the tree. Frames
    // are measured against top.
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Item {
            id: top
            property alias context: ctx
            WindowContext { id: ctx; content: inside; frameItem: top }
            Item { id: inside; objectName: "inside"; x: 5; y: 7
                   Item { objectName: "row"; property bool locked: WindowContext.interactionLocked
                          x: 30; y: 40; width: 100; height: 20; WindowContext.tourAnchor: "favorites" } }
            Item { objectName: "palette"; property bool locked: WindowContext.interactionLocked }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* ctx = root->property("context").value<WindowContext*>();
    QObject* row = root->findChild<QObject*>("row");
    QObject* palette = root->findChild<QObject*>("palette");
    ASSERT_TRUE(ctx && row && palette);

    // The lock is the presenter's answer; none: nothing locks.
    EXPECT_FALSE(row->property("locked").toBool());
    // The presenter is built from the window's own catalogue, and the cases below name requests by
    // its ids. "shelf" is written out as a plain string and still has to lock.
    qm::Presenter presenter(qm::WindowPresenter::catalogue());
    ctx->setPresenterObject(&presenter);
    struct Case {
        const char* name;
        QString request;
        bool blocked, locked;
    };
    // Blocked is the stronger state: the two rows that block also lock, while sheets and prompts
    // lock without blocking. An empty request stands for presenting nothing.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"first run not completed", qm::WindowPresenter::firstRun, true, true},
        {"product tour", qm::WindowPresenter::tour, true, true},
        {"a view's own sheet", QStringLiteral("shelf"), false, true},
        {"a root sheet", qm::WindowPresenter::rename, false, true},
        {"a store prompt", qm::WindowPresenter::storePrompt, false, true},
        {"the palette locks nothing", qm::WindowPresenter::palette, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh spy for each case, so the count starts at zero.
        QSignalSpy lockChanged(ctx, &WindowContext::lockChanged);
        if (!c.request.isEmpty())
            presenter.present(c.request, true);
        EXPECT_EQ(ctx->appBlocked(), c.blocked);
        EXPECT_EQ(row->property("locked").toBool(), c.locked);
        EXPECT_FALSE(palette->property("locked").toBool());   // outside the content: the default
        // Read before the request is withdrawn, because the unlocking would add a second change.
        EXPECT_EQ(lockChanged.count(), c.locked ? 1 : 0);
        // Withdrawing the request leaves the presenter empty for the next case, and the row has to
        // unlock at once.
        if (!c.request.isEmpty())
            presenter.present(c.request, false);
        EXPECT_FALSE(row->property("locked").toBool());
    }
    EXPECT_EQ(ctx->anchorIds(), QStringList{"favorites"});
    // The frame is in the coordinates of frameItem, with the parent's offset added: x is 5 + 30 =
    // 35 and y is 7 + 40 = 47. The size is the row's own.
    EXPECT_EQ(ctx->anchorFrame("favorites"), QRectF(35, 47, 100, 20));
    // An id that no item carries gives an empty rectangle, the same answer as for a hidden anchor.
    EXPECT_TRUE(ctx->anchorFrame("settings").isEmpty());
    // An anchor hidden through its parent is not on screen: the tour does not count it.
    auto* inside = root->findChild<QQuickItem*>("inside");
    inside->setVisible(false);
    EXPECT_TRUE(ctx->anchorIds().isEmpty());
    EXPECT_TRUE(ctx->anchorFrame("favorites").isEmpty());
    inside->setVisible(true);
    EXPECT_EQ(ctx->anchorIds(), QStringList{"favorites"});
    // A destroyed item drops out of the anchors by itself; nothing here unregisters it.
    delete row;
    EXPECT_TRUE(ctx->anchorIds().isEmpty());
}

TEST(PaneResizeDrag, WidthFollowsThePointerAndHoldsAtTheBounds)
{
    using E = PaneResizeDrag::Edge;
    struct Case {
        const char* name;
        E edge;
        double stored, min, max;
        QList<double> travels;     // successive translations of one drag
        QList<double> widths;      // the width asked for at each
    };
    // Each width is the starting width plus the whole travel, then clamped, so nothing accumulates
    // past a bound. From 300, travels of 200, 300, 140 and 100 give 500, 600, 440 and 400, held to
    // 440, 440, 440 and 400. A leading edge subtracts: 420 - 60 = 360 is held at 402. A stored 100
    // is first raised to 286, so 10 more gives 296.
    const Case cases[] = {
        {"trailing 50 right widens by 50", E::Trailing, 300, 286, 440, {1, 50}, {301, 350}},
        {"leading widens when dragged left", E::Leading, 420, 402, 620, {-30}, {450}},
        {"past the bound holds, back re-enters without lag", E::Trailing, 300, 286, 440, {200, 300, 140, 100},
         {440, 440, 440, 400}},
        {"a stored width outside the range starts from the bound", E::Trailing, 100, 286, 440, {10}, {296}},
        {"below the lower bound holds", E::Leading, 420, 402, 620, {60, 18}, {402, 402}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneResizeDrag drag;
        drag.setEdge(c.edge);
        drag.setMinimum(c.min);
        drag.setMaximum(c.max);
        drag.setWidth(c.stored);
        QList<double> asked;
        // A request is recorded for each movement, even when the width is the same as before, as
        // with the three 440s. The asked width is not fed back through setWidth.
        QObject::connect(&drag, &PaneResizeDrag::widthRequested, [&](double w) { asked << w; });
        for (double t : c.travels)
            drag.dragChanged(t);
        drag.dragEnded();
        EXPECT_EQ(asked, c.widths);
    }
}

TEST(PaneResizeDrag, TheCursorIsPushedOnceAndPoppedOnce)
{
    // The counts below are absolute, so a cursor left over from elsewhere has to stop the test
    // here.
    ASSERT_EQ(overrideCursorDepth(), 0);
    {
        // The block limits the handle's lifetime, so that its destruction is part of what is
        // tested.
        PaneResizeDrag drag;
        drag.setMaximum(500);
        for (int i = 0; i < 3; ++i) {   // enter and leave repeatedly
            drag.hover(true);
            // A repeated enter must not push again, since a single leave pops just one.
            drag.hover(true);
            EXPECT_EQ(overrideCursorDepth(), 1);
            drag.hover(false);
            EXPECT_EQ(overrideCursorDepth(), 0);
        }
        // A drag without a prior hover pushes once; leaving during it keeps the cursor; releasing
        // outside pops it.
        drag.dragChanged(5);
        drag.dragChanged(9);
        EXPECT_EQ(overrideCursorDepth(), 1);
        drag.hover(true);
        drag.hover(false);
        EXPECT_EQ(overrideCursorDepth(), 1);
        drag.dragEnded();
        EXPECT_EQ(overrideCursorDepth(), 0);
        // Released over the strip: kept until the pointer leaves.
        drag.hover(true);
        drag.dragChanged(3);
        drag.dragEnded();
        EXPECT_EQ(overrideCursorDepth(), 1);
        drag.hover(false);
        EXPECT_EQ(overrideCursorDepth(), 0);
        // Removed while hovered and dragged: the end of the handle pops it.
        drag.hover(true);
        drag.dragChanged(4);
    }
    EXPECT_EQ(overrideCursorDepth(), 0);
    {
        // The stack handle keeps the same rule: destroyed while hovered and dragged, it leaves no
        // cursor behind.
        StackResizeDrag stack;
        stack.hover(true);
        stack.dragChanged(2);
        EXPECT_EQ(overrideCursorDepth(), 1);
    }
    EXPECT_EQ(overrideCursorDepth(), 0);
}

TEST(StackResizeDrag, RefusedTravelIsOfferedAgainUntilThePointerReturns)
{
    // The upper section may grow by 30 points at most.
    double moved = 0;
    StackResizeDrag drag;
    QList<double> offers;
    // The callback is offered an amount and returns how much of it was applied. The drag needs
    // that answer to know what is still owed.
    drag.callback = [&](double amount) {
        offers << amount;
        // The limits are relative to what has already moved: after 20 points, 10 more fit.
        // Shrinking is practically free, down to -1000.
        const double applied = std::clamp(amount, -1000.0 - moved, 30.0 - moved);
        moved += applied;
        return applied;
    };
    for (double t : {20.0, 50.0, 60.0, 40.0, 25.0})
        drag.dragChanged(t);
    // Each offer is the translation less what was applied so far. 20 is taken whole; at 50 the
    // offer is 30 and 10 fit; at 60 and 40 the offers 30 and 10 are refused; at 25 the offer is 25
    // - 30 = -5, which is taken.
    EXPECT_EQ(offers, (QList<double>{20, 30, 30, 10, -5}));
    EXPECT_DOUBLE_EQ(moved, 25);   // the boundary moved again only once the pointer was back at 30
    // The end of a drag resets the translation, so the next drag counts from zero.
    drag.dragEnded();
    EXPECT_DOUBLE_EQ(drag.lastTranslation(), 0);
}

// The conflict question names the folder the contents would be merged into (the archive's wrapper
// folder when it wraps), not the folder that holds it.
TEST(RootState, TheConflictQuestionNamesTheFolderMergedInto)
{
    const QString folder = qmtest::makeTempDir(QStringLiteral("conflict"));
    qmtest::ZipWriter zip;
    // Two entries at the top level of the archive, with no common folder, are what make the
    // extraction use a wrapper folder named after the archive.
    zip.entries = {qmtest::ZipWriter::Entry::file("a.txt", "a"), qmtest::ZipWriter::Entry::file("b.txt", "b")};
    ASSERT_TRUE(zip.write(folder + QStringLiteral("/Pack.zip")));
    // The folder already standing under the wrapper's name causes the conflict.
    QDir().mkpath(folder + QStringLiteral("/Pack"));
    RootState state;
    ArchiveService::shared().extract({folder + QStringLiteral("/Pack.zip")}, ExtractionDestination::into(folder, true));
    // The question comes from the shared ArchiveService while the extraction runs, so it has to be
    // waited for.
    ASSERT_TRUE(qmtest::waitUntil([&] { return state.conflictAsked(); }, std::chrono::seconds(30)));
    EXPECT_EQ(state.conflictPrompt().toStdString(), "\u201cPack\u201d already exists.");
    EXPECT_TRUE(state.conflictMessage().contains(QStringLiteral("what is in Pack,"))) << state.conflictMessage().toStdString();
    state.cancelConflict();
    // Cancelling through the state also clears the conflict in the service, not just the window's
    // view of it.
    EXPECT_FALSE(ArchiveService::shared().conflict().has_value());
}

TEST(RootState, TheWindowsSlidesRestWhenLessMotionIsAskedFor)
{
    RootState state;
    // The state's value needs both the setting on and reduced motion off. With the setting off,
    // the checks below could not tell the two apart.
    ASSERT_TRUE(AppSettings::shared().animationsEnabled());
    ContrastPreference& contrast = ContrastPreference::shared();
    const bool reduced = contrast.reduceMotion();
    // The preference may already be on, so it is switched off first, and before the spy is
    // attached, to keep that change out of the count.
    contrast.setReduceMotion(false);
    EXPECT_TRUE(state.animationsEnabled());
    QSignalSpy spy(&state, &RootState::animationsEnabledChanged);
    contrast.setReduceMotion(true);
    EXPECT_FALSE(state.animationsEnabled());
    EXPECT_EQ(spy.count(), 1);
    // The shared preference gets back the value it had on entry.
    contrast.setReduceMotion(reduced);
}
