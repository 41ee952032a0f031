/*
 * Feeds a stream of text changes into one roll at a time, and supplies the colour and percent text
 * of a change. A new text passes from setText() to receive(), which either swaps it in at once or
 * calls start(); start() emits rollStarted() and waits for land(), called by the view or by the
 * timer. The generation number ties a landing to its roll.
 */
#include "RollingFigure.h"

#include "Core/Charts/ChartColors.h"
#include "Core/Charts/ChartGeometry.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/Theme.h"

#include <QQmlEngine>

namespace qm {

RollingFigure::RollingFigure(QObject* parent)
    : QObject(parent)
{
    m_safety.setSingleShot(true);
    m_safety.setInterval(safetyMs);
    // The number is read when the timer fires, not when it is set, so the timeout lands whichever
    // roll is then in flight.
    connect(&m_safety, &QTimer::timeout, this, [this] { land(m_generation); });
}

void RollingFigure::setText(const QString& text)
{
    if (!m_initialised) {
        // The first text is drawn as it is, without a roll.
        m_initialised = true;
        m_text = m_shown = m_previous = m_latest = text;
        Q_EMIT textChanged();
        Q_EMIT shownChanged();
        return;
    }
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    receive(text);
}

void RollingFigure::receive(const QString& text)
{
    m_latest = text;
    if (!m_motion) {
        setInstantly(text);
        return;
    }
    if (m_running)
        return; // the running roll picks up the latest text when it lands
    start(text);
}

void RollingFigure::setInstantly(const QString& text)
{
    m_text = m_latest = text;
    ++m_generation; // voids the landing of a roll in flight
    m_safety.stop();
    setRunning(false);
    m_fades = false;
    m_previous = m_shown = text;
    Q_EMIT shownChanged();
}

void RollingFigure::start(const QString& target)
{
    if (m_shown == target)
        return;
    setRunning(true);
    const int generation = ++m_generation;
    // Must be decided while m_shown still holds the old text, since the next lines overwrite it.
    m_fades = !RollingFigures::rolls(m_shown, target);
    m_previous = m_shown;
    m_shown = target;
    // Goes out before rollStarted(), so the view already holds both texts and the fade choice when
    // it begins to animate.
    Q_EMIT shownChanged();
    m_safety.start();
    Q_EMIT rollStarted(generation);
}

void RollingFigure::land(int generation)
{
    // A landing from a replaced roll, or a second landing of the same one, does nothing.
    if (generation != m_generation || !m_running)
        return;
    m_safety.stop();
    setRunning(false);
    // If C and then D arrive while A rolls to B, the next roll goes from B to D and C is never
    // shown.
    if (m_latest != m_shown)
        start(m_latest);
}

void RollingFigure::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

// ---- Tone of a change -----------------------------------------------------------------------------
ChartToneSource::ChartToneSource()
{
    connect(&Theme::shared(), &Theme::accentChanged, this, &ChartToneSource::changed);
}

ChartToneSource* ChartToneSource::create(QQmlEngine*, QJSEngine*)
{
    static ChartToneSource* instance = new ChartToneSource;
    // The static pointer keeps the one instance for the whole process, so the QML engine must not
    // delete it.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QColor ChartToneSource::color(qint64 bytes)
{
    const ChartTint tint = bytes < 0 ? ChartTint{0x4FD1C5, std::nullopt}
                                     : ChartStyle::accentTint(AppSettings::shared().accent());
    return ChartStyle::colors(tint).core();
}

QString ChartToneSource::percent(double fraction)
{
    return ChartFormat::percent(fraction);
}

} // namespace qm

#include "moc_RollingFigure.cpp"
