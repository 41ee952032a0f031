/*
 * Plays a short ripple by repainting an otherwise hidden item. A token change leads to fire(),
 * which notes the start time, arms the end timer and starts the frame timer; each tick asks for a
 * repaint, and paint() works out the picture from the time elapsed. rest() undoes all of this,
 * whether the end timer or removal from the window calls it. The optional start time is the single
 * sign that a play is in progress.
 */
#include "Views/Duplicates/DuplicateRevealEffect.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/ThemeTokens.h"
#include "Core/Settings/AppSettings.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

// A steady clock never jumps when the system time is changed, so a play cannot skip or run
// backwards.
double duplicateRevealEffectNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

DuplicateRevealEffect::DuplicateRevealEffect(QQuickItem* parent)
    : PaintedImageItem(parent)
    , m_clock(duplicateRevealEffectNow)
    , m_motionAllowed([] {
        return MotionCurve::allowed(AppSettings::shared().animationsEnabled(), ContrastPreference::shared().reduceMotion());
    })
{
    // Clicks and hovering pass through to the row underneath, which this larger item overlaps.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setVisible(false);
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, &DuplicateRevealEffect::rest);
    m_frame.setInterval(16);
    // A tick only asks for a repaint. Progress comes from the clock, so late or lost ticks make
    // the play coarser, not longer.
    connect(&m_frame, &QTimer::timeout, this, [this] { update(); });
}

void DuplicateRevealEffect::setOrigin(QPointF origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    Q_EMIT shapeChanged();
}

void DuplicateRevealEffect::setReach(double reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    Q_EMIT shapeChanged();
}

void DuplicateRevealEffect::setSpread(double spread)
{
    if (spread == m_spread)
        return;
    m_spread = spread;
    Q_EMIT shapeChanged();
}

void DuplicateRevealEffect::setDuration(double seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    Q_EMIT shapeChanged();
}

void DuplicateRevealEffect::setToken(int token)
{
    // Setting the same token again plays nothing: going from 3 to 4 plays, 4 to 4 does not. Going
    // back to 0 is announced but leaves a running play to finish.
    if (token == m_token)
        return;
    m_token = token;
    Q_EMIT tokenChanged();
    // The value the item is made with plays nothing; later changes to a real token play once.
    if (isComponentComplete() && token > 0)
        fire();
}

void DuplicateRevealEffect::fire()
{
    // An empty motion function counts as permission.
    if (m_motionAllowed && !m_motionAllowed())
        return;
    // Read before the start time is overwritten: a restart during a play leaves "playing" true, so
    // no change is announced.
    const bool was = playing();
    m_started = m_clock();
    // Restarting the one timer drops the older play's end, so it cannot cut the new play short.
    m_end.start(int(std::floor(m_duration * 1000)) + 60);
    m_frame.start();
    setVisible(true);
    update();
    if (!was)
        Q_EMIT playingChanged();
}

void DuplicateRevealEffect::rest()
{
    // May be called at rest, as when an idle item leaves its window: the exchange clears the start
    // time and announces a change only if there was one.
    m_end.stop();
    m_frame.stop();
    setVisible(false);
    if (std::exchange(m_started, std::nullopt))
        Q_EMIT playingChanged();
}

void DuplicateRevealEffect::itemChange(ItemChange change, const ItemChangeData& value)
{
    // Gone from the window: the play ends at once, and nothing shows until the next trigger.
    if (change == ItemSceneChange && !value.window)
        rest();
    PaintedImageItem::itemChange(change, value);
}

double DuplicateRevealEffect::progress() const
{
    // The negated test also turns away a NaN duration. The result is not capped: with 0.78 s the
    // timer ends at 840 ms, so the fraction passes 1 in the tail, where the field draws no layers.
    if (!m_started || !(m_duration > 0))
        return 0;
    return (m_clock() - *m_started) / m_duration;
}

double DuplicateRevealEffect::maskEdge(double spread, double height)
{
    // A spread of 84 in a height of 200 gives 0.42, times 0.82 is about 0.344, so roughly the top
    // 69 points fade in. The cap keeps the result at or below 0.377, so the upper stop always lies
    // before its mirror at 1 - e.
    const double f = height >= 1 ? spread / height : spread;
    return std::min(f, 0.46) * 0.82;
}

void DuplicateRevealEffect::paint(QPainter* painter)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (!m_started || size.isEmpty())
        return;
    // The light is drawn alone, faded towards the top and bottom edges, then laid on the row.
    QImage light(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the additive drawing would add to them.
    light.fill(Qt::transparent);
    {
        QPainter p(&light);
        DuplicateRevealField::draw(p, m_origin + QPointF(m_reach, m_spread), m_reach, progress(), RevealPalette::current());
        const double e = maskEdge(m_spread, height());
        QLinearGradient fade(QPointF(0, 0), QPointF(0, height()));
        fade.setColorAt(0, QColor(255, 255, 255, 0));
        fade.setColorAt(e, Qt::white);
        fade.setColorAt(1 - e, Qt::white);
        fade.setColorAt(1, QColor(255, 255, 255, 0));
        // Multiplies what is already drawn by the gradient's alpha, so it must come after the
        // light; only the alpha of the white stops counts. The enclosing block ends this painter
        // before the image is used.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(light.rect(), fade);
    }
    painter->drawImage(QPointF(0, 0), light);
}

} // namespace qm

#include "moc_DuplicateRevealEffect.cpp"
