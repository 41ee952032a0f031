/*
 * Turns a position in the tour into the texts and anchors shown for it. tourStep() checks a plain
 * number, tourStop() builds the record of the resulting step from a fixed table, and
 * tourStepLabel() words the position. The texts go through one translation helper, while symbols
 * and anchors are used as they are. No state is kept: each record is worded by the translations
 * installed at the moment of the call.
 */
#include "Core/Tour/TourStops.h"

#include <QCoreApplication>

namespace qm {

namespace {
// The English text is the lookup key within the context "ProductTour", so rewording a literal
// below also detaches it from its existing translations; Qt then falls back to the English.
QString tourText(const char* text) { return QCoreApplication::translate("ProductTour", text); }
} // namespace

std::optional<TourStep> tourStep(int raw)
{
    // The bound is exclusive: 11 gives `settings`, while 12 and -1 give nothing. The cast below
    // relies on the enumerators running from 0 without gaps, so a new step must raise
    // kTourStepCount too.
    if (raw < 0 || raw >= kTourStepCount)
        return std::nullopt;
    return static_cast<TourStep>(raw);
}

TourStop tourStop(TourStep step)
{
    namespace A = TourAnchor;
    // The records are filled by position: symbol, kicker, title, message, anchor, opensOnto,
    // needs. There is no default case, which lets a compiler warn when a new step has no record.
    switch (step) {
    case TourStep::browse:
        return {QStringLiteral("folder"), tourText("Browse"), tourText("Start with a file."),
                tourText("Browse everything on this computer — list or grid, with instant previews for media and documents."),
                A::browse, std::nullopt, {}};
    case TourStep::search:
        return {QStringLiteral("magnifyingglass"), tourText("Search"), tourText("Find it fast."),
                tourText("Search filters this folder as you type. Press Return to search everything inside it, all the way down."),
                A::search, std::nullopt, {A::search}};
    case TourStep::filter:
        return {QStringLiteral("square.grid.2x2"), tourText("Filter"), tourText("See only what matters."),
                tourText("Filter by kind, or switch between list and grid."), A::filter, std::nullopt, {A::filter}};
    // Only the row is needed beforehand. The dashboard is where the spotlight goes later, and the
    // staging of this stop hides the storage view first, so waiting for that anchor would hold the
    // demonstration back.
    case TourStep::dashboard:
        return {QStringLiteral("chart.bar.xaxis"), tourText("Dashboard"), tourText("Understand your storage."),
                tourText("Storage, activity, duplicates and file health — all worked out from a local index."),
                A::dashboardRow, A::dashboard, {A::dashboardRow}};
    case TourStep::favorites:
        return {QStringLiteral("heart.fill"), tourText("Favorites"), tourText("Keep favorites close."),
                tourText("Heart a file from anywhere, then find every one of them here."), A::favorites, A::browse,
                {A::favorites}};
    case TourStep::collections:
        return {QStringLiteral("rectangle.stack"), tourText("Collections"), tourText("Gather without moving anything."),
                tourText("Collections pull files from anywhere on this computer into one list — nothing is copied or moved."),
                A::collections, std::nullopt, {A::collections}};
    case TourStep::controlPanel:
        return {QStringLiteral("sidebar.trailing"), tourText("Control Panel"), tourText("The panel on the right."),
                tourText("Details, the shelf and your operations all live here. This button shows the panel and hides it again."),
                A::panelToggle, A::panel, {A::panelToggle}};
    case TourStep::details:
        return {QStringLiteral("info.circle"), tourText("Details"), tourText("See the details."),
                tourText("Metadata, tags and BPM for whatever you select — genre, resolution, codec and more."), A::details,
                std::nullopt, {}};
    case TourStep::shelf:
        return {QStringLiteral("tray.full"), tourText("Shelf"), tourText("A place to set things down."),
                tourText("Collect files here while you work — drop them on the tab from anywhere — then move, copy or rename the whole pile at once."),
                A::shelfTab, A::shelf, {A::shelfTab}};
    case TourStep::operations:
        return {QStringLiteral("clock.arrow.circlepath"), tourText("Operations"), tourText("Everything the app has done."),
                tourText("Copies, moves and renames while they run, what is waiting to be pasted, and an undo beside everything already finished."),
                A::operationsTab, A::operations, {A::operationsTab}};
    // The one stop that needs two anchors: both the stack and the handle in it must be on screen.
    case TourStep::split:
        return {QStringLiteral("rectangle.split.1x2"), tourText("Split"), tourText("All three at once."),
                tourText("Split is what does it: with it on, a tab joins the stack instead of taking over — Ctrl-click a tab does the same any time. Drag the gap between two sections to give one of them more room."),
                A::split, A::panelStack, {A::stackHandle, A::panelStack}};
    case TourStep::settings:
        return {QStringLiteral("gearshape"), tourText("Settings"), tourText("Make it yours."),
                tourText("Accent, appearance and more — sign in if you want your settings to follow you to another computer. Your files always stay local."),
                A::settings, std::nullopt, {A::settings}};
    }
    // Reached only by a value outside the enumeration; the record then has empty texts and no
    // anchor.
    return {};
}

QString tourStepLabel(int current, int total)
{
    // The numbers are used as given, with nothing added: (3, 12) reads "Step 3 of 12", so a caller
    // holding a zero-based step adds the one itself. The numbered places let a translation reverse
    // their order.
    return tourText("Step %1 of %2").arg(current).arg(total);
}

} // namespace qm
