/*
 * Paints the column chart, the value bar and the heatmap, and runs the light bands that cross the
 * first two. Colours are resolved ahead of painting and again when the tint or a setting changes.
 * BarSheens derives a timing from each bar's value: tick() moves the shared time forward and
 * decides whether a repaint is due, and draw() then paints the bands for that same time. Between
 * bands it gives up its window frames and sleeps on a timer. ChartPointerWatch reports whether
 * someone is looking, which decides if bands after the first cycle show.
 */
#include "ChartPrimitives.h"

#include "ChartPainting.h"
#include "ChartVisibility.h"
#include "Core/Appearance/Palette.h"
#include "Core/Settings/AppSettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// NaN needs its own test, as std::clamp would hand it back unchanged.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// A hex of 0 stands for no tint and selects the accent colours.
ChartColors coloursFor(int hex)
{
    return hex ? ChartStyle::colors(ChartTint{quint32(hex), std::nullopt}) : ChartStyle::accentColors();
}

// Replaces the colour's opacity; it does not multiply the one it had.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

constexpr quint32 mintHex = 0x5EE3A1; // the dashboard's highlight green

// A column with rounded top corners standing on the bottom edge.
QPainterPath columnShape(const QRectF& r)
{
    // A column 10 wide gets corners of about 3.6; from 14 upwards they stay at 5.
    const double radius = std::min(std::max(r.width() / 2.8, 1.5), 5.0);
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Keeps `colors` resolved on the main thread (palettes read the settings), redrawing on a change of
// the tint, the accent or the dials.
template <class Item>
void followColours(Item* item, ChartColors& colors, const int& tintHex)
{
    // The colours and the tint are held by reference, so both must live as long as the item; in
    // return each run reads the tint of that moment. The item is the context of the connections
    // below, which end with it.
    const auto refresh = [item, &colors, &tintHex] {
        colors = coloursFor(tintHex);
        item->update();
    };
    AppSettings& settings = AppSettings::shared();
    QObject::connect(item, &Item::changed, item, refresh);
    QObject::connect(&settings, &AppSettings::accentChanged, item, refresh);
    QObject::connect(&settings, &AppSettings::colorIntensityChanged, item, refresh);
    QObject::connect(&settings, &AppSettings::ambientLightChanged, item, refresh);
    // The first run fills the colours before anything is painted.
    refresh();
}

// Has static storage because followColours keeps a reference to it after the constructor has
// returned.
const int noTint = 0;

} // namespace

// ---- Pointer ------------------------------------------------------------------------------------
ChartPointerWatch::ChartPointerWatch(QQuickItem* item) : QObject(item), m_item(item)
{
    connect(item, &QQuickItem::windowChanged, this, &ChartPointerWatch::follow);
    connect(item, &QQuickItem::visibleChanged, this, &ChartPointerWatch::changed);
    // The item may already be in a window, and windowChanged reports later changes only.
    follow(item->window());
}

// Moves the event filter and the activity connection from the old window to the new one. Until a
// pointer event arrives there, the pointer counts as outside.
void ChartPointerWatch::follow(QQuickWindow* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_active);
    m_window = window;
    // Comes after m_window is set, because the signal it may send makes listeners ask looked() at
    // once.
    setInside(false);
    if (!window)
        return;
    window->installEventFilter(this);
    m_active = connect(window, &QWindow::activeChanged, this, &ChartPointerWatch::changed);
}

// Looking means that the pointer is over the item, the window is active and the item is visible,
// all at once.
bool ChartPointerWatch::looked() const
{
    return m_inside && m_window && m_window->isActive() && m_item->isVisible();
}

void ChartPointerWatch::setInside(bool inside)
{
    // Pointer moves within the item send no signal; just entering and leaving do.
    if (inside == m_inside)
        return;
    m_inside = inside;
    Q_EMIT changed();
}

bool ChartPointerWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel: {
        // The cast holds for the three event types above, which all derive from QSinglePointEvent.
        // The item gets no events itself, so the position is mapped from the window's scene.
        const QPointF at = m_item->mapFromScene(static_cast<QSinglePointEvent*>(event)->scenePosition());
        setInside(m_item->contains(at));
        break;
    }
    // Once the pointer has left the window no move follows that could clear the flag.
    case QEvent::Leave:
        setInside(false);
        break;
    default:
        break;
    }
    // The events are watched and not consumed, so the window handles them as usual.
    return QObject::eventFilter(watched, event);
}

// ---- Sheens -------------------------------------------------------------------------------------
void BarSheens::attach(PaintedImageItem* item, std::function<QList<qint64>()> seeds)
{
    // Call once, from the item's constructor. The seeds function is called again on later ticks,
    // so it has to read the item's current values.
    m_item = item;
    m_seeds = std::move(seeds);
    m_seeded = m_seeds();
    m_pointer = new ChartPointerWatch(item);
    ChartVisibility& charts = ChartVisibility::shared();
    m_wake.setSingleShot(true);
    m_links << QObject::connect(&m_wake, &QTimer::timeout, item, [this] { wake(); })
            << QObject::connect(m_pointer, &ChartPointerWatch::changed, item, [this] {
                   // When the looking ends, the moment is noted, so that a cycle begun before it
                   // may still finish. A value of -1 means nobody has looked since the restart and
                   // is left alone.
                   if (looked())
                       wake();
                   else if (m_lookedAt >= 0)
                       m_lookedAt = ChartVisibility::shared().seconds() - m_start; // a sweep under way ends
               })
            << QObject::connect(&charts, &ChartVisibility::frame, item, [this] { tick(); })
            << QObject::connect(&charts, &ChartVisibility::onScreenChanged, item, [this] { restart(); })
            << QObject::connect(item, &QQuickItem::visibleChanged, item, [this] { restart(); })
            << QObject::connect(item, &PaintedImageItem::inViewChanged, item, [this] { wake(); });
    restart();
}

BarSheens::~BarSheens()
{
    // These handlers capture this object, while their context is the item, whose base class
    // outlives its members. Without the disconnect, a signal during the item's destruction could
    // reach a destroyed BarSheens.
    for (const QMetaObject::Connection& link : std::as_const(m_links))
        QObject::disconnect(link);
    // Empty if attach() was never called.
    if (m_item)
        ChartVisibility::shared().wantFrames(m_item, false);
}

// Drops a pending sleep and asks for frames again, provided the item is in view and the charts are
// on screen. The next tick decides whether to go back to sleep.
void BarSheens::wake()
{
    m_wake.stop();
    ChartVisibility::shared().wantFrames(m_item, m_item->inView() && ChartVisibility::shared().onScreen());
}

// Sets the time back to zero, so each bar is in its first cycle again and its band may cross
// without anyone looking.
void BarSheens::restart()
{
    m_start = ChartVisibility::shared().seconds();
    m_since = 0;
    m_lookedAt = looked() ? 0 : -1;
    m_motion = false;
    wake();
    // A band may still be in the painted picture; one repaint removes it.
    if (m_crossing) {
        m_crossing = false;
        m_item->update();
    }
}

// The items' changed signal also covers properties that leave the bars' values alone. Equal seeds
// let the running sweep go on instead of starting it over.
void BarSheens::reseed()
{
    QList<qint64> seeds = m_seeds();
    if (seeds == m_seeded)
        return;
    m_seeded = std::move(seeds);
    restart();
}

// A band shows while it crosses on its first cycle, or on a cycle that began while someone looked.
bool BarSheens::shows(qint64 seed) const
{
    const GlintTiming timing = GlintTiming::forSeed(seed);
    if (!GlintTiming::crossing(timing.phaseAt(m_since)))
        return false;
    // With the last look at 14 s, a cycle begun at 12 s still plays to its end and one begun at 15
    // s does not show. At -1 the second test fails for every cycle, which leaves the first.
    return timing.cycle(m_since) == 0 || timing.cycleStart(m_since) <= m_lookedAt;
}

// Runs on each shared chart frame. It fixes the time and the motion setting that draw() uses
// later, so the decision to repaint and the painted band agree.
void BarSheens::tick()
{
    m_since = ChartVisibility::shared().seconds() - m_start;
    m_motion = ChartVisibility::motion();
    const bool lookedNow = looked();
    if (lookedNow)
        m_lookedAt = m_since;
    if (!m_item->inView()) {
        // Out of view the window shows no picture of the item: nothing to draw, no frames wanted
        // until it comes into view again (inViewChanged wakes it).
        m_crossing = false;
        ChartVisibility::shared().wantFrames(m_item, false);
        m_wake.stop();
        return;
    }
    bool crossing = false;
    // With motion off no band counts as crossing, so one that was showing is cleared by the
    // repaint below.
    if (m_motion)
        for (qint64 seed : m_seeds())
            crossing = crossing || shows(seed);
    // The previous state counts too: the frame after a band has left needs one more repaint to
    // erase it.
    if (crossing || m_crossing)
        m_item->update();
    m_crossing = crossing;
    // With motion off the frames stay wanted, so the next tick reads the setting again.
    if (!m_motion || crossing)
        return;
    // No band crosses: sleep until the next one is due instead of taking every frame till then (with
    // nobody looking, only a first sweep still to come is due).
    double wait = std::numeric_limits<double>::infinity();
    for (qint64 seed : m_seeds()) {
        const GlintTiming timing = GlintTiming::forSeed(seed);
        const double until = timing.untilCrossing(m_since);
        // While someone looks, the next band of any bar counts; otherwise a bar counts if its
        // coming band still belongs to cycle 0.
        if (lookedNow || timing.cycle(m_since + until) == 0)
            wait = std::min(wait, until);
    }
    // Sleeps only when the wait is longer than two frames, which also keeps the timer's delay
    // positive. The timer fires one frame early, so frames are running again when the band begins.
    // With an infinite wait no timer starts, and a signal such as a pointer change has to wake it.
    if (wait * 1000 > 2 * ChartVisibility::frameMs) {
        ChartVisibility::shared().wantFrames(m_item, false);
        if (std::isfinite(wait))
            m_wake.start(int(wait * 1000) - ChartVisibility::frameMs);
    }
}

// Paints one bar's band at the time of the last tick. The seed must be the one the seeds function
// gives for this bar, or the band would move without the repaints it needs.
void BarSheens::draw(QPainter& p, const QPainterPath& shape, const QRectF& bar, bool vertical, qint64 seed, double strength) const
{
    if (!m_motion || !shows(seed))
        return;
    const double phase = GlintTiming::forSeed(seed).phaseAt(m_since);
    const double length = vertical ? bar.height() : bar.width();
    const double d = GlintTiming::bandWidth(length);
    const double offset = GlintTiming::bandOffset(length, phase);
    QRectF band;
    QLinearGradient g;
    if (vertical) {
        // Rises from below the bar: its top edge at L - T * phase from the bar's top.
        const double top = bar.top() + length - (offset + d);
        band = QRectF(bar.left(), top, bar.width(), d);
        g = QLinearGradient(band.bottomLeft(), band.topLeft());
    } else {
        band = QRectF(bar.left() + offset, bar.top(), d, bar.height());
        g = QLinearGradient(band.topLeft(), band.topRight());
    }
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, alpha(Qt::white, strength));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.save();
    // Intersecting keeps a clip the painter already has and trims the band to the bar's rounded
    // shape.
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillRect(band, g);
    p.restore();
}

ColumnChartItem::ColumnChartItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    followColours(this, m_colors, m_tintHex);
    m_sheens.attach(this, [this] {
        QList<qint64> seeds;
        // Clamped just as in paint(), so both arrive at the same seed for a value.
        for (const QVariant& v : std::as_const(m_values))
            seeds.append(GlintTiming::seedForFraction(clamp01(v.toDouble())));
        return seeds;
    });
    connect(this, &ColumnChartItem::changed, this, [this] { m_sheens.reseed(); });
}

QRectF ColumnChartItem::plotRect() const
{
    const double left = m_labels.isEmpty() ? 0 : gutter;
    // The mint look's badge starts 30 points above its column, so 34 leaves 4 points above the
    // badge even on a full column.
    const double top = m_look == QLatin1String("mint") && !m_mintLabel.isEmpty() ? 34 : 4;
    // The last point at the bottom is left for the baseline.
    return QRectF(left, top, width() - left, height() - top - 1);
}

// Each value gets an equal slot and a column of 62 % of it, centred. 12 values on a plot 240 wide
// give slots of 20 and columns of 12.4 with 3.8 on either side. An index out of range gives an
// empty rectangle.
QRectF ColumnChartItem::columnRect(int i) const
{
    if (i < 0 || i >= m_values.size())
        return {};
    const QRectF plot = plotRect();
    const double slot = plot.width() / double(m_values.size());
    const double colW = std::max(2.0, slot * 0.62);
    // A value of 0 still stands 2 points high, so its place stays visible.
    const double h = std::max(2.0, clamp01(m_values[i].toDouble()) * plot.height());
    return QRectF(plot.left() + slot * i + (slot - colW) / 2, plot.bottom() - h, colW, h);
}

void ColumnChartItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const double left = m_labels.isEmpty() ? 0 : gutter;
    const QRectF plot = plotRect();
    const QFont axis = ChartPainting::font(9.5, QFont::Medium);
    // Grid: one rule per label, top to bottom, the labels in the gutter.
    const qsizetype n = m_labels.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A single label goes to the middle, which also avoids dividing by n - 1 = 0. Five labels
        // stand at quarters of the height.
        const double y = n < 2 ? plot.center().y() : plot.top() + plot.height() * double(i) / double(n - 1);
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        // The half point centres the 1-wide rule on a row of pixels at scale 1, so it is not
        // smeared over two.
        p.drawLine(QPointF(plot.left(), std::round(y) + 0.5), QPointF(plot.right(), std::round(y) + 0.5));
        const double w = ChartPainting::slottedWidth(m_labels[i], axis);
        // Right-aligned, ending 10 points before the plot.
        ChartPainting::drawSlottedText(p, {left - 10 - w, y + 3.5}, m_labels[i], axis, QColor(255, 255, 255, 128));
    }
    // Baseline.
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));
    // An empty chart keeps its rules, labels and baseline.
    if (m_values.isEmpty())
        return;
    const ChartColors& colors = m_colors;
    const QColor core = colors.core();
    for (int i = 0; i < m_values.size(); ++i) {
        const double f = clamp01(m_values[i].toDouble());
        const QRectF r = columnRect(i);
        const QPainterPath shape = columnShape(r);
        const bool highlighted = i == m_highlighted;
        if (m_look == QLatin1String("quiet")) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, alpha(core, 0.62));
            g.setColorAt(1, alpha(core, 0.22));
            p.fillPath(shape, g);
            QLinearGradient border(r.topLeft(), r.bottomLeft());
            border.setColorAt(0, alpha(core, 0.55));
            border.setColorAt(1, alpha(core, 0));
            p.strokePath(shape, QPen(QBrush(border), 1));
        } else if (m_look == QLatin1String("mint")) {
            // The top byte makes the colour opaque.
            const QColor mint = QColor::fromRgb(QRgb(mintHex | 0xFF000000u));
            if (highlighted || m_values.size() == 1) {
                // Three shapes grown by 7.5, 5 and 2.5 points overlap into a glow that is
                // strongest next to the column. The bottom edge stays put, so nothing spills below
                // the baseline.
                for (int k = 3; k >= 1; --k)
                    p.fillPath(columnShape(r.adjusted(-k * 2.5, -k * 2.5, k * 2.5, 0)), alpha(mint, 0.07));
            }
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, mint);
            g.setColorAt(1, alpha(mint, 0.28));
            p.fillPath(shape, g);
            p.strokePath(shape, QPen(alpha(mint, 0.9), 1));
            if (highlighted && !m_mintLabel.isEmpty()) {
                const QFont f = ChartPainting::font(11, QFont::DemiBold);
                const QFontMetricsF m(f);
                const QSizeF badge(m.horizontalAdvance(m_mintLabel) + 18, m.height() + 8);
                const QRectF b(r.center().x() - badge.width() / 2, r.top() - 30, badge.width(), badge.height());
                QPainterPath capsule;
                capsule.addRoundedRect(b, b.height() / 2, b.height() / 2);
                p.fillPath(capsule, QColor(0, 0, 0, 140));
                p.strokePath(capsule, QPen(alpha(mint, 0.8), 1));
                p.setFont(f);
                p.setPen(mint);
                p.drawText(b, Qt::AlignCenter, m_mintLabel);
            }
        } else {
            // A look other than quiet or mint ends up here, with the chart's own bar colours.
            if (highlighted) {
                for (int k = 4; k >= 1; --k)
                    p.fillPath(columnShape(r.adjusted(-k * 2, -k * 2, k * 2, 0)), alpha(core, 0.06));
            }
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setStops(ChartColors::evenStops(colors.barColors()));
            p.fillPath(shape, g);
            QLinearGradient sheen(r.topLeft(), r.bottomLeft());
            sheen.setColorAt(0, QColor(255, 255, 255, 51));
            sheen.setColorAt(0.5, QColor(255, 255, 255, 8));
            sheen.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillPath(shape, sheen);
            if (highlighted)
                p.fillPath(shape, QColor(255, 255, 255, 20));
        }
        const double strength = m_look == QLatin1String("quiet") ? 0.17 : m_look == QLatin1String("mint") ? 0.2 : 0.15;
        // Drawn last, so the band passes over the fill and the highlight.
        m_sheens.draw(p, shape, r, true, GlintTiming::seedForFraction(f), strength);
    }
}

ValueBarItem::ValueBarItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    followColours(this, m_colors, m_tintHex);
    // One bar gives one seed, taken from the clamped fraction that paint() uses as well.
    m_sheens.attach(this, [this] { return QList<qint64>{GlintTiming::seedForFraction(clamp01(m_fraction))}; });
    connect(this, &ValueBarItem::changed, this, [this] { m_sheens.reseed(); });
}

void ValueBarItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, W, H), H / 2, H / 2);
    p.fillPath(track, alpha(Palette::dark().wash, 0.06));
    const double f = clamp01(m_fraction);
    // At 0, or NaN, which counts as 0, the empty track is all that shows.
    if (f <= 0)
        return;
    // The bar is at least as wide as it is high, so its round ends fit: 1 % of 200 would be 2, but
    // at a height of 8 it is drawn 8 wide.
    const double w = std::max(H, f * W);
    const QRectF r(0, 0, w, H);
    QPainterPath bar;
    bar.addRoundedRect(r, H / 2, H / 2);
    // Runs from right to left, so the first colour sits at the bar's tip and moves with it.
    QLinearGradient g(r.topRight(), r.topLeft());
    g.setStops(ChartColors::evenStops(m_colors.barColors()));
    p.fillPath(bar, g);
    if (m_highlighted)
        p.fillPath(bar, QColor(255, 255, 255, 15));
    m_sheens.draw(p, bar, r, false, GlintTiming::seedForFraction(f), 0.15);
}

HeatmapItem::HeatmapItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    // The heatmap has no tint of its own and follows the accent.
    followColours(this, m_colors, noTint);
}

void HeatmapItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const ChartColors& colors = m_colors;
    const double radius = m_side >= 12 ? 3 : 2;
    // Seven rows to a column; a negative column count draws nothing.
    const int cells = std::max(0, m_columns) * 7;
    for (int cell = 0; cell < cells; ++cell) {
        // The first m_leading cells stay blank. With 3 of them, count 0 lands in column 0, row 3,
        // and count 4 in cell 7, the top of column 1.
        const int i = cell - m_leading;
        if (i < 0 || i >= m_counts.size())
            continue;
        const int column = cell / 7, row = cell % 7;
        const QRectF r(column * (m_side + m_spacing), row * (m_side + m_spacing), m_side, m_side);
        // Without a positive peak each cell gets level 0, which avoids a division by zero.
        const double level = m_peak > 0 ? double(m_counts[i].toInt()) / double(m_peak) : 0.0;
        QPainterPath sq;
        sq.addRoundedRect(r, radius, radius);
        p.fillPath(sq, colors.heat(level));
    }
}

} // namespace qm

#include "moc_ChartPrimitives.cpp"
