/*
 * Runs the tour as a small state machine: start() takes a snapshot of the panel layout, advance()
 * and back() move the step, and finish() unwinds the changes in a fixed order. The private setters
 * setStep() and setActive() ignore a value that is already set, so the signals mean a real change.
 * Panel saving stays suspended from start() until finish(), which makes finish() the one place
 * that resumes it.
 */
#include "Core/Tour/ProductTourFlow.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Window/WindowPresenter.h"

#include <memory>

namespace qm {

ProductTourFlow::ProductTourFlow(AppSettings& settings, ControlPanelStore& panel, QObject* parent)
    : QObject(parent), m_settings(settings), m_panel(panel)
{
}

ProductTourFlow::~ProductTourFlow() = default;

ProductTourFlow& ProductTourFlow::shared()
{
    // Made on first use and never deleted, so it plays no part in the destruction order of statics
    // at exit.
    static ProductTourFlow* flow = new ProductTourFlow(AppSettings::shared(), ControlPanelStore::shared());
    return *flow;
}

void ProductTourFlow::setPresenter(Presenter* presenter)
{
    if (m_presenter == presenter)
        return;
    // A swap in mid-run withdraws the request from the old presenter before the new one gets it,
    // so the old window is not left locked.
    if (m_presenter && m_active)
        m_presenter->present(WindowPresenter::tour, false);
    m_presenter = presenter;
    if (m_presenter && m_active)
        m_presenter->present(WindowPresenter::tour, true);
}

void ProductTourFlow::setStep(TourStep step)
{
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void ProductTourFlow::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The request follows the run: the window locks before anyone hears the tour started, and is
    // free again once it ended.
    if (m_presenter)
        m_presenter->present(WindowPresenter::tour, active);
    Q_EMIT isActiveChanged();
}

bool ProductTourFlow::start(bool force)
{
    if (m_active)
        return false;
    if (!force && m_settings.hasCompletedProductTour())
        return false;
    if (!m_settings.hasCompletedFirstLaunch())
        return false;
    // A panel change whose save is still pending is stored now; the tour's own changes never are.
    m_panel.persist();
    m_panel.setPersistenceSuspended(true);
    m_panelLayout = m_panel.layout();
    // The step is reset before the run turns active, so listeners of isActiveChanged already see
    // the first stop and not the last one of an earlier run.
    setStep(TourStep::browse);
    setActive(true);
    return true;
}

void ProductTourFlow::startAfterOnboarding(int delayMs)
{
    if (!m_startDelay)
        m_startDelay = makeTimer();
    m_startDelay->start(delayMs, [this] { start(false); });
}

void ProductTourFlow::setTimers(TourTimers timers)
{
    m_timers = std::move(timers);
    // The old timer came from the old source; the next startAfterOnboarding() makes one from the
    // new source, and until then isStartPending() is false.
    m_startDelay.reset();
}

std::unique_ptr<TourTimer> ProductTourFlow::makeTimer() const
{
    if (m_timers)
        return m_timers();
    return std::make_unique<SystemTourTimer>();
}

void ProductTourFlow::advance()
{
    const std::optional<TourStep> next = tourStep(rawValue(m_step) + 1);
    if (!next)
        finish();
    else
        setStep(*next);
}

void ProductTourFlow::back()
{
    if (const std::optional<TourStep> previous = tourStep(rawValue(m_step) - 1))
        setStep(*previous);
}

void ProductTourFlow::finish()
{
    if (!m_active || m_finishing)
        return;
    // m_active stays true until the very end, so it alone would let a callback below enter
    // finish() a second time.
    m_finishing = true;
    // What the stop and the tour changed goes back before anyone hears the tour ended.
    if (const std::function<void()> undo = takeStopUndo())
        undo();
    if (const std::function<void()> restore = std::exchange(m_windowRestore, {}))
        restore();
    if (m_panelLayout)
        m_panel.setLayout(*std::exchange(m_panelLayout, std::nullopt));
    // Saving resumes only once the old layout is back, so persist() finds that layout and not the
    // tour's.
    m_panel.setPersistenceSuspended(false);
    m_panel.persist();
    m_settings.setHasCompletedProductTour(true);
    setActive(false);
    m_finishing = false;
}

} // namespace qm

#include "moc_ProductTourFlow.cpp"
