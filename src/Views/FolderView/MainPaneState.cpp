/*
 * Works out what the folder pane shows in place of its rows, and which width class a width falls
 * in. The decision is a chain of early returns over one set of inputs, so the order of the tests
 * is their precedence, and each later test relies on the earlier ones having failed. Nothing is
 * kept between calls.
 */
#include "MainPaneState.h"

#include "Core/Format/CountText.h"

#include <QCoreApplication>

namespace qm {

namespace {
QString paneText(const char* text)
{
    return QCoreApplication::translate("MainPane", text);
}
} // namespace

MainPaneState MainPaneState::decide(const Inputs& in)
{
    MainPaneState s;
    if (in.loadError) {
        // Linux has no per-folder access grant to ask for: the way out is to try again (after
        // fixing the permissions elsewhere), so the action is Retry.
        s.kind = Kind::error;
        s.symbol = QStringLiteral("lock.fill");
        s.title = paneText("Cannot read this folder");
        s.message = *in.loadError;
        s.actionLabel = paneText("Retry");
        s.action = Action::retry;
        s.isError = true;
        return s;
    }
    // A reload with 12 items already listed skips this and goes on to the next test, so the
    // loading state does not replace the listing.
    if (in.isLoading && in.itemCount == 0) {
        s.kind = Kind::loading;
        s.title = paneText("Reading the folder…");
        return s;
    }
    // Returns the default state, whose kind is rows and whose texts are empty.
    if (in.visibleCount != 0)
        return s;
    if (in.collectionResolves) {
        s.kind = Kind::emptyCollection;
        s.symbol = QStringLiteral("square.stack.3d.down.right.fill");
        s.title = paneText("This collection is empty");
        s.message = paneText("Add files with \u201DAdd to Collection\u201D in the context menu, or drag them onto "
                       "this collection in the sidebar.");
        return s;
    }
    // Three hidden items with the query "abc" skip this and end in a no-matches text below.
    if (in.hiddenCount >= 1 && in.query.isEmpty()) {
        s.kind = Kind::hiddenOnly;
        s.symbol = QStringLiteral("eye.slash");
        s.title = paneText("Only hidden files here");
        s.message = countText(in.hiddenCount, paneText("The folder holds %n hidden item."),
                              paneText("The folder holds %n hidden items."));
        s.actionLabel = paneText("Show hidden files");
        s.action = Action::showHidden;
        return s;
    }
    s.kind = Kind::nothingHere;
    s.symbol = QStringLiteral("tray");
    s.title = paneText("Nothing here");
    using Inside = Inputs::Inside;
    // The query is inserted after translation, because the lookup needs the fixed source text.
    if (in.query.isEmpty())
        s.message = paneText("The folder is empty.");
    else if (in.inside == Inside::searching)
        s.message = paneText("Searching the folders inside for \u201D%1\u201D\u2026").arg(in.query);
    else if (in.inside == Inside::notAsked && in.returnSearchesInside)
        s.message = paneText("No matches for \u201D%1\u201D in this folder. Press Return to search the folders inside it.")
                        .arg(in.query);
    else
        s.message = paneText("No matches for \u201D%1\u201D.").arg(in.query);
    return s;
}

QString MainPaneState::widthClass(double width)
{
    // Tested from the widest down: 899.5 fails here and gives medium, 719 gives compact.
    if (width >= 900)
        return QStringLiteral("full");
    if (width >= 720)
        return QStringLiteral("medium");
    return QStringLiteral("compact");
}

} // namespace qm
