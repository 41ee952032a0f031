/*
 * Feeds the dial's painter from the item's properties and runs the turn between the two clock
 * faces. A change of face starts the turn. Until it settles, frame() runs after each animation
 * step of the window, announces the new morph, refreshes the canvas and asks for one more window
 * update. The morph is also part of values(), so each step of the turn changes the cache key.
 */
#include "SunPathItem.h"

#include "Core/Tiles/ElementGeometry.h"
#include "SunPathPainter.h"

#include <QQuickWindow>

namespace qm {

SunPathItem::SunPathItem(QQuickItem* parent) : CardArtCanvas(parent)
{
    m_clock.start();
}

void SunPathItem::componentComplete()
{
    CardArtCanvas::componentComplete();
    m_complete = true;
}

void SunPathItem::setTwelveHour(bool twelve)
{
    if (twelve == m_twelve)
        return;
    m_twelve = twelve;
    if (!m_complete)
        m_turn = ClockTurn(twelve); // the face the dial comes on screen with: no turn
    else
        m_turn.setTwelveHour(twelve, now(), m_animate);
    // A flip in the middle of a turn finds m_frames still connected; a second connection would run
    // frame() twice per window frame.
    if (m_turn.turning() && window() && !m_frames)
        m_frames = connect(window(), &QQuickWindow::afterAnimating, this, &SunPathItem::frame);
    Q_EMIT morphChanged();
    refresh();
    if (window())
        window()->update();
}

double SunPathItem::morph() const { return m_turn.morph(now()); }

// One frame of a turn: draw the morph of this moment, settle once the turn is over.
void SunPathItem::frame()
{
    // Settling comes before the morph is read, so the last frame shows the finished face.
    m_turn.settleIfDone(now());
    if (!m_turn.turning()) {
        disconnect(m_frames);
        m_frames = {};
    }
    Q_EMIT morphChanged();
    refresh();
    if (m_turn.turning() && window())
        window()->update();
}

void SunPathItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    CardArtCanvas::itemChange(change, data);
    if (change == ItemSceneChange) {
        // The turn follows the clock, not the frames, so in a new window it resumes at the point
        // that time has reached.
        disconnect(m_frames);
        m_frames = {};
        if (data.window && m_turn.turning())
            m_frames = connect(data.window, &QQuickWindow::afterAnimating, this, &SunPathItem::frame);
    }
}

SunPath::Layout SunPathItem::layout() const
{
    return SunPath::layout(m_area.width(), m_area.height(), m_raised);
}

QVariantList SunPathItem::labels() const
{
    QVariantList out;
    for (const SunPath::Label& l : SunPath::labels(layout(), morph(), m_strength))
        out.append(QVariantMap{{"id", l.id}, {"text", l.text}, {"x", l.at.x()}, {"y", l.at.y()}, {"opacity", l.opacity}});
    return out;
}

QList<double> SunPathItem::values() const
{
    const QRectF b = box();
    return ElementKey::q({b.width(), b.height(), double(m_hour), m_strength, morph()}) + m_hours;
}

void SunPathItem::draw(QPainter& p, const QSizeF& size) const
{
    // The canvas is the dial box grown by 40 points; the box stands at (40, 40) in it.
    SunPath::Layout local = layout();
    const QPointF shift = QPointF(40, 40) - local.box.topLeft();
    local.box.translate(shift);
    local.centre += shift;
    std::optional<QList<double>> counts;
    // Any other number of counts is passed on as no counts.
    if (m_hours.size() == 24)
        counts = m_hours;
    SunPathPainter::draw(p, size, local, m_hour >= 0 && m_hour <= 23 ? std::optional(m_hour) : std::nullopt, counts,
                         morph(), m_strength, style());
}

} // namespace qm

#include "moc_SunPathItem.cpp"
