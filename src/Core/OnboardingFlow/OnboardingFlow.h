#pragma once

// The first run's introduction as a model: which of its five pages shows, paced so that one wheel
// flick, held key or double click moves at most one page per 0.35 s (the beat guard, on a clock that
// keeps counting while the computer sleeps: CLOCK_BOOTTIME, injected by tests), and whether the web
// form of the introduction gave up (`webFailed`, false to true once). Both forms page through this
// model and end with `finish()`, which marks the first launch completed in the settings (the root
// view then drops the introduction) and hands over to the product tour, unless the tour was already
// seen. The step is not stored: a restart before the end begins on the first page again.
//
// One per process (`shared()`); tests make their own with their own clock and tour. Main thread
// only. Nothing fails: a paced call that comes too soon is dropped silently, `finish()` on a
// completed first launch does nothing.

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace qm {

class AppSettings;

class OnboardingFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(bool webFailed READ webFailed WRITE setWebFailed NOTIFY webFailedChanged)

public:
    enum class Step { welcome = 0, privacy = 1, personalize = 2, account = 3, ready = 4 };
    Q_ENUM(Step)
    static constexpr int kStepCount = 5;
    static constexpr std::chrono::milliseconds beat{350};

    // The clock the beat is measured on; empty: CLOCK_BOOTTIME.
    using Clock = std::function<std::chrono::nanoseconds()>;
    // `startTour` runs when a first run finishes and the tour was not seen yet; it must not start
    // the tour inside the call (the program's hands over 0.5 s later).
    OnboardingFlow(AppSettings& settings, std::function<void()> startTour, Clock clock = {}, QObject* parent = nullptr);

    static OnboardingFlow& shared();
    // 0..4 give the step; anything else none.
    static std::optional<Step> stepFrom(int raw);

    Step step() const { return m_step; }
    int stepIndex() const { return int(m_step); }
    static int stepCount() { return kStepCount; }
    bool webFailed() const { return m_webFailed; }
    // Only ever to true; false is ignored.
    void setWebFailed(bool failed);

    // One page forward, paced; on the last page it finishes.
    Q_INVOKABLE void advance();
    // One page back, paced; a refused or empty step back on the first page still restarts the beat.
    Q_INVOKABLE void back();
    // Straight to a page, unpaced (the web form reports where it is).
    void land(Step target);
    // An integer that makes no step is ignored.
    Q_INVOKABLE void landOn(int raw);
    // Marks the first launch completed and hands over to the tour; once.
    Q_INVOKABLE void finish();

Q_SIGNALS:
    void stepChanged();
    void webFailedChanged();
    // The first run has just been completed by this flow.
    void finished();

private:
    bool beatGuard();
    void setStep(Step step);

    AppSettings& m_settings;
    std::function<void()> m_startTour;
    Clock m_clock;
    Step m_step = Step::welcome;
    std::optional<std::chrono::nanoseconds> m_stepChangedAt;
    bool m_webFailed = false;
};

} // namespace qm
