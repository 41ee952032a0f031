/*
 * Paints one frame in layers whose order matters: ground, plate, cards from the lowest depth up,
 * glare, then the border outside the window's clip. `paint` hands each card that shows to
 * `paintCard`, which enters the card's projection and draws the base picture, the chart parts
 * through `paintPart`, the head dot, the veil and the rim in card-local points. Opacity travels in
 * the painter: `paintCard` sets the card's own, and the helpers multiply theirs onto it and put it
 * back. Reveals are computed afresh from each card's phase, so nothing is kept between frames.
 */
#include "DashboardScenePainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qm {

namespace {

double clamp01(double v)
{
    // std::min and std::max would let a NaN through, because each comparison with it is false;
    // here it counts as 0, not started.
    if (std::isnan(v))
        return 0;
    return std::min(std::max(v, 0.0), 1.0);
}
double smooth(double v) { return v * v * (3 - 2 * v); }

// Only the alpha is clamped, since callers multiply it up from glow values; the channels are
// passed on as they are and must already lie in 0...1.
QColor colourOf(const DashboardAccent::Rgb& rgb, double alpha)
{
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]), float(clamp01(alpha)));
}

QPainterPath roundedPath(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// One chart part of a card of size `size`, in card-local points.
bool paintPart(QPainter& p, const DashboardCardPictures& pictures, size_t i, QSizeF size, const DashboardChartPhase& phase,
               double unit, bool rich)
{
    const DashboardChartPart& part = pictures.parts[i];
    const QImage& crop = pictures.crops[i];
    const QRectF& f = pictures.cropFrames[i];
    // The piece's frame is stored as fractions of the card, so the same pieces fit a card of any
    // size.
    const QRectF target(f.x() * size.width(), f.y() * size.height(), f.width() * size.width(), f.height() * size.height());
    // The factor 1.05 completes the reveal slightly early, at drawn = 0.952, so it is surely full
    // when the clock reaches 1.
    const double E = DashboardScenePainter::easeOutCubic(phase.drawn * 1.05);
    // Each early return below comes before the opacity is touched, so a part left out leaves the
    // painter as it found it; the parts drawn restore this value at the end.
    const double base = p.opacity();
    using Kind = DashboardChartPart::Kind;
    using Role = DashboardChartPart::Role;

    switch (part.kind) {
    case Kind::grow: {
        const DashboardScenePainter::Grow g = DashboardScenePainter::growState(part.cx, part.isGlow, phase);
        // Written as a negated "greater than" so that a NaN also leaves the part out; the other
        // thresholds here follow the same form.
        if (!(g.opacity > 0.002))
            return false;
        // The bottom edge stays put: a scale of 0.5 gives half the height on the same base line,
        // and an overshoot above 1 rises past the frame.
        const QRectF grown(target.x(), target.bottom() - target.height() * g.scale, target.width(), target.height() * g.scale);
        p.setOpacity(base * g.opacity);
        p.drawImage(grown, crop);
        // QPainter has no brightness control, so a factor of 1.3 adds the piece onto itself at 30
        // percent. The addition is capped at one full copy, and the mode must go back to
        // SourceOver for the parts that follow.
        if (rich && g.factor > 1.004) {
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.setOpacity(base * g.opacity * std::min(g.factor - 1, 1.0));
            p.drawImage(grown, crop);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else if (rich && g.factor < 0.996) {
            p.setOpacity(base * g.opacity * (1 - g.factor));
            p.fillRect(grown, Qt::black);
        }
        break;
    }
    case Kind::wipe: {
        // An area follows the common reveal; other pieces wait for their own delay. With a delay
        // of 0.5 the wipe starts at drawn = 0.5 and runs at 1 / 0.55 of the clock's speed. The 0.9
        // keeps the divisor at 0.1 or more for delays up to 1.
        const double v = part.role == Role::area
                             ? E
                             : DashboardScenePainter::easeOutCubic((phase.drawn - part.delay) / (1 - 0.9 * part.delay));
        if (!(v > 0.001))
            return false;
        // Bars and sparks also fade in over the first sixth of their wipe, which softens the first
        // narrow sliver.
        const double alpha = part.role == Role::bar || part.role == Role::spark ? std::min(std::max(6 * v, 0.0), 1.0) : 1;
        p.setOpacity(base * alpha);
        // Target and source are cut by the same share, so the picture is uncovered from the left
        // instead of being stretched.
        p.drawImage(QRectF(target.x(), target.y(), target.width() * v, target.height()), crop,
                    QRectF(0, 0, crop.width() * v, crop.height()));
        break;
    }
    case Kind::pulse: {
        if (!rich)
            return false;
        // During a replay the band makes one pass timed from replayAt; without that time it stays
        // at -0.25, out of sight. Otherwise it loops from -0.25 to 1.25, once in 1.5 / 0.26 = 5.8
        // units of time.
        const double pos = phase.replay < 1 ? (phase.time - phase.replayAt.value_or(phase.time)) * 0.95 - 0.25
                                            : std::fmod(phase.time * 0.26, 1.5) - 0.25;
        const double s = phase.live * 0.55 * (phase.look * 0.65 + 0.35) + (phase.replay < 1 ? (1 - phase.replay) * 0.5 : 0);
        // The band reaches 0.09 to either side of pos, so beyond -0.09 and 1.09 it misses the
        // piece and the copy and mask are not worth making.
        if (!(s > 0.002) || !(pos + 0.09 > 0) || !(pos - 0.09 < 1))
            return false;
        // The band: the piece masked by a soft stripe, added onto what lies under it.
        QImage band = crop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // DestinationIn keeps the piece's colours and scales them by the stripe's alpha, which
            // needs the alpha format chosen above. The scope ends this painter before the band is
            // drawn, and the shared crop stays unchanged.
            QPainter mask(&band);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient g(0, 0, band.width(), 0);
            // At pos 0.5 the stripe rises from 0.41 to 0.4685, is full up to 0.5315 and fades out
            // at 0.59. Gradient stops must lie in 0...1, hence the clamping near the ends.
            g.setColorAt(clamp01(pos - 0.09), Qt::transparent);
            g.setColorAt(clamp01(pos - 0.0315), Qt::black);
            g.setColorAt(clamp01(pos + 0.0315), Qt::black);
            g.setColorAt(std::min(pos + 0.09, 1.0), Qt::transparent);
            mask.fillRect(band.rect(), g);
        }
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setOpacity(base * std::min(s * 1.1, 1.0));
        p.drawImage(target, band);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Kind::donut: {
        const double b = E;
        if (!(b > 0.001) || !pictures.chart || !pictures.chart->donut)
            return false;
        const DashboardChartData& chart = *pictures.chart;
        const DashboardDonutSpec& d = *chart.donut;
        const double k = size.width() / chart.width;
        // The clip ring is wider than the donut itself, by 40 chart units inside and 30 outside,
        // so the sweep does not trim its edges; the inner radius stops at 0.
        const double rIn = std::max((d.ri - 40) * k, 0.0), rOut = (d.ro + 30) * k;
        const QPointF c(d.cx * k, d.cy * k);
        // The ring sweeps in clockwise from twelve o'clock.
        QPainterPath sweep;
        sweep.moveTo(c);
        // Qt measures angles anticlockwise from three o'clock, so 90 is the top and a negative
        // span runs clockwise: b = 0.25 uncovers the quarter down to three o'clock.
        sweep.arcTo(QRectF(c.x() - rOut, c.y() - rOut, 2 * rOut, 2 * rOut), 90, -360 * clamp01(b));
        sweep.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, rIn, rIn);
        p.save();
        // The ring rocks by at most 2.5 degrees about the middle of its bottom edge while live and
        // look stay within 0...1. The clip is set after the rotation, so it turns with the
        // picture.
        const double sway = phase.live * phase.look * std::sin(0.9 * phase.time) * 2.5;
        if (std::abs(sway) > 1e-4) {
            const QPointF pivot(target.center().x(), target.bottom());
            p.translate(pivot);
            p.rotate(sway);
            p.translate(-pivot);
        }
        p.setClipPath(sweep.subtracted(hole), Qt::IntersectClip);
        p.drawImage(target, crop);
        p.restore();
        break;
    }
    case Kind::pill: {
        // The pill waits for most of the chart: it starts at drawn = 0.62 and is complete at 0.92.
        // At 0.77 G is 0.875, which gives a scale of 0.9875 and a drop of 1.25 units still to
        // rise.
        const double G = DashboardScenePainter::easeOutCubic((phase.drawn - 0.62) / 0.3);
        if (!(G > 0.002))
            return false;
        const double s = 0.9 + 0.1 * G;
        const QRectF popped(target.center().x() - target.width() * s / 2, target.bottom() - target.height() * s + (1 - G) * 10 * unit,
                            target.width() * s, target.height() * s);
        p.setOpacity(base * G);
        p.drawImage(popped, crop);
        break;
    }
    }
    p.setOpacity(base);
    return true;
}

void paintHeadDot(QPainter& p, const DashboardChartData& chart, QSizeF size, const DashboardChartPhase& phase,
                  const DashboardAccent& accent, double unit, bool rich)
{
    // The caller has checked that the line exists and has a point; with none, the clamp below
    // would get an upper bound under its lower one.
    const std::vector<std::vector<double>>& line = *chart.line;
    const double prog = DashboardScenePainter::easeOutCubic(phase.drawn * 1.05);
    if (!(prog > 0.01))
        return;
    // The dot is full while the line is drawn and fades over the last 1.5 percent of the way, down
    // to a quarter of `look`; at look 0 it vanishes.
    const double o = 1 - (1 - 0.25 * phase.look) * smooth(clamp01((prog - 0.985) / 0.015));
    if (!(o > 0.002))
        return;
    const int n = int(line.size());
    // Progress counts points, not distance: with 5 points and prog 0.6, f is 2.4, so the dot sits
    // 0.4 of the way from point 2 to point 3. At the last point, j stays on i.
    const double f = std::clamp(prog * (n - 1), 0.0, double(n - 1));
    const int i = int(std::floor(f));
    const int j = std::min(i + 1, n - 1);
    if (line[size_t(i)].size() < 2 || line[size_t(j)].size() < 2)
        return;
    const double t = f - i;
    const double x = line[size_t(i)][0] + t * (line[size_t(j)][0] - line[size_t(i)][0]);
    const double y = line[size_t(i)][1] + t * (line[size_t(j)][1] - line[size_t(i)][1]);
    const QPointF at(x * size.width() / chart.width, y * size.height() / chart.height);
    const double base = p.opacity();
    p.setOpacity(base * o);
    p.setPen(Qt::NoPen);
    if (rich) {
        QRadialGradient glow(at, 7 * unit + 28 * unit);
        glow.setColorAt(0, colourOf(accent.o2, 1));
        glow.setColorAt(0.3, colourOf(accent.o1, 0.5));
        glow.setColorAt(1, colourOf(accent.o1, 0));
        p.setBrush(glow);
        p.drawEllipse(at, 35 * unit, 35 * unit);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(at, 7 * unit, 7 * unit);
    p.setOpacity(base);
}

void paintCard(QPainter& p, const DashboardCardFrame& card, const DashboardCardPictures* pictures, const DashboardAccent& accent,
               double unit, bool rich, DashboardScenePainter::Drawn& drawn)
{
    const QRectF r(QPointF(0, 0), card.size);
    const QPainterPath shape = roundedPath(r, card.radius);
    p.save();
    // Combined with the painter's transform rather than replacing it, so the card keeps the
    // caller's origin and scale.
    p.setTransform(card.projection, true);
    p.setOpacity(card.opacity);
    p.setPen(Qt::NoPen);

    // The halo behind a focused card: an accent glow and a soft shadow below.
    if (rich && card.glow > 0.003) {
        // Four filled shapes, 24 units out down to 6, lie over one another, so the light builds up
        // toward the card. At full glow their alphas are 0.11, 0.14, 0.18 and 0.28.
        for (int ring = 4; ring >= 1; --ring) {
            const double grow = ring * 6 * unit;
            p.setBrush(colourOf(accent.o1, card.glow * 0.55 / (ring + 1)));
            p.drawPath(roundedPath(r.adjusted(-grow, -grow, grow, grow), card.radius + grow));
        }
    }
    ++drawn.cards;
    if (pictures) {
        ++drawn.pictured;
        p.drawImage(r, pictures->base);
        // The three lists are read with one index, so a part lacking its crop or frame is skipped
        // instead of being read past the end.
        const size_t n = std::min({pictures->parts.size(), pictures->crops.size(), pictures->cropFrames.size()});
        for (size_t i = 0; i < n; ++i) {
            drawn.parts += paintPart(p, *pictures, i, card.size, card.phase, unit, rich);
        }
        if (pictures->chart && pictures->chart->line && !pictures->chart->line->empty())
            paintHeadDot(p, *pictures->chart, card.size, card.phase, accent, unit, rich);
    } else {
        p.setBrush(QColor(255, 255, 255, 13));
        p.setPen(QPen(QColor(255, 255, 255, 31), 1));
        p.drawPath(roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), card.radius));
        p.setPen(Qt::NoPen);
    }
    // The veil covers the picture, the parts and the dot; the rim comes after it and so is not
    // darkened.
    if (card.dim > 0.002) {
        p.setBrush(QColor(7, 6, 14, int(std::lround(255 * clamp01(card.dim)))));
        p.drawPath(shape);
    }
    if (card.glow > 0.003) {
        // Centred 1.75 units out with a pen 1.5 wide, the rim covers 1 to 2.5 units beyond the
        // edge and leaves a narrow gap. The radius grows by the same amount to keep the corners
        // parallel.
        const double out = 1.75 * unit;
        QPen rim(colourOf(accent.o2, card.glow * 0.75), 1.5 * unit);
        rim.setMiterLimit(10);
        p.setPen(rim);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(r.adjusted(-out, -out, out, out), card.radius + out));
    }
    p.restore();
}

} // namespace

double DashboardScenePainter::easeOutCubic(double v)
{
    const double u = 1 - clamp01(v);
    return 1 - u * u * u;
}

// Runs from 0 to 1 but overshoots on the way, to about 1.12 near v = 0.56, before settling; users
// must accept values above 1.
double DashboardScenePainter::backOut(double v)
{
    const double u = clamp01(v) - 1;
    return 1 + 2.9 * u * u * u + 1.9 * u * u;
}

DashboardScenePainter::Grow DashboardScenePainter::growState(double cx, bool isGlow, const DashboardChartPhase& ph)
{
    // Bars start from left to right: one at cx 0 grows from drawn 0.013 to 0.335, one at cx 1 from
    // 0.563 to 0.885.
    const double t = 2 * (1.55 * (ph.drawn - 0.55 * cx) - 0.02);
    const double e = backOut(t);
    double scale = (ph.live * ph.look * (std::sin(2.1 * ph.time - 9 * cx) * 0.5 + 0.5) * 0.035 + 1) * e;
    // A replay drops the bar to 0.3 of its height and lets it spring back. At replay = 1 even cx 1
    // has reached backOut(1) = 1, so leaving this branch causes no jump.
    if (ph.replay < 1)
        scale *= 0.3 + 0.7 * backOut(1.4 * ph.replay - 0.4 * cx);
    const double g = isGlow ? ph.look * std::sin(3 * ph.time) * 0.25 : 0;
    // A narrow highlight travels across the bars and passes each when the running position equals
    // its cx; the position runs on to 1.35, which leaves a pause between passes.
    const double c = (std::fmod(ph.time * 0.28, 1.35) - cx) / 0.07;
    return {scale, clamp01(e * 4), ph.live * ph.look * std::exp(-c * c) * 0.9 + 1 + g};
}

DashboardScenePainter::Drawn DashboardScenePainter::paint(QPainter& p, const DashboardSceneFrame& frame,
                                                         const DashboardLibrary* library, bool rich)
{
    Drawn drawn;
    const double W = frame.size.width(), H = frame.size.height(), u = frame.unit;
    const QRectF view(0, 0, W, H);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersected with the clip already set, so the caller's own limits still hold; 28 pairs with
    // the border's 27.5, drawn half a point further in.
    p.setClipPath(roundedPath(view, 28), Qt::IntersectClip);

    // The ground.
    p.fillRect(view, QColor::fromRgbF(0.043f, 0.035f, 0.071f));
    QRadialGradient ground(QPointF(0.5 * W, 0.4 * H), 0.95 * W);
    ground.setColorAt(0, QColor(60, 44, 110, 71));
    ground.setColorAt(1, QColor(8, 6, 16, 230));
    p.fillRect(view, ground);

    // The plate, in the cards' perspective.
    const double rigW = frame.rigSize.width(), rigH = frame.rigSize.height();
    p.save();
    p.setTransform(frame.plate, true);
    QLinearGradient plate(0, 0, 0, rigH);
    plate.setColorAt(0, QColor(21, 16, 32));
    plate.setColorAt(1, QColor(16, 12, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawPath(roundedPath(QRectF(0, 0, rigW, rigH), 14 * u));
    if (library && !library->topbar.isNull()) {
        const QImage& bar = library->topbar;
        // The bar spans the plate and its height follows the picture's proportions: 1600 x 80 on a
        // plate 800 wide becomes 40 high. The null check above keeps the width from being zero.
        p.drawImage(QRectF(0, 0, rigW, rigW * bar.height() / bar.width()), bar);
        drawn.topbar = true;
    }
    p.restore();

    // The cards, farther first; equal depths in table order.
    std::vector<size_t> order(frame.cards.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Indices are sorted because the frame is read-only; the stable sort keeps cards of equal
    // depth from swapping places between frames.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frame.cards[a].depth < frame.cards[b].depth; });
    for (size_t k : order) {
        const DashboardCardFrame& card = frame.cards[k];
        if (!card.visible || !(card.opacity > 0.002))
            continue;
        const DashboardCardPictures* pictures = nullptr;
        if (library) {
            const auto it = library->cards.find(card.spec().name);
            if (it != library->cards.end())
                pictures = &it->second;
        }
        paintCard(p, card, pictures, frame.accent, u, rich, drawn);
    }

    // The glare: a sheen at 25 degrees and a pool of light under the top edge.
    const double c25 = 0.90630778703665, s25 = 0.42261826174069933;
    // The view's extent along the 25 degree direction, so the gradient's ends fall exactly on the
    // top left and bottom right corners: 1000 x 600 gives 906.3 + 253.6 = 1159.9.
    const double L = std::abs(W * c25) + std::abs(H * s25);
    QLinearGradient sheen(QPointF(W / 2 - L * c25 / 2, H / 2 - L * s25 / 2), QPointF(W / 2 + L * c25 / 2, H / 2 + L * s25 / 2));
    sheen.setColorAt(0, QColor(255, 255, 255, 18));
    sheen.setColorAt(0.28, Qt::transparent);
    sheen.setColorAt(0.72, Qt::transparent);
    sheen.setColorAt(1, colourOf(frame.accent.o2, 0.06));
    p.fillRect(view, sheen);
    p.save();
    // Flattens a circle of radius 0.6 W into an ellipse 0.4 H deep, centred on the top edge. At
    // 1000 x 600 the factor is 240 / 600 = 0.4.
    const double squash = 0.4 * H / (0.6 * W);
    p.translate(W / 2, 0);
    p.scale(1, squash);
    QRadialGradient pool(QPointF(0, 0), 0.6 * W);
    pool.setColorAt(0, QColor(255, 255, 255, 18));
    pool.setColorAt(0.7, Qt::transparent);
    p.fillRect(QRectF(-0.6 * W, 0, 1.2 * W, 0.6 * W), pool);
    p.restore();

    p.restore();
    // The hairline border, inside the rounded edge.
    QLinearGradient edge(0, 0, 0, H);
    edge.setColorAt(0, QColor(255, 255, 255, 41));
    edge.setColorAt(1, QColor(255, 255, 255, 20));
    p.save();
    // The restore above dropped the hint along with the rounded clip, so it is set again for the
    // border.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QBrush(edge), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(view.adjusted(0.5, 0.5, -0.5, -0.5), 27.5));
    p.restore();
    return drawn;
}

} // namespace qm
