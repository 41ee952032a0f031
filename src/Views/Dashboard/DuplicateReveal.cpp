/*
 * Runs the reveal as a small state machine on a repeating timer: reveal() sets the first step, and
 * advance() moves on once a step's condition is met. `m_since` holds the moment the present step
 * began, so lengths come from the clock and not from counted ticks. dismiss() changes only the
 * lift, which the next advance() notices.
 */
#include "DuplicateReveal.h"

#include <QElapsedTimer>

namespace qm {

namespace {

std::function<double()>& duplicateRevealClock()
{
    static std::function<double()> clock;
    return clock;
}

} // namespace

double DuplicateReveal::steadyNow()
{
    if (const auto& clock = duplicateRevealClock())
        return clock();
    static QElapsedTimer steady = [] { QElapsedTimer t; t.start(); return t; }();
    return double(steady.nsecsElapsed()) / 1e9;
}

void DuplicateReveal::setSteadyClock(std::function<double()> clock) { duplicateRevealClock() = std::move(clock); }

DuplicateReveal::DuplicateReveal(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    m_ticker.setInterval(tickMs);
    connect(&m_ticker, &QTimer::timeout, this, &DuplicateReveal::advance);
}

// A stale announcement changes nothing; a fresh one restarts the timeline, even in mid-run.
void DuplicateReveal::reveal()
{
    if (!m_env.take())
        return;
    m_animate = m_env.animate();
    m_since = m_env.now();
    if (m_animate) {
        setLift(QStringLiteral("up"));
        m_step = Step::holding;
    } else {
        m_step = Step::waitingTile;
    }
    m_ticker.start();
    advance();
}

void DuplicateReveal::dismiss()
{
    if (m_lift == QLatin1String("up"))
        setLift(QStringLiteral("leaving"));
}

// The steps are tested in order without returning after a change, so one call can end the hold and
// start the glide if the tile is ready.
void DuplicateReveal::advance()
{
    const double t = m_env.now();
    if (m_step == Step::holding) {
        if (m_lift == QLatin1String("up") && t - m_since < holdSeconds)
            return;
        // Has no effect if a click already made the lift leave.
        dismiss();
        m_step = Step::waitingTile;
        m_since = t;
    }
    if (m_step == Step::waitingTile) {
        if (!m_env.tileReady() && t - m_since < tileWaitSeconds)
            return;
        m_env.scroll();
        m_step = Step::gliding;
        m_since = t;
    }
    if (m_step == Step::gliding) {
        if (t - m_since < glideSeconds)
            return;
        m_env.light();
        m_step = m_animate ? Step::settling : Step::idle;
        m_since = t;
    }
    if (m_step == Step::settling) {
        if (t - m_since < settleSeconds)
            return;
        setLift(QStringLiteral("none"));
        m_step = Step::idle;
    }
    if (m_step == Step::idle)
        m_ticker.stop();
}

void DuplicateReveal::setLift(const QString& lift)
{
    if (lift == m_lift)
        return;
    m_lift = lift;
    Q_EMIT liftChanged();
}

} // namespace qm

#include "moc_DuplicateReveal.cpp"
