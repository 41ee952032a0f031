/*
 * Moves the window from one tour stop to the next. transition() runs the previous stop's undo,
 * changes the browser or the panel for the new stop, then hands the flow a closure that puts the
 * browser back. That closure is built from a SavedView taken after the staging, so it returns to
 * the staged view and not to the one before it. The panel layouts get no undo here.
 */
#include "Core/Tour/TourStaging.h"

#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"

namespace qm {

TourStaging::TourStaging(Browser& browser, ControlPanelStore& panel, ProductTourFlow& flow)
    : m_browser(browser), m_panel(panel), m_flow(flow)
{
}

TourStaging::SavedView TourStaging::save(const Browser& browser)
{
    return {browser.viewState(), browser.viewMode(), browser.selected(), browser.selection(), browser.deepResults()};
}

void TourStaging::putBack(Browser& browser, const SavedView& view)
{
    const Browser::HistoryPause pause(browser);
    if (browser.viewState() != view.state)
        browser.restore(view.state);
    // restore() keeps the query of a listing it does not redo; a stop's typing changed it.
    browser.setQuery(view.state.query);
    if (browser.viewMode() != view.mode)
        browser.setViewMode(view.mode);
    // The deep search's hits first: the selection may name some of them.
    if (browser.deepResults() != view.deepResults)
        browser.setDeepResults(view.deepResults);
    if (browser.selected() != view.selected)
        browser.setSelected(view.selected);
    // The focus is compared after the selected set is back, so a focus that moved along with it is
    // noticed too.
    if (browser.selection() != view.focus)
        browser.setSelection(view.focus);
}

void TourStaging::transition(TourStep step)
{
    // Counts the first call whatever the window shows: a dashboard opened during a later stop arms
    // no window restore.
    const bool first = !m_shown;
    m_shown = true;
    if (first && m_browser.showStorage() && !m_flow.hasWindowRestore()) {
        Browser* browser = &m_browser;
        m_flow.setWindowRestore([browser] {
            const Browser::HistoryPause pause(*browser);
            browser->setShowStorage(true);
        });
    }
    // The old stop's undo has to come before the staging; run after it, it would lay the old view
    // over the new stop's.
    if (const std::function<void()> undo = m_flow.takeStopUndo())
        undo();
    stage(step);
    m_flow.setStopUndo(revertFor(step));
}

void TourStaging::stage(TourStep step)
{
    using S = ControlPanelStore::Section;
    const auto layout = [this](bool open, QList<S> visible) {
        m_panel.setLayout({open, std::move(visible), true, ControlPanelStore::equalWeights()});
    };
    switch (step) {
    case TourStep::browse:
    case TourStep::search:
    case TourStep::filter:
    case TourStep::dashboard: {
        const Browser::HistoryPause pause(m_browser);
        m_browser.setShowStorage(false);
        break;
    }
    case TourStep::favorites:
    case TourStep::collections:
    case TourStep::settings:
        break;
    case TourStep::controlPanel:
        layout(false, {S::details});
        break;
    case TourStep::details:
    case TourStep::shelf:
        layout(true, {S::details});
        break;
    case TourStep::operations:
        layout(true, {S::details, S::shelf});
        break;
    case TourStep::split:
        layout(true, {S::details, S::shelf, S::operations});
        break;
    }
}

std::function<void()> TourStaging::revertFor(TourStep step) const
{
    switch (step) {
    case TourStep::search:
    case TourStep::filter:
    case TourStep::dashboard:
    case TourStep::favorites: {
        Browser* browser = &m_browser;
        // `saved` is filled when the closure is made, not when it runs. The closure holds the
        // browser instead of `this`, so it does not need this object to be alive.
        return [browser, saved = save(m_browser)] { putBack(*browser, saved); };
    }
    default:
        return {};
    }
}

} // namespace qm
