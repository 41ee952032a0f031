/*
 * Moves the introduction from page to page and ends it. Paging by the user passes beatGuard()
 * before setStep(), while land() goes straight to setStep(). On the last page advance() turns into
 * finish(), which writes the setting before it signals and starts the tour.
 */
#include "Core/OnboardingFlow/OnboardingFlow.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Tour/ProductTourFlow.h"

#include <ctime>

namespace qm {

namespace {

std::chrono::nanoseconds onboardingBootTime()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace

OnboardingFlow::OnboardingFlow(AppSettings& settings, std::function<void()> startTour, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_startTour(std::move(startTour))
    , m_clock(clock ? std::move(clock) : Clock(onboardingBootTime))
{
}

OnboardingFlow& OnboardingFlow::shared()
{
    // Never deleted, so no destructor runs at program exit, when objects it refers to may be gone.
    static OnboardingFlow* flow = new OnboardingFlow(AppSettings::shared(), [] {
        ProductTourFlow::shared().startAfterOnboarding();
    });
    return *flow;
}

std::optional<OnboardingFlow::Step> OnboardingFlow::stepFrom(int raw)
{
    if (raw < 0 || raw >= kStepCount)
        return std::nullopt;
    return Step(raw);
}

void OnboardingFlow::setWebFailed(bool failed)
{
    if (!failed || m_webFailed)
        return;
    m_webFailed = true;
    Q_EMIT webFailedChanged();
}

bool OnboardingFlow::beatGuard()
{
    const std::chrono::nanoseconds now = m_clock();
    // The first call finds no stored time and passes. A refused call leaves the time as it was, so
    // a steady stream still gets through: after a pass at 0 ms, calls at 200 and 340 are dropped
    // and one at 360 passes.
    if (m_stepChangedAt && now - *m_stepChangedAt < beat)
        return false;
    m_stepChangedAt = now;
    return true;
}

void OnboardingFlow::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OnboardingFlow::advance()
{
    if (!beatGuard())
        return;
    if (m_step == Step::ready) {
        finish();
        return;
    }
    setStep(Step(int(m_step) + 1));
}

void OnboardingFlow::back()
{
    if (!beatGuard())
        return;
    if (m_step == Step::welcome)
        return;
    setStep(Step(int(m_step) - 1));
}

void OnboardingFlow::land(Step target)
{
    setStep(target);
}

void OnboardingFlow::landOn(int raw)
{
    if (const std::optional<Step> target = stepFrom(raw))
        land(*target);
}

void OnboardingFlow::finish()
{
    if (m_settings.hasCompletedFirstLaunch())
        return;
    // Set ahead of the signal, so a slot that calls finish() again is stopped by the check above.
    m_settings.setHasCompletedFirstLaunch(true);
    Q_EMIT finished();
    if (m_settings.hasCompletedProductTour())
        return;
    if (m_startTour)
        m_startTour();
}

} // namespace qm

#include "moc_OnboardingFlow.cpp"
