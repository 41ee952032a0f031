/*
 * Describes a wandering light as legs, each holding a start value, an end value, a start time and
 * a length. The ...At methods compute a value for a given time on demand; the half-second timer
 * only picks new targets for legs that have run out. A new leg normally starts from the value
 * shown at that moment, so changes in mid-movement do not jump. Nothing is revealed or set
 * wandering until layout has supplied a positive width. Setters store their input, announce it and
 * leave it to updateRunning to decide whether the timer runs.
 */
#include "AmbienceModel.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
double monotonicSeconds()
{
    // One timer, started on the first call, is shared by the models that use this default clock,
    // so their times have a common origin.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}
double systemRandom() { return QRandomGenerator::global()->generateDouble(); }

// How far along its leg a value is at `t`, eased in and out (or only out).
template<typename T>
double progress(const AmbienceModel::Leg<T>& leg, double t, bool easesOut = false)
{
    // A leg of zero length counts as finished, which is how instant changes show their target at
    // once.
    if (!(leg.seconds > 0) || t >= leg.start + leg.seconds)
        return 1;
    // For a leg starting at 10 and lasting 4 seconds, t = 11 gives 0.25; the sine curve turns that
    // into about 0.15, the ease-out curve into about 0.44.
    const double linear = std::clamp((t - leg.start) / leg.seconds, 0.0, 1.0);
    return QEasingCurve(easesOut ? QEasingCurve::OutQuad : QEasingCurve::InOutSine).valueForProgress(linear);
}
double mix(double a, double b, double f) { return a + (b - a) * f; }
QColor mix(const QColor& a, const QColor& b, double f)
{
    return QColor::fromRgbF(float(mix(a.redF(), b.redF(), f)), float(mix(a.greenF(), b.greenF(), f)),
                            float(mix(a.blueF(), b.blueF(), f)), float(mix(a.alphaF(), b.alphaF(), f)));
}
template<typename T>
bool moving(const AmbienceModel::Leg<T>& leg, double t) { return leg.seconds > 0 && t < leg.start + leg.seconds; }
} // namespace

AmbienceModel::AmbienceModel(QObject* parent) : AmbienceModel(&monotonicSeconds, &systemRandom, parent) {}

AmbienceModel::AmbienceModel(Clock clock, Random random, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_random(std::move(random))
{
    // The end of a leg is noticed up to half a second late; until then the glow rests at its
    // target, since progress stays at 1.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &AmbienceModel::tick);
    m_brightenTimer.setSingleShot(true);
    connect(&m_brightenTimer, &QTimer::timeout, this, &AmbienceModel::brightened);
}

void AmbienceModel::setStrength(double value)
{
    const double previous = m_strength;
    if (value == previous)
        return;
    m_strength = value;
    Q_EMIT inputsChanged();
    if (!m_revealed) {
        updateRunning();   // the reveal fades to the strength later
        return;
    }
    if (value < previous) {
        // updateRunning refuses to start the wandering while this timer is pending, so a dimming
        // that interrupts a fade-in must cancel it first.
        m_brightenTimer.stop();
        updateRunning();   // reaching 0 stops the timer at once
        // The fade needs no running timer: strengthAt works it out from the clock, so the light
        // still fades to 0 after the wandering has stopped.
        fadeStrength(value, 1.1, true);
    } else {
        fadeStrength(value, 0.55, false);
        m_brightenTimer.start(m_animates ? 550 : 0);   // the timer starts once the light has faded in
    }
}

void AmbienceModel::brightened()
{
    m_brightenTimer.stop();
    updateRunning();
}

void AmbienceModel::setAccent(const QString& accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    Q_EMIT inputsChanged();
    recolour(0.5);   // another accent: new places on the ramp
}

void AmbienceModel::setCustom(const QVariant& custom)
{
    if (custom == m_custom)
        return;
    m_custom = custom;
    Q_EMIT inputsChanged();
    // The colours themselves arrive through setRamp. This only picks new places on the ramp
    // already held, and with an empty ramp the glows keep the colours they have.
    recolour(0.5);
}

QVariantList AmbienceModel::ramp() const
{
    QVariantList list;
    for (const QColor& c : m_ramp)
        list.append(c);
    return list;
}

void AmbienceModel::setRamp(const QVariantList& ramp)
{
    QList<QColor> colours;
    for (const QVariant& v : ramp) {
        const QColor c = v.value<QColor>();
        // Values that are no colour are dropped, so a list with none valid has the same effect as
        // an empty ramp.
        if (c.isValid())
            colours.append(c);
    }
    setRampColours(colours);
}

void AmbienceModel::setRampColours(const QList<QColor>& ramp)
{
    if (ramp == m_ramp)
        return;
    const bool wasEmpty = m_ramp.isEmpty();
    m_ramp = ramp;
    Q_EMIT inputsChanged();
    if (m_ramp.isEmpty()) {
        updateRunning();
        Q_EMIT glowsChanged();
        return;
    }
    if (wasEmpty) {
        // The glows never had colours: they take new places on the ramp at once.
        recolour(0);
        updateRunning();
        return;
    }
    // The same accent in new colours: every glow keeps its places and takes the new colours.
    const double t = m_clock();
    // Each glow keeps its indices even if the new ramp is shorter; colourTo clamps them, so index
    // 6 on a ramp of four colours uses the last one.
    for (Glow& g : m_glows)
        colourTo(g, t, 0.3);
    Q_EMIT glowsChanged();
}

void AmbienceModel::setAnimates(bool on)
{
    if (on == m_animates)
        return;
    m_animates = on;
    Q_EMIT inputsChanged();
    updateRunning();
}

void AmbienceModel::setWindowVisible(bool visible)
{
    if (visible == m_windowVisible)
        return;
    m_windowVisible = visible;
    Q_EMIT inputsChanged();
    updateRunning();
}

void AmbienceModel::setWanders(bool on)
{
    if (on == m_wanders)
        return;
    m_wanders = on;
    Q_EMIT inputsChanged();
    updateRunning();
}

AmbienceModel::Look AmbienceModel::lookAt(const Glow& glow, double t) const
{
    const double f = progress(glow.look, t);
    const Look& a = glow.look.from;
    const Look& b = glow.look.to;
    return {mix(a.x, b.x, f), mix(a.y, b.y, f), mix(a.w, b.w, f), mix(a.h, b.h, f), mix(a.opacity, b.opacity, f)};
}

QColor AmbienceModel::centreAt(const Glow& glow, double t) const
{
    return mix(glow.centre.from, glow.centre.to, progress(glow.centre, t));
}

QColor AmbienceModel::rimAt(const Glow& glow, double t) const
{
    return mix(glow.rim.from, glow.rim.to, progress(glow.rim, t));
}

double AmbienceModel::moodAt(double t) const { return mix(m_mood.from, m_mood.to, progress(m_mood, t)); }

double AmbienceModel::strengthAt(double t) const
{
    return mix(m_fade.from, m_fade.to, progress(m_fade, t, m_easesOut));
}

bool AmbienceModel::settledAt(double t) const
{
    // This can be true while the wandering is on, between the end of the last leg and the next
    // tick. That tick's glowsChanged tells the view to draw again.
    if (moving(m_mood, t) || moving(m_fade, t))
        return false;
    return std::none_of(m_glows.begin(), m_glows.end(), [t](const Glow& g) {
        return moving(g.look, t) || moving(g.centre, t) || moving(g.rim, t);
    });
}

void AmbienceModel::layout(double width, double height)
{
    Q_UNUSED(height);   // the glows are placed in fractions of the size
    if (!(width > 0))
        return;
    // The first positive width places the glows at random without movement. applyMode sets leg
    // ends of its own, so the staggered ones must be written after it.
    if (m_seededWidth == 0) {
        applyMode();
        const double t = m_clock();
        for (Glow& g : m_glows)
            g.legEnds = t + random(1, 8);   // staggered first movements
    } else if (width != m_seededWidth) {
        // Places are fractions, so the glows stretch with the window; each moves on at the next tick.
        for (Glow& g : m_glows)
            g.legEnds = 0;
    }
    // Must be stored before the two calls below, because both test it and would do nothing on the
    // first layout.
    m_seededWidth = width;
    revealIfNeeded();
    updateRunning();
}

void AmbienceModel::tick()
{
    const double t = m_clock();
    bool moved = false;
    for (Glow& g : m_glows) {
        // After a pause, legs that ran out meanwhile are renewed together on the first tick, each
        // from where its glow stands.
        if (g.legEnds <= t) {
            retarget(g, t, false);
            moved = true;
        }
    }
    if (m_moodLegEnds <= t) {
        retargetMood(t, false);
        moved = true;
    }
    if (moved)
        Q_EMIT glowsChanged();
}

double AmbienceModel::strengthFor(double ambientOffset)
{
    // clamp would let NaN through, so non-finite offsets get the neutral value. Otherwise 0 gives
    // 0.35, -0.5 gives 0.175, and 3 gives 1.4, which is cut to 0.7.
    if (!std::isfinite(ambientOffset))
        return 0.35;
    return std::clamp(0.35 * (1 + ambientOffset), 0.0, 0.7);
}

int AmbienceModel::randomIndex(int count)
{
    if (count < 1)
        return 0;
    // The random source can be supplied from outside; should it return exactly 1, a count of 5
    // would give index 5, and min brings it back to 4.
    return std::min(count - 1, int(m_random() * count));
}

void AmbienceModel::pickStops(Glow& glow)
{
    const int count = int(m_ramp.size());
    if (count == 0)
        return;   // nothing to pick from
    glow.core = randomIndex(count);
    // The rim's colour lies at most two steps from the centre's: the draw of 0 to 4 becomes -2 to
    // 2. On a ramp of eight, core 7 with a draw of 4 gives 9, clamped to 7.
    glow.edge = std::clamp(glow.core + randomIndex(5) - 2, 0, count - 1);
}

void AmbienceModel::colourTo(Glow& glow, double now, double seconds)
{
    if (m_ramp.isEmpty())
        return;
    const int last = int(m_ramp.size()) - 1;
    QColor rim = m_ramp.at(std::clamp(glow.edge, 0, last));
    rim.setAlphaF(0.45f);
    const double s = m_animates ? seconds : 0;
    // centreAt reads the old leg before the assignment replaces it, so the new leg starts at the
    // colour now showing. The rim works the same way.
    glow.centre = {centreAt(glow, now), m_ramp.at(std::clamp(glow.core, 0, last)), now, s};
    glow.rim = {rimAt(glow, now), rim, now, s};
}

void AmbienceModel::retarget(Glow& glow, double now, bool instant)
{
    // One duration serves position, size, opacity and colour, so they arrive together. With a
    // fixed random source the order of the draws decides the result, so reordering these lines
    // changes the layout.
    const double d = random(5, 16);
    glow.legEnds = now + d;
    Look to;
    to.w = random(0.3, 0.95);
    to.h = random(2, 5.5);
    // The range runs past 0 and 1, so a glow's centre may lie beyond either side.
    to.x = random(-0.15, 1.15);
    to.y = random(0.15, 0.85);
    to.opacity = float(random(0.18, 0.95));
    glow.look = {instant ? to : lookAt(glow, now), to, now, instant ? 0 : d};
    pickStops(glow);
    colourTo(glow, now, instant ? 0 : d);
}

void AmbienceModel::retargetMood(double now, bool instant)
{
    const double d = random(8, 24);
    m_moodLegEnds = now + d;
    const double to = float(random(0.15, 1.0));
    m_mood = {instant ? to : moodAt(now), to, now, instant ? 0 : d};
}

void AmbienceModel::recolour(double seconds)
{
    const double t = m_clock();
    // Only the colours get new legs; the glows' movements and their end times carry on
    // undisturbed.
    for (Glow& g : m_glows) {
        pickStops(g);
        colourTo(g, t, seconds);
    }
    Q_EMIT glowsChanged();
}

void AmbienceModel::applyMode()
{
    const double t = m_clock();
    for (Glow& g : m_glows)
        retarget(g, t, true);
    retargetMood(t, true);
    Q_EMIT glowsChanged();
}

void AmbienceModel::revealIfNeeded()
{
    // The reveal happens once. From then on setStrength fades by itself; before it, the strength
    // is merely stored and picked up here.
    if (m_revealed || !(m_seededWidth > 0))
        return;
    m_revealed = true;
    fadeStrength(m_strength, 1.4, true);
}

void AmbienceModel::updateRunning()
{
    const bool run = m_wanders && m_windowVisible && m_strength > 0 && m_animates && !m_ramp.isEmpty() && m_seededWidth > 0;
    if (run == m_timer.isActive())
        return;
    // Only a start is held back while the light brightens, and brightened() calls this again
    // afterwards. A stop takes effect immediately.
    if (run && m_brightenTimer.isActive())
        return;   // starts when the fade-in ends
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT runningChanged();
}

void AmbienceModel::fadeStrength(double to, double seconds, bool easesOut)
{
    const double t = m_clock();
    // strengthAt still needs the old leg and the old m_easesOut to find the strength now showing.
    // Setting the new curve first would read the old fade on the wrong curve and make the light
    // jump.
    m_fade = {strengthAt(t), to, t, m_animates ? seconds : 0};
    m_easesOut = easesOut;
    Q_EMIT shownStrengthChanged();
}

} // namespace qm

#include "moc_AmbienceModel.cpp"
