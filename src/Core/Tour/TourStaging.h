#pragma once

// What the product tour changes in the window to show a stop, and how it puts it back. Each step
// change runs the previous stop's revert, stages the window for the new stop (the folder view for
// the first four stops, a panel layout for the panel's stops) and arms the new stop's revert in the
// flow, where the next step change or the end of the tour runs it. A revert puts back the view it
// saved: the place, the pane, the query, the kind filter, the view mode, the deep search's results
// and the selection with its focus. The first step change of a tour started over the storage
// dashboard arranges for the dashboard to come back when the tour ends. Views changed by the tour
// record no history.
//
// One per shown tour (the overlay makes it), over the window's browser, the panel and the flow.
// Main thread only. Nothing fails: a revert runs against the browser as it is then.

#include "Core/Browser/Browser.h"
#include "Core/Tour/TourStops.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace qm {

class ControlPanelStore;
class ProductTourFlow;

class TourStaging {
public:
    TourStaging(Browser& browser, ControlPanelStore& panel, ProductTourFlow& flow);

    // The step change to `step`: the previous revert, the staging, the new revert.
    void transition(TourStep step);
    bool hasShownAStop() const { return m_shown; }

    // What the window shows that a stop may change, and putting it back.
    struct SavedView {
        Browser::ViewState state;
        ViewMode mode = ViewMode::list;
        QSet<QString> selected;
        std::optional<QString> focus;
        std::optional<QList<FileItem>> deepResults;
    };
    static SavedView save(const Browser& browser);
    // Shows `view` again without recording history.
    static void putBack(Browser& browser, const SavedView& view);

    void stage(TourStep step);
    // The revert of `step`, none for a stop that changes nothing of the browser.
    std::function<void()> revertFor(TourStep step) const;

private:
    Browser& m_browser;
    ControlPanelStore& m_panel;
    ProductTourFlow& m_flow;
    bool m_shown = false;
};

} // namespace qm
