#pragma once

// The product tour's run: whether it runs, which stop shows, and what it must put back. Starting
// saves the control panel's layout and suspends the panel's saving; finishing runs the current
// stop's revert, then the window's restore, puts the saved layout back, resumes and saves, and
// records the tour as seen in the settings (`hasCompletedProductTour`), so only a forced start (the
// Help menu's "Show Product Tour") runs it again. The tour never runs over an unfinished first run.
// While it runs, its request ("tour") is queued in the window's presenter: the window's content,
// commands and keys keep still under it.
//
// One per process (`shared()`); tests make their own over their own stores. Main thread only.
// Nothing fails: a refused start answers false and changes nothing; finishing an idle tour does
// nothing.

#include "Core/Tour/TourStops.h"
#include "Core/Tour/TourTimer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "Core/Stores/ControlPanelStore.h"

namespace qm {

class AppSettings;
class Presenter;

class ProductTourFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(int step READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)

public:
    ProductTourFlow(AppSettings& settings, ControlPanelStore& panel, QObject* parent = nullptr);
    ~ProductTourFlow() override;

    static ProductTourFlow& shared();

    // The presenter the tour's request goes to while it runs (the main window's).
    void setPresenter(Presenter* presenter);

    bool isActive() const { return m_active; }
    TourStep step() const { return m_step; }
    int stepIndex() const { return rawValue(m_step); }
    static int stepCount() { return kTourStepCount; }

    // Starts at the first stop; refused while running, before the first run is completed, and
    // after a completed tour unless `force`.
    Q_INVOKABLE bool start(bool force);
    // The first-run onboarding's hand-over: the tour starts, unforced, `delayMs` after the
    // onboarding finished (the window has settled by then). A second call starts the wait anew.
    void startAfterOnboarding(int delayMs = 500);
    bool isStartPending() const { return m_startDelay && m_startDelay->isActive(); }

    // Where the tour's waits come from (this start's delay, the demonstrations' pauses): the
    // system's monotonic timers unless a test hands in its own clock.
    void setTimers(TourTimers timers);
    std::unique_ptr<TourTimer> makeTimer() const;
    Q_INVOKABLE void advance();   // after the last stop: finish()
    Q_INVOKABLE void back();      // nothing on the first stop
    Q_INVOKABLE void finish();

    // Undoes what the current stop changed; the step change runs and clears it before the next stop,
    // finish() runs it first.
    void setStopUndo(std::function<void()> undo) { m_stopUndo = std::move(undo); }
    std::function<void()> takeStopUndo() { return std::exchange(m_stopUndo, {}); }
    bool hasStopUndo() const { return bool(m_stopUndo); }
    // Runs the current stop's revert and keeps it: a demonstration starts from the stop's saved state.
    void runStopUndo() const
    {
        if (const std::function<void()> undo = m_stopUndo)
            undo();
    }
    // Brings the window's view back as it was before the tour moved it; run by finish().
    void setWindowRestore(std::function<void()> restore) { m_windowRestore = std::move(restore); }
    bool hasWindowRestore() const { return bool(m_windowRestore); }

Q_SIGNALS:
    void isActiveChanged();
    void stepChanged();

private:
    void setStep(TourStep step);
    void setActive(bool active);

    AppSettings& m_settings;
    ControlPanelStore& m_panel;
    QPointer<Presenter> m_presenter;
    bool m_active = false;
    bool m_finishing = false;   // a revert that ends the tour again finds it ending
    TourStep m_step = TourStep::browse;
    std::optional<ControlPanelStore::Layout> m_panelLayout;
    std::function<void()> m_stopUndo;
    std::function<void()> m_windowRestore;
    TourTimers m_timers;
    std::unique_ptr<TourTimer> m_startDelay;
};

} // namespace qm
