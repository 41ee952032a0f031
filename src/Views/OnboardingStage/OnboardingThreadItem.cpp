/*
 * Draws the thread from a plan worked out afresh for each picture out of the stage's marked
 * places, the position and the item's size. paint() draws that plan over the whole item;
 * pictureInParts() draws it into a smaller picture cut to the bands it reaches, or returns a null
 * image to leave the work to the whole picture. Both go through currentPlan() and then drawPlan().
 * currentPlan() has to come first, since it rewrites m_drawn, to which pictureInParts() then adds.
 */
#include "OnboardingThreadItem.h"
#include "Theme/SoftwareDrawing.h"

#include "Core/OnboardingStage/StageRamp.h"
#include "Core/OnboardingStage/ThreadGeometry.h"
#include "StageContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGRendererInterface>

#include <climits>
#include <cmath>
#include <vector>

namespace qm {

namespace {

QPainterPath threadPath(const ThreadCubic& c)
{
    QPainterPath p(c.start);
    p.cubicTo(c.control1, c.control2, c.end);
    return p;
}

void threadStrokes(QPainter* painter, const QPainterPath& path, const QList<ThreadStroke>& strokes, const StageRamp& ramp)
{
    for (const ThreadStroke& s : strokes) {
        QPen pen(ramp.at(s.rampIndex, s.opacity), s.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->strokePath(path, pen);
    }
}

QPen threadBase()
{
    QPen pen(QColor(255, 255, 255, 23), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Spreads the stops evenly from centre to edge, so three sit at 0, 0.5 and 1; a single stop goes
// to 0, which avoids dividing by zero. A negative `ry` means a circle. Otherwise the gradient
// stays round and the ellipse only cuts it off at `ry` above and below.
void threadDisc(QPainter* painter, QPointF at, double radius, const QList<QColor>& stops, double ry = -1)
{
    QRadialGradient g(at, radius);
    for (int i = 0; i < stops.size(); ++i)
        g.setColorAt(stops.size() == 1 ? 0 : double(i) / (stops.size() - 1), stops[i]);
    QPainterPath p;
    p.addEllipse(at, radius, ry < 0 ? radius : ry);
    painter->fillPath(p, g);
}

// The bands of the item's picture (`pixels` at `scale` pixels per point) that hold `areas` (item
// points): the picture cut into rows of 32 pixels, each row kept from the leftmost to the rightmost
// area it meets, and neighbouring rows of the same span joined.
QList<QRect> threadBands(const QList<QRectF>& areas, QSize pixels, double scale)
{
    constexpr int band = 32;
    // Rounded up so a short last row counts: 70 pixels make 3 rows, the last 6 high.
    const int rows = (pixels.height() + band - 1) / band;
    // Left above right marks a row no area has met; the loop below skips it.
    std::vector<std::pair<int, int>> spans(size_t(std::max(rows, 0)), {INT_MAX, INT_MIN});
    for (const QRectF& area : areas) {
        // Rounds outwards, so pixels an area only partly touches are kept. The cut to the picture
        // also keeps the row numbers within `spans`.
        const QRect covered = QRectF(area.topLeft() * scale, area.bottomRight() * scale).toAlignedRect()
                              & QRect(QPoint(0, 0), pixels);
        if (covered.isEmpty())
            continue;
        for (int row = covered.top() / band; row <= covered.bottom() / band; ++row) {
            spans[size_t(row)].first = std::min(spans[size_t(row)].first, covered.left());
            // QRect::right() is the last pixel inside, so one is added to store an open end:
            // pixels 10 to 19 become 10 and 20.
            spans[size_t(row)].second = std::max(spans[size_t(row)].second, covered.right() + 1);
        }
    }
    QList<QRect> out;
    for (int row = 0; row < rows; ++row) {
        const auto [left, right] = spans[size_t(row)];
        if (left >= right)
            continue;
        const int top = row * band, bottom = std::min(pixels.height(), top + band);
        if (!out.isEmpty() && out.last().bottom() + 1 == top && out.last().left() == left && out.last().right() + 1 == right)
            out.last().setBottom(bottom - 1);
        else
            out.append(QRect(left, top, right - left, bottom - top));
    }
    return out;
}

} // namespace

OnboardingThreadItem::OnboardingThreadItem(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void OnboardingThreadItem::setStage(QQuickItem* item)
{
    if (m_stage == item)
        return;
    // Without this the former stage's changes would go on repainting the item.
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_stage = item;
    m_context = StageContext::of(item);
    if (m_context) {
        connect(m_context, &StageContextAttached::anchorsChanged, this, [this] { update(); });
        connect(m_context, &StageContextAttached::pagesItemChanged, this, [this] { update(); });
    }
    update();
    Q_EMIT threadChanged();
}

void OnboardingThreadItem::setPos(double v) { if (v != m_pos) { m_pos = v; update(); Q_EMIT threadChanged(); } }
void OnboardingThreadItem::setVelocity(double v) { if (v != m_velocity) { m_velocity = v; update(); Q_EMIT threadChanged(); } }
void OnboardingThreadItem::setRamp(const QVariantList& v) { if (v != m_ramp) { m_ramp = v; update(); Q_EMIT threadChanged(); } }

// Places whose id OnboardingAnchor doesn't know are left out of the plan. m_drawn is replaced
// whole, which also drops the "shown" entry of an earlier picture.
ThreadPlan OnboardingThreadItem::currentPlan()
{
    OnboardingAnchors anchors;
    if (m_context) {
        const QHash<QString, QRectF> frames = m_context->anchorFrames();
        for (auto it = frames.cbegin(); it != frames.cend(); ++it)
            if (const auto anchor = OnboardingAnchor::fromId(it.key()))
                anchors.insert(*anchor, it.value());
    }
    ThreadPlan plan = ThreadGeometry::plan(anchors, m_pos, size());
    m_drawn = {{QStringLiteral("stretches"), int(plan.stretches.size())},
               {QStringLiteral("traces"), int(plan.traces.size())},
               {QStringLiteral("marks"), int(plan.marks.size())},
               {QStringLiteral("head"), plan.head.has_value()}};
    return plan;
}

void OnboardingThreadItem::paint(QPainter* painter)
{
    drawPlan(painter, currentPlan());
}

QImage OnboardingThreadItem::pictureInParts(double scale, QList<Part>& parts)
{
    const QQuickWindow* shownIn = window();
    if (!drawsInSoftware(shownIn))
        return {};   // the whole picture, blended by the graphics card
    const ThreadPlan plan = currentPlan();
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    // The reach is measured with the head for the same velocity drawPlan() uses; a different one
    // could leave its glow cut off at the edge of a band.
    const QList<QRect> bands = plan.isEmpty() ? QList<QRect>()
                                              : threadBands(ThreadGeometry::reach(plan, ThreadGeometry::head(m_velocity)), pixels, scale);
    QRect whole;
    QVariantList shown;
    for (const QRect& b : bands) {
        whole |= b;
        shown.append(QRectF(QPointF(b.topLeft()) / scale, QSizeF(b.size()) / scale));
    }
    m_drawn.insert(QStringLiteral("shown"), shown);
    if (whole.isEmpty()) {
        // A null image would ask for the whole picture, so an empty result is one clear pixel with
        // `parts` left empty.
        QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);   // shown in no part: no node
        nothing.fill(Qt::transparent);
        return nothing;
    }
    QImage picture(whole.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    paintWaiting([&] {
        QPainter painter(&picture);
        // The offset is in pixels, so it goes before the scale. At scale 2 with `whole` starting
        // at y 64, a point at y 40 lands on 80 - 64 = 16; the other way round the offset would be
        // doubled too.
        painter.translate(-whole.topLeft());
        painter.scale(scale, scale);
        drawPlan(&painter, plan);
    });
    // Each part pairs a band's place in the cropped picture, in pixels, with its place in the
    // item, in points.
    for (const QRect& b : bands)
        parts.append({QRectF(b.translated(-whole.topLeft())), QRectF(QPointF(b.topLeft()) / scale, QSizeF(b.size()) / scale)});
    return picture;
}

void OnboardingThreadItem::drawPlan(QPainter* painter, const ThreadPlan& plan) const
{
    if (plan.isEmpty())
        return;
    QList<QColor> colours;
    for (const QVariant& v : m_ramp)
        colours.append(v.value<QColor>());
    const StageRamp ramp = StageRamp::of(colours);

    painter->setRenderHint(QPainter::Antialiasing);
    // Adds to whatever transform the caller has set, so the shift is in item points under both
    // callers.
    painter->translate(0, -plan.shift);
    for (const ThreadPlan::Stretch& s : plan.stretches) {
        const QPainterPath whole = threadPath(s.curve);
        painter->strokePath(whole, threadBase());
        // The light lies over the faint line. A stretch lit to 1 or more reuses the whole path,
        // and one at 0 keeps only the faint line.
        if (s.lit > 0)
            threadStrokes(painter, s.lit >= 1 ? whole : threadPath(s.curve.trimmed(s.lit)), ThreadGeometry::stretchStrokes(), ramp);
    }
    for (const ThreadPlan::Trace& t : plan.traces) {
        QPainterPath line(t.from);
        line.lineTo(t.to);
        painter->strokePath(line, threadBase());
        if (t.lit > 0) {
            QPainterPath lit(t.from);
            // A trace 80 points long with `lit` at 0.25 is lit for its first 20.
            lit.lineTo(t.from + (t.to - t.from) * t.lit);
            threadStrokes(painter, lit, ThreadGeometry::traceStrokes(), ramp);
        }
    }
    for (const ThreadPlan::Mark& m : plan.marks) {
        const double half = 3.2;
        // Discs of radius 10.2, 7.2 and 5.2 overlap, so the glow builds up towards the core. With
        // `glow` at 0.5 their opacities are 0.06, 0.11 and 0.2.
        for (const auto& [grow, alpha] : {std::pair{7.0, 0.12}, {4.0, 0.22}, {2.0, 0.4}}) {
            QPainterPath disc;
            disc.addEllipse(m.at, half + grow, half + grow);
            painter->fillPath(disc, ramp.at(4, alpha * m.glow));
        }
        QPainterPath core;
        core.addEllipse(m.at, half, half);
        painter->fillPath(core, QColor::fromRgbF(1, 1, 1, float(m.glow)));
    }
    if (plan.head) {
        const ThreadHead h = ThreadGeometry::head(m_velocity);
        const QPointF at = *plan.head;
        // Painted from the back forwards: halo, flare 4 points high either side of the centre,
        // core, then the white dot. The first three end in a clear stop, so they fade out without
        // a rim.
        threadDisc(painter, at, h.halo, {ramp.at(4, h.haloOpacity), ramp.at(3, 0)});
        threadDisc(painter, at, h.flare, {QColor::fromRgbF(1, 1, 1, float(h.flareOpacity)), ramp.at(4, 0)}, 4);
        threadDisc(painter, at, h.core, {QColor::fromRgbF(1, 1, 1, 0.95f), ramp.at(4, 0.55), ramp.at(3, 0)});
        threadDisc(painter, at, 4.5, {Qt::white});
    }
}

} // namespace qm

#include "moc_OnboardingThreadItem.cpp"
