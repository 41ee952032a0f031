/*
 * Draws a line of readings in a plot that can glide to a new window, and lets pointer and keys
 * pick one reading. The setters for points, window and scale end in relayout(), which fetches a
 * layout and chooses between a glide, an erase-and-redraw swap and an immediate change. Two states
 * drive the picture: m_stage, the viewport shown at this moment, and m_reveal, the part of the
 * line uncovered. paint() keeps the costly curve in an image rebuilt when its key changes, and
 * draws dots, labels and the active reading fresh on top.
 */
#include "LineChartItem.h"

#include "ChartPainting.h"
#include "ChartVisibility.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/Palette.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A point's x is a day number: its date, or the bare number far outside the calendar.
QString lineChartDayText(double x)
{
    // A qint64 cannot hold just any double, so the bound of ten million days is tested before the
    // conversion; beyond it the raw number is shown.
    const double day = std::trunc(x);
    return std::fabs(day) < 1e7 ? QLocale().toString(DayIndex::date(qint64(day)).date(), QLocale::ShortFormat)
                                : QString::number(x);
}

QString lineChartValueText(double y)
{
    // A qint64 ends near 9.22e18 and casting a larger double is undefined, so the value is held
    // just inside.
    return ByteFormat::string(qint64(std::clamp(y, -9.0e18, 9.0e18)));
}

QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment({x1, y1}, {x2, y2}, {1, 1});
    return curve;
}

// The chart's shared animations (seconds).
const QEasingCurve& revealCurve() { static const QEasingCurve c = bezier(0.32, 0, 0.14, 1); return c; }
const QEasingCurve& rangeCurve() { static const QEasingCurve c = bezier(0.22, 0.61, 0.36, 1); return c; }
const QEasingCurve& eraseCurve() { static const QEasingCurve c = bezier(0.4, 0, 0.25, 1); return c; }
const QEasingCurve& redrawCurve() { static const QEasingCurve c = bezier(0.3, 0, 0.12, 1); return c; }

// A zoom keeps its ends moving at the same pace on a logarithmic span: from 10 to 40 the half-way span
// is 20, both ends a third of their way.
LineViewport zoomed(const LineViewport& a, const LineViewport& b, double p)
{
    const double sa = a.xHigh - a.xLow;
    const double sb = b.xHigh - b.xLow;
    // q stands in for p on the x axis only; the rest keeps the plain progress from lerp(). Equal
    // spans, a pure shift, would divide by zero in the formula and an empty span has no ratio, so
    // both keep q = p.
    double q = p;
    if (sa > 0 && sb > 0 && sa != sb)
        q = (sa * std::pow(sb / sa, p) - sa) / (sb - sa);
    LineViewport v = LineViewport::lerp(a, b, p);
    v.xLow = a.xLow + (b.xLow - a.xLow) * q;
    v.xHigh = a.xHigh + (b.xHigh - a.xHigh) * q;
    return v;
}

double lineWidth(ChartStyle::Variant v)
{
    return v == ChartStyle::Variant::major ? 2.4 : v == ChartStyle::Variant::standard ? 2.0 : 1.5;
}

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QLinearGradient horizontal(const QList<QColor>& colours, double left, double right)
{
    QLinearGradient g(left, 0, std::max(right, left + 0.001), 0);
    g.setStops(ChartColors::evenStops(colours));
    return g;
}

QList<QColor> coloursOf(const QList<quint32>& hexes)
{
    QList<QColor> out;
    for (quint32 h : hexes)
        out.append(QColor::fromRgb(QRgb(h | 0xFF000000u)));
    return out;
}

} // namespace

LineChartItem::LineChartItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    setFlag(ItemIsFocusScope, false);
    connect(this, &LineChartItem::layoutChanged, this, &LineChartItem::descriptionChanged);
    connect(this, &LineChartItem::lookChanged, this, &LineChartItem::descriptionChanged);
    m_glide.setStartValue(0.0);
    m_glide.setEndValue(1.0);
    m_glide.setDuration(600);
    m_glide.setEasingCurve(rangeCurve());
    connect(&m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setStage(zoomed(m_glideFrom, m_glideTo, v.toDouble())); });
    // Interpolated ends can be off by rounding, so the last step sets the exact target and the
    // stage comes to rest on the layout's own viewport.
    connect(&m_glide, &QVariantAnimation::finished, this, [this] { setStage(m_glideTo); });
    connect(&m_revealAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setReveal(v.toDouble()); });
    const auto redraw = [this] { update(); };
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::accentChanged, this, &LineChartItem::refreshColors);
    connect(&settings, &AppSettings::colorIntensityChanged, this, &LineChartItem::refreshColors);
    connect(&settings, &AppSettings::ambientLightChanged, this, &LineChartItem::refreshColors);
    refreshColors();
    connect(&settings, &AppSettings::sizeUnitsChanged, this, redraw);
    // Off screen nothing moves: a running animation jumps to its end.
    connect(&ChartVisibility::shared(), &ChartVisibility::onScreenChanged, this, [this] {
        if (ChartVisibility::shared().onScreen())
            return;
        if (gliding())
            m_glide.setCurrentTime(m_glide.duration());
        // Jumping to the full duration, unlike stop(), still sends finished, so the follow-up
        // steps that playSwap() hangs on it are carried out.
        if (m_revealAnim.state() == QAbstractAnimation::Running)
            m_revealAnim.setCurrentTime(m_revealAnim.duration());
    });
    connect(this, &LineChartItem::lookChanged, this, redraw);
    // Dots and bead breathe on the charts' clock while someone looks (see refreshPulsing). A bead
    // alone repaints only the square its rings fill.
    connect(&ChartVisibility::shared(), &ChartVisibility::frame, this, [this] {
        // frame() reaches every chart whenever one of them asked for ticks, so a chart that is not
        // pulsing has to turn it away.
        if (m_pulsing == Pulsing::none)
            return;
        m_pulseSeconds = ChartVisibility::shared().seconds();
        m_pulseMotion = ChartVisibility::motion();
        ++m_pulseFrames;
        const auto index = activeIndex();
        // Only a lone bead has a small area to repaint. Pulsing dots spread over the width, and
        // without a position for the bead the whole item is redrawn too.
        const QList<QPointF> px = m_pulsing == Pulsing::bead && index ? shownPixels() : QList<QPointF>();
        if (index && *index < px.size()) {
            const double reach = beadReach;
            update(QRectF(px[*index] - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect());
        } else {
            update();
        }
    });
    // refreshPulsing() reads several conditions that have no common signal, so each source of
    // change is connected here; pointer and window activity report through setPointerInside() and
    // itemChange(). A condition added there needs its signal added here, or the chart could go on
    // asking for ticks.
    const auto pulses = [this] { refreshPulsing(); };
    for (auto signal : {&LineChartItem::layoutChanged, &LineChartItem::activeChanged, &LineChartItem::revealChanged,
                        &LineChartItem::lookChanged})
        connect(this, signal, this, pulses);
    connect(this, &QQuickItem::widthChanged, this, pulses);
    connect(this, &QQuickItem::visibleChanged, this, pulses);
    connect(&ChartVisibility::shared(), &ChartVisibility::onScreenChanged, this, pulses);
    connect(&settings, &AppSettings::animationsEnabledChanged, this, pulses);
    connect(&ContrastPreference::shared(), &ContrastPreference::reduceMotionChanged, this, pulses);
}

// Dots and bead breathe only while someone looks at the chart: the pointer over it in the active
// window, on screen, with motion allowed. Otherwise they stand still (glow, ring and core; the bead's
// two still rings) and the chart asks the clock for nothing, so a resting dashboard costs no frames.
void LineChartItem::refreshPulsing()
{
    Pulsing pulsing = Pulsing::none;
    const bool looked = m_pointerInside && window() && window()->isActive();
    // A swap or an unfinished reveal holds the pulse back, since paintDots() draws nothing in
    // either state.
    if (looked && m_drawn && isVisible() && !m_swapping && m_reveal >= 1) {
        const QList<QPointF> px = shownPixels();
        const auto& shown = m_drawn->sorted;
        bool dots = false;
        if (m_monthlyDots && px.size() >= 2)
            dots = shown.last().x - shown.first().x <= maxPulsingDots * 30.5; // about one dot a month
        else if (px.size() >= 2) {
            QList<double> spacings;
            for (int i = 0; i + 1 < px.size(); ++i)
                spacings.append(px[i + 1].x() - px[i].x());
            std::sort(spacings.begin(), spacings.end());
            // The median spacing must pass the point where paintDots() begins to draw: (7.16 - 7)
            // * 0.125 = 0.02, its smallest visible presence. The two have to change together, or
            // ticks would be spent on dots that are not drawn.
            dots = spacings[spacings.size() / 2] > 7.16;
        }
        // Dots go before the bead because their frames repaint the whole item, bead included.
        pulsing = dots ? Pulsing::dots : m_interactive && activeIndex() ? Pulsing::bead : Pulsing::none;
    }
    m_pulsing = pulsing;
    ChartVisibility::shared().wantFrames(this, pulsing != Pulsing::none);
    // The pulse has ended or motion was turned off: one last repaint replaces rings frozen in
    // mid-pulse. Clearing m_pulseMotion makes this happen once per stop.
    if ((pulsing == Pulsing::none || !ChartVisibility::motion()) && m_pulseMotion) {
        m_pulseMotion = false; // back to the still rings
        update();
    }
}

void LineChartItem::setPointerInside(bool inside)
{
    if (inside == m_pointerInside)
        return;
    m_pointerInside = inside;
    refreshPulsing();
}

LineChartItem::~LineChartItem()
{
    // The item's own destructor may still report a change of visibility; nothing of ours may answer.
    disconnect(this, &QQuickItem::visibleChanged, this, nullptr);
    disconnect(this, &QQuickItem::widthChanged, this, nullptr);
    disconnect(m_windowActive);
}

// ---- Inputs -----------------------------------------------------------------------------------

void LineChartItem::setPoints(const QList<LineChartPoint>& points)
{
    if (points == m_points)
        return;
    m_points = points;
    Q_EMIT pointsChanged();
    relayout();
}

QVariantList LineChartItem::pointList() const
{
    QVariantList out;
    for (const LineChartPoint& p : m_points)
        out.append(QVariantMap{{"id", p.id}, {"x", p.x}, {"y", p.y}, {"breaksBefore", p.breaksBefore}});
    return out;
}

void LineChartItem::setPointList(const QVariantList& list)
{
    QList<LineChartPoint> points;
    points.reserve(list.size());
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        points.append({m.value("id").toLongLong(), m.value("x").toDouble(), m.value("y").toDouble(),
                       m.value("breaksBefore").toBool()});
    }
    setPoints(points);
}

QVariant LineChartItem::xWindow() const
{
    if (!m_window)
        return {};
    return QVariantList{m_window->lower, m_window->upper};
}

void LineChartItem::setXWindow(const QVariant& window)
{
    std::optional<XWindow> next;
    // Only a list of exactly two entries sets a window; null, an empty list or any other length
    // removes it.
    const QVariantList pair = window.toList();
    if (pair.size() == 2)
        next = XWindow{pair[0].toDouble(), pair[1].toDouble()};
    if (next == m_window)
        return;
    m_window = next;
    Q_EMIT windowChanged();
    relayout();
}

QString LineChartItem::variant() const
{
    switch (m_variant) {
    case ChartStyle::Variant::major: return QStringLiteral("major");
    case ChartStyle::Variant::standard: return QStringLiteral("standard");
    case ChartStyle::Variant::sparkline: return QStringLiteral("sparkline");
    }
    return {};
}

void LineChartItem::setVariant(const QString& variant)
{
    // An unknown name falls back to major.
    const auto v = variant == QLatin1String("sparkline") ? ChartStyle::Variant::sparkline
                   : variant == QLatin1String("standard") ? ChartStyle::Variant::standard
                                                          : ChartStyle::Variant::major;
    if (v == m_variant)
        return;
    m_variant = v;
    Q_EMIT variantChanged();
    relayout();
}

void LineChartItem::setByteScale(bool on)
{
    if (on == m_byteScale)
        return;
    m_byteScale = on;
    Q_EMIT byteScaleChanged();
    relayout();
}

QVariant LineChartItem::reference() const { return m_reference ? QVariant(*m_reference) : QVariant(); }

void LineChartItem::setReference(const QVariant& reference)
{
    // Zero is a level like any other; only an invalid or null value means no reference line.
    std::optional<double> next;
    if (reference.isValid() && !reference.isNull())
        next = reference.toDouble();
    if (next == m_reference)
        return;
    m_reference = next;
    Q_EMIT referenceChanged();
    relayout();
}

void LineChartItem::setTintHex(int hex)
{
    if (quint32(hex) == m_tintHex)
        return;
    // Zero stands for no tint of its own: refreshColors() then takes the accent's colours.
    m_tintHex = quint32(hex);
    Q_EMIT tintChanged();
    refreshColors();
}

void LineChartItem::setInteractive(bool on)
{
    if (on == m_interactive)
        return;
    m_interactive = on;
    setActiveFocusOnTab(on);
    setAcceptHoverEvents(on);
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    // With hover events off, no leave event can be relied on to clear the pointer's state, so it
    // is cleared here. A selection stays.
    if (!on) {
        m_pointerInside = false;
        setHovered(std::nullopt);
    }
    Q_EMIT interactiveChanged();
    update();
}

void LineChartItem::setLoading(bool on)
{
    if (on == m_loading)
        return;
    m_loading = on;
    Q_EMIT loadingChanged();
    relayout();
}

QVariant LineChartItem::selection() const { return m_selection ? QVariant(*m_selection) : QVariant(); }

void LineChartItem::setSelection(const QVariant& id)
{
    std::optional<qint64> next;
    if (id.isValid() && !id.isNull())
        next = id.toLongLong();
    writeSelection(next);
}

QVariant LineChartItem::hovered() const { return m_hovered ? QVariant(*m_hovered) : QVariant(); }

QVariant LineChartItem::active() const
{
    const auto index = activeIndex();
    if (!index)
        return {};
    return m_drawn->sorted[*index].id;
}

void LineChartItem::setReveal(double reveal)
{
    reveal = std::clamp(reveal, 0.0, 1.0);
    m_revealed = true; // a reveal given before the first showing replaces the entrance
    if (reveal == m_reveal)
        return;
    m_reveal = reveal;
    Q_EMIT revealChanged();
    update();
}

// ---- Layout and rescale -----------------------------------------------------------------------

ChartColors LineChartItem::colors() const { return m_colors; }

// Palettes read the settings and the dial cache, so they are resolved here on the main thread, never
// in paint() (which the scene graph may call from its render thread).
void LineChartItem::refreshColors()
{
    m_colors = m_tintHex ? ChartStyle::colors(ChartTint{m_tintHex, std::nullopt}) : ChartStyle::accentColors();
    update();
}

void LineChartItem::componentComplete()
{
    PaintedImageItem::componentComplete();
    // Lays the chart out even when no property was set from outside, in which case no setter has
    // called relayout().
    relayout();
}

void LineChartItem::relayout()
{
    // While loading, new inputs are stored but the last layout stays as it is; setLoading(false)
    // comes back here and lays out whatever was set last.
    if (m_loading) {
        update();
        return;
    }
    const std::optional<int> ticks = m_byteScale ? std::optional<int>(LineChartScale::bytes().tickCount) : std::nullopt;
    const LineLayout target = LineLayout::cached(m_points, m_window, ticks, m_variant);
    const bool motion = ChartVisibility::motion();
    // The swap memory answers with the layout to show now, which during a pending swap need not be
    // the target just worked out. Layout and reference are taken as a pair, so the line is not
    // drawn against another layout's level.
    const SwapMemory::Drawn drawn = m_swap.layoutFor(target, m_reference, motion);
    // Compared with the previous target, not with what is drawn: a call during a swap whose target
    // has the same viewport leaves the running erase alone, while another viewport starts it over.
    const bool targetMoved = m_lastTarget && !(*m_lastTarget == target.viewport);
    m_lastTarget = target.viewport;
    const std::optional<LineViewport> before = m_drawn ? std::optional(m_drawn->viewport) : std::nullopt;
    m_drawn = drawn.layout;
    m_drawnReference = drawn.reference;
    if (m_swap.pending()) {
        if (targetMoved || !m_swapping)
            playSwap();
    } else if (before && motion && inView() && !(*before == m_drawn->viewport)) {
        // Out of view (a card below the dashboard's fold) the range takes its new window at once:
        // its glide would have the whole window drawn at every frame with nothing of it in them.
        m_glideFrom = m_stage;
        // The glide sets out from m_stage, the viewport on screen, which may lie part-way through
        // an earlier glide, so a change in mid-flight goes on without a jump. stop() sends no
        // finished, so it does not trigger the handler that sets the final stage.
        m_glideTo = m_drawn->viewport;
        m_glide.stop();
        m_glide.start();
    } else {
        // A glide still running would overwrite the stage at its next tick, so it is stopped
        // first.
        m_glide.stop();
        setStage(m_drawn->viewport);
    }
    // Sent only after layout, reference and stage are in place, because its listeners read pixel
    // positions and the active index. The active reading may have left the window with this
    // layout, hence the check after it.
    Q_EMIT layoutChanged();
    activeMaybeChanged();
    update();
}

void LineChartItem::setStage(const LineViewport& viewport)
{
    m_stage = viewport;
    update();
}

void LineChartItem::animateReveal(double to, double seconds, const QEasingCurve& curve, std::function<void()> done)
{
    // An animation cut short must not run its follow-up, so stop() and the disconnect come before
    // the new connection. The start value is the present reveal: an erase interrupted at 0.4 draws
    // in again from 0.4.
    m_revealAnim.stop();
    disconnect(&m_revealAnim, &QVariantAnimation::finished, this, nullptr);
    m_revealAnim.setStartValue(m_reveal);
    m_revealAnim.setEndValue(to);
    m_revealAnim.setDuration(int(seconds * 1000));
    m_revealAnim.setEasingCurve(curve);
    if (done)
        connect(&m_revealAnim, &QVariantAnimation::finished, this, std::move(done), Qt::SingleShotConnection);
    m_revealAnim.start();
}

// Erase the old line, swap the layout while nothing shows, draw the new one in. A newer swap voids
// the steps of an older one through the generation.
void LineChartItem::playSwap()
{
    const qint64 g = m_swap.beginSwap();
    m_swapping = true;
    // The reveal has not moved yet; the signal tells refreshPulsing() that m_swapping has changed.
    // Until the last step clears it, dots, gap labels and the active reading stay hidden and the
    // rules are dimmed.
    Q_EMIT revealChanged();
    m_glide.stop();
    animateReveal(0, 0.26, eraseCurve(), [this, g] {
        if (m_swap.generation() != g)
            return;
        // Settled while the reveal is 0, so the change of layout made by relayout() cannot be
        // seen.
        m_swap.settle();
        relayout();
        animateReveal(1, 0.52, redrawCurve(), [this, g] {
            if (m_swap.generation() != g)
                return;
            m_swapping = false;
            Q_EMIT revealChanged();
            activeMaybeChanged();
            update();
        });
    });
}

void LineChartItem::startEntrance()
{
    // Size and visibility may arrive in either order, so geometryChange() and itemChange() both
    // call this and it waits until the two are there. m_revealed lets it through once.
    if (m_revealed || width() <= 0 || height() <= 0 || !isVisible())
        return;
    m_revealed = true;
    if (ChartVisibility::motion()) {
        m_reveal = 0;
        animateReveal(1, 0.65, revealCurve(), {});
    } else {
        setReveal(1);
    }
}

void LineChartItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    PaintedImageItem::geometryChange(newGeometry, oldGeometry);
    startEntrance();
    // Pixel positions follow from the size while the layout itself does not, so listeners are told
    // without a relayout().
    Q_EMIT layoutChanged();
}

void LineChartItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    PaintedImageItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        startEntrance();
    if (change == ItemSceneChange) {
        // The connection belongs to the window being left; kept, that window's activation would go
        // on driving this chart. A null window means the item leaves its scene, and nothing new is
        // connected.
        disconnect(m_windowActive);
        if (value.window)
            m_windowActive = connect(value.window, &QWindow::activeChanged, this, &LineChartItem::refreshPulsing);
        refreshPulsing();
    }
    if (change == ItemActiveFocusHasChanged)
        update();
}

// ---- Interaction ------------------------------------------------------------------------------

QRectF LineChartItem::plotRect() const
{
    if (!m_drawn)
        return {};
    return m_drawn->plotRect(size(), m_edgeInset);
}

void LineChartItem::setTexts(LineChartTexts* texts)
{
    if (m_texts == texts)
        return;
    if (m_texts)
        disconnect(m_texts, nullptr, this, nullptr);
    m_texts = texts;
    if (m_texts)
        connect(m_texts, &QObject::destroyed, this, [this] { update(); });
    Q_EMIT lookChanged();
    update();
}

void LineChartItem::setEdgeInset(double inset)
{
    // A negative, infinite or NaN inset counts as 0.
    inset = std::isfinite(inset) ? std::max(inset, 0.0) : 0.0;
    if (inset == m_edgeInset)
        return;
    m_edgeInset = inset;
    // The curve's key has no field for the inset, so the stored picture has to be dropped by hand.
    m_curveKey.reset();
    Q_EMIT lookChanged();
    Q_EMIT layoutChanged();
    update();
}

ChartTooltipContent LineChartTexts::tooltip(const LineChartPoint& point, const std::optional<LineChartPoint>&) const
{
    ChartTooltipContent c;
    c.title = lineChartDayText(point.x);
    c.value = lineChartValueText(point.y);
    return c;
}

std::optional<QString> LineChartTexts::gapDetail(const LineChartPoint&, const LineChartPoint&) const { return std::nullopt; }

QList<QPointF> LineChartItem::shownPixels() const
{
    if (!m_drawn)
        return {};
    // Projected with m_stage, not the layout's own viewport, so positions agree with the curve in
    // the middle of a glide. The list runs parallel to m_drawn->sorted, and one index serves both.
    QList<QPointF> out;
    const QRectF plot = plotRect();
    out.reserve(m_drawn->sorted.size());
    for (const LineChartPoint& p : m_drawn->sorted)
        out.append(m_stage.project({p.x, p.y}, plot));
    return out;
}

QVariantList LineChartItem::pixelList() const
{
    QVariantList out;
    for (const QPointF& p : shownPixels())
        out.append(p);
    return out;
}

std::optional<int> LineChartItem::activeIndex() const
{
    const auto id = activeId();
    if (!id || !m_drawn)
        return std::nullopt;
    // An id outside the shown window finds nothing, so a selection can exist without an active
    // reading.
    for (int i = 0; i < m_drawn->sorted.size(); ++i)
        if (m_drawn->sorted[i].id == *id)
            return i;
    return std::nullopt;
}

void LineChartItem::activeMaybeChanged()
{
    const QVariant now = active();
    const std::optional<qint64> id = now.isValid() ? std::optional(now.toLongLong()) : std::nullopt;
    // Compared with the id last announced, so callers can report after every change without
    // listeners hearing repeats.
    if (id == m_lastActive)
        return;
    m_lastActive = id;
    Q_EMIT activeChanged();
}

void LineChartItem::writeSelection(std::optional<qint64> id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
    activeMaybeChanged();
    update();
}

void LineChartItem::setHovered(std::optional<qint64> id)
{
    if (id == m_hovered)
        return;
    m_hovered = id;
    activeMaybeChanged();
    update();
}

void LineChartItem::hoverAt(QPointF pos)
{
    if (!m_interactive || !m_drawn)
        return;
    QList<double> xs;
    for (const QPointF& p : shownPixels())
        xs.append(p.x());
    // Only the horizontal distance counts: with readings at 10, 30 and 70, a pointer at 45 takes
    // 30 at whatever height. With no reading found, the hover stays as it was.
    if (const auto i = ChartMath::nearestIndex(xs, pos.x()))
        setHovered(m_drawn->sorted[*i].id);
}

// The pointer arriving is a reading too, not only the pointer moving.
void LineChartItem::hoverEnterEvent(QHoverEvent* event)
{
    setPointerInside(true);
    hoverAt(event->position());
}

void LineChartItem::hoverMoveEvent(QHoverEvent* event)
{
    setPointerInside(true);
    hoverAt(event->position());
}

void LineChartItem::hoverLeaveEvent(QHoverEvent*)
{
    setPointerInside(false);
    setHovered(std::nullopt);
}

void LineChartItem::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    // A press can come without a hover before it, as from touch, and the release picks m_hovered,
    // so the reading is looked up here first.
    hoverAt(event->position());
    forceActiveFocus(Qt::MouseFocusReason);
    event->accept();
}

void LineChartItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the item changes nothing, which lets the user drag away to cancel.
    // Clicking the selected reading again clears it.
    if (!m_interactive || !m_hovered || !contains(event->position()))
        return;
    writeSelection(m_hovered == m_selection ? std::nullopt : m_hovered);
}

bool LineChartItem::step(int delta)
{
    if (!m_interactive || !m_drawn || m_drawn->sorted.isEmpty())
        return false;
    const auto& points = m_drawn->sorted;
    // Without a selection among the shown points the walk starts from the last one: with five
    // points Left picks index 3 and Right stays at 4. True is returned even at an end, so the key
    // is used up there as well.
    int i = int(points.size()) - 1;
    if (m_selection) {
        for (int k = 0; k < points.size(); ++k) {
            if (points[k].id == *m_selection) {
                i = k;
                break;
            }
        }
    }
    const int j = std::clamp(i + delta, 0, int(points.size()) - 1);
    writeSelection(points[j].id);
    return true;
}

void LineChartItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        event->setAccepted(step(event->key() == Qt::Key_Left ? -1 : 1));
        return;
    case Qt::Key_Escape:
        if (!m_selection) {
            event->ignore(); // stays free for the window's own Escape
            return;
        }
        writeSelection(std::nullopt);
        event->accept();
        return;
    default:
        event->ignore();
    }
}

ChartTooltipContent LineChartItem::tooltipFor(int index) const
{
    ChartTooltipContent c;
    if (!m_drawn || index < 0 || index >= m_drawn->sorted.size())
        return c;
    const LineChartPoint& p = m_drawn->sorted[index];
    if (m_texts) {
        // The point before among all points: the first one inside the window compares with the
        // reading before the window.
        std::optional<LineChartPoint> previous;
        // Starts at 1: the first point of all has nothing before it and leaves `previous` empty.
        for (int i = 1; i < m_drawn->all.size(); ++i)
            if (m_drawn->all[i].id == p.id && m_drawn->all[i].x == p.x) {
                previous = m_drawn->all[i - 1];
                break;
            }
        c = m_texts->tooltip(p, previous);
        if (c.deltaText && !c.deltaTint)
            c.deltaTint = colors().core();
        return c;
    }
    c.title = lineChartDayText(p.x);
    c.value = lineChartValueText(p.y);
    // The default wording compares within the shown points only, so the first one in the window
    // has no change line, unlike the branch above. A change of exactly zero takes the chart's own
    // colour.
    if (index > 0) {
        const qint64 change = qint64(std::clamp(p.y - m_drawn->sorted[index - 1].y, -9.0e18, 9.0e18));
        c.deltaText = ChartFormat::signedBytes(change);
        c.deltaTint = change < 0 ? QColor::fromRgb(0x4FD1C5) : colors().core();
    }
    return c;
}

QString LineChartItem::chartDescription() const
{
    if (!QAccessible::isActive())
        return {};
    return describe().spoken();
}

ChartDescription LineChartItem::describe() const
{
    if (!m_drawn)
        return LineChartDescriptor{}.make();
    LineChartAccessibility texts{m_title, m_summary, m_xAxisTitle, m_yAxisTitle, lineChartDayText, nullptr};
    if (m_byteScale)
        texts.yLabel = lineChartValueText;
    return LineChartDescriptor::of(*m_drawn, texts).make();
}

QString LineChartItem::spokenValue() const
{
    // Built only while someone listens: every evaluation would otherwise format a tooltip.
    if (!QAccessible::isActive())
        return {};
    if (const auto i = activeIndex())
        return tooltipFor(*i).spoken();
    return m_summary;
}

QVariantList LineChartItem::gapLabels() const
{
    QVariantList out;
    if (!m_drawn || !m_labelsGaps || m_variant == ChartStyle::Variant::sparkline)
        return out;
    const QList<QPointF> px = shownPixels();
    const auto& runs = m_drawn->windowRuns;
    for (int k = 1; k < runs.size(); ++k) {
        // A run's end is exclusive: runs 0 to 3 and 3 to 7 leave the gap between px[2] and px[3].
        // The width test is the one paintGapLabels() applies and has to stay the same, or the
        // centres returned would not match the labels drawn.
        const QPointF a = px[runs[k - 1].end - 1];
        const QPointF b = px[runs[k].start];
        if (b.x() - a.x() >= gapLabelMinimum)
            out.append((a.x() + b.x()) / 2);
    }
    return out;
}

// ---- Drawing ----------------------------------------------------------------------------------

void LineChartItem::renderCurve(const CurveKey& key)
{
    ++m_curveRenders;
    // Rounded up to whole device pixels: 301 points at ratio 1.5 need 452, not 451.
    const QSize pixels(int(std::ceil(key.size.width() * key.dpr)), int(std::ceil(key.size.height() * key.dpr)));
    m_curve = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_curve.setDevicePixelRatio(key.dpr);
    m_curve.fill(Qt::transparent);
    // An empty size gives a null image. paint() stores the key all the same, so the attempt is not
    // repeated until something in it changes.
    if (m_curve.isNull() || !m_drawn)
        return;
    const QRectF plot = m_drawn->plotRect(key.size, m_edgeInset);
    const LineData& data = *m_drawn->data;
    // At rest a curve keeps at most max(w / 2, 48) points shared among the runs by length (at least 8
    // each); while it moves, the points in the window plus one each side, unthinned, so it never
    // flickers as the thinning changes.
    const int budget = std::max(int(plot.width() / 2), 48);
    QList<QList<QPointF>> runs;
    for (const IndexRange& run : m_drawn->runs) {
        QList<QPointF> pts;
        int from = run.start, to = run.end;
        if (key.moving) {
            // Keeps one reading beyond each side so that the line runs through the plot's edges.
            // Days 1 to 10 with the window 4.5 to 6.5 leave 4 to 7. At least one reading is kept,
            // even from a run wholly outside.
            while (from < to - 1 && data.xs[from + 1] < key.viewport.xLow)
                ++from;
            while (to > from + 1 && data.xs[to - 2] > key.viewport.xHigh)
                --to;
        }
        pts.reserve(to - from);
        for (int i = from; i < to; ++i)
            pts.append(key.viewport.project(data.points[i], plot));
        if (!key.moving) {
            // A plot 600 points wide has a budget of 300: runs of 900 and 100 out of 1000 readings
            // get 270 and 30, and a run of 10 gets 8 instead of 3.
            const int share = std::max(8, int(double(budget) * double(run.end - run.start) / double(std::max<qsizetype>(data.points.size(), 1))));
            pts = ChartMath::downsample(pts, share);
        }
        runs.append(pts);
    }
    QPainter p(&m_curve);
    p.setRenderHint(QPainter::Antialiasing);
    // The reveal is a clip, not a shorter path: for a plot from 40 to 440, a reveal of 0.5
    // uncovers up to x = 241. The gradients span the whole plot, so colours stay in place while
    // the line grows.
    const double revealX = plot.left() + key.reveal * plot.width();
    p.setClipRect(QRectF(0, 0, revealX + 1, key.size.height()));
    const ChartColors& colors = key.colors;
    const QList<QColor> line = colors.lineStops();
    const QLinearGradient lineBrush = horizontal(line, plot.left(), plot.right());
    QPainterPath linePath;
    for (const QList<QPointF>& run : runs)
        if (run.size() >= 2)
            linePath.addPath(ChartMath::monotonePath(run));
    if (key.area) {
        // The mask thins everything in the image it is applied to, so the fill is built in a layer
        // of its own and joined to the curve when finished.
        QImage area(m_curve.size(), QImage::Format_ARGB32_Premultiplied);
        area.setDevicePixelRatio(key.dpr);
        area.fill(Qt::transparent);
        QPainter ap(&area);
        ap.setRenderHint(QPainter::Antialiasing);
        const QLinearGradient areaBrush = horizontal(coloursOf(colors.areaHexes()), plot.left(), plot.right());
        for (const QList<QPointF>& run : runs)
            if (run.size() >= 2)
                ap.fillPath(ChartMath::monotoneArea(run, plot.bottom()), areaBrush);
        ap.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, plot.top(), 0, plot.bottom());
        // The alpha falls from 128 of 255 at the top (0.21 * 255 * 2.4, cut to a whole number)
        // over 52 and 17 to nothing at the baseline.
        mask.setColorAt(0, QColor(0, 0, 0, int(0.21 * 255 * 2.4)));
        mask.setColorAt(0.35, QColor(0, 0, 0, int(0.085 * 255 * 2.4)));
        mask.setColorAt(0.7, QColor(0, 0, 0, int(0.028 * 255 * 2.4)));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        ap.fillRect(QRectF(QPointF(0, 0), key.size), mask);
        ap.end();
        p.drawImage(QPointF(0, 0), area);
    }
    const bool sparkline = key.variant == ChartStyle::Variant::sparkline;
    if (!sparkline && colors.atmosphere > 0 && !linePath.isEmpty()) {
        const QLinearGradient glowBrush = horizontal(coloursOf(colors.glowHexes()), plot.left(), plot.right());
        // A weak atmosphere dims the glow but narrows it only so far: 0.2 gives opacity 0.1 and a
        // blur of 8 * 0.3 = 2.4. The line drawn next needs full opacity again.
        p.setOpacity(std::min(0.5 * colors.atmosphere, 1.0));
        p.drawImage(QPointF(0, 0), ChartPainting::glow(key.size.toSize(), key.dpr, linePath, glowBrush,
                                                       lineWidth(key.variant), 8 * std::max(colors.atmosphere, 0.3)));
        p.setOpacity(1);
    }
    p.setPen(QPen(QBrush(lineBrush), sparkline ? 1.5 : lineWidth(key.variant), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(linePath);
    // A reading alone between two breaks is a dot.
    for (const QList<QPointF>& run : runs) {
        // The runs reach beyond the window, and the trimming above leaves one reading of a run
        // wholly outside it; the test against the plot's edges keeps such a point from being drawn
        // as a dot.
        if (run.size() == 1 && run[0].x() >= plot.left() - 0.5 && run[0].x() <= plot.right() + 0.5) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors.core());
            p.drawEllipse(run[0], 2.6, 2.6);
        }
    }
}

void LineChartItem::paintRules(QPainter& p, const QRectF& plot, const ChartColors&) const
{
    if (!m_drawn || m_drawn->ticks.isEmpty())
        return;
    const QList<double>& ticks = m_drawn->ticks;
    const QList<QString> labels = LineChartScale::bytes().labels(ticks);
    const QFont axis = ChartPainting::font(9.5, QFont::Medium);
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rules closer than 22 points fade out, invisible at 12.
    double spacing = 1e9;
    for (int i = 1; i < ticks.size(); ++i) {
        const double a = m_stage.project({0, ticks[i - 1]}, plot).y();
        const double b = m_stage.project({0, ticks[i]}, plot).y();
        spacing = std::min(spacing, std::fabs(a - b));
    }
    // Rules 17 points apart get (17 - 12) / 10 = half strength. During a swap they follow the
    // reveal but keep at least 18 % of that strength.
    const double strength = std::clamp((spacing - 12) / 10, 0.0, 1.0) * (m_swapping ? 0.18 + 0.82 * m_reveal : 1.0);
    if (strength <= 0.001)
        return;
    for (int i = 0; i < ticks.size(); ++i) {
        double y = m_stage.project({0, ticks[i]}, plot).y();
        // While the stage moves, a tick can lie outside the plot; its rule fades over 12 points,
        // so at 6 points beyond the edge half is left.
        const double beyond = std::max(plot.top() - y, y - plot.bottom());
        const double edge = beyond > 0 ? std::clamp(1 - beyond / 12, 0.0, 1.0) : 1.0;
        if (edge * strength <= 0.001)
            continue;
        y = (std::round(y * dpr) + 0.5) / dpr; // crisp 1-point rules
        p.setPen(QPen(white(0.07 * edge * strength), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString label = i < labels.size() ? labels[i] : QString();
        const double w = ChartPainting::slottedWidth(label, axis);
        const double baseline = y + 3.5;
        ChartPainting::drawSlottedText(p, {plot.left() - 10 - w, baseline}, label, axis, white(0.5 * edge * strength));
    }
}

void LineChartItem::paintDots(QPainter& p, const QList<QPointF>& px, std::optional<int> skipping)
{
    if (px.size() < 2 || m_swapping || m_reveal < 1)
        return;
    QList<double> spacings;
    for (int i = 0; i + 1 < px.size(); ++i)
        spacings.append(px[i + 1].x() - px[i].x());
    std::sort(spacings.begin(), spacings.end());
    // The median keeps a few long gaps from deciding for the whole line. Presence goes from 0 at 7
    // points over 0.5 at 11 to 1 at 15.
    const double median = spacings[spacings.size() / 2];
    const double presence = std::clamp((median - 7) * 0.125, 0.0, 1.0);
    // Month starts read the calendar per day: worked out once per layout, not per frame.
    if (m_monthlyDots && (m_monthsOf != m_drawn->data.get() || m_monthsCount != m_drawn->sorted.size())) {
        QList<double> days;
        for (const LineChartPoint& pt : m_drawn->sorted)
            days.append(pt.x);
        m_months = DayDots::monthStarts(days);
        m_monthsOf = m_drawn->data.get();
        m_monthsCount = m_drawn->sorted.size();
    }
    const QSet<int> months = m_monthlyDots ? m_months : QSet<int>();
    if (presence <= 0.02 && months.isEmpty())
        return;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < px.size(); ++i) {
        if (skipping && *skipping == i)
            continue;
        // Month starts show in full however crowded the line is; the other dots fade in with the
        // spacing.
        const double f = months.contains(i) ? 1.0 : presence > 0.02 ? presence : 0.0;
        if (f <= 0)
            continue;
        // Month dots pulse only up to maxPulsingDots of them, unless the readings are far enough
        // apart for the ordinary dots to show.
        if (m_pulseMotion && (months.size() <= maxPulsingDots || presence > 0.02))
            for (double phase : PulsePhases::dot(m_pulseSeconds, px[i].x(), width()))
                ChartPainting::drawPulse(p, px[i], phase, f);
        QRadialGradient g(px[i], 10);
        g.setColorAt(0, white(0.13 * f));
        g.setColorAt(0.45, white(0.06 * f));
        g.setColorAt(1, white(0));
        p.setBrush(g);
        p.drawEllipse(px[i], 10, 10);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.38 * f), 1));
        p.drawEllipse(px[i], 5.5, 5.5);
        p.setPen(Qt::NoPen);
        p.setBrush(white(f));
        p.drawEllipse(px[i], 2, 2);
    }
}

void LineChartItem::paintReading(QPainter& p, const QList<QPointF>& px, int index, const QRectF& plot,
                                 const ChartColors& colors) const
{
    // The highlight stays inside the run that holds the reading, so it cannot bridge a break.
    // `local` is the index within that run: reading 5 in a run starting at 3 is 2.
    IndexRange run{0, int(px.size())};
    for (const IndexRange& r : m_drawn->windowRuns)
        if (r.contains(index)) {
            run = r;
            break;
        }
    const QList<QPointF> pixels = px.mid(run.start, run.end - run.start);
    const int local = index - run.start;
    const QList<ChartMath::Segment> segments = ChartMath::monotoneSegments(pixels);
    const double x = px[index].x();
    // Taken from the curve's own segments, so the bead and the stretch redrawn through it share
    // one shape; the reading's own position serves when the curve has no answer.
    const double y = ChartMath::yOnCurve(segments, x).value_or(px[index].y());
    QColor wash = Palette::dark().wash;
    wash.setAlphaF(0.18f);
    p.setPen(QPen(wash, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x, plot.top() - 4), QPointF(x, plot.bottom()));
    if (pixels.size() >= 2) {
        // The lit stretch reaches to the readings on both sides; at the run's first or last one
        // the clamped index gives the reading itself and that side has no length. With neighbours
        // at 100 and 160 and x at 120, the brightest point is a third of the way.
        const double left = std::min(x, pixels[std::max(local - 1, 0)].x());
        const double right = std::max(x, pixels[std::min(local + 1, int(pixels.size()) - 1)].x());
        QLinearGradient fade(left, 0, std::max(right, left + 0.01), 0);
        const double mid = right > left ? (x - left) / (right - left) : 0.5;
        QList<QColor> stops = colors.lineStops();
        // Picks the stop by the share of the width: x = 200 of 400 with three stops gives 1.5, so
        // index 1. The cap at 0.999 keeps the index below the number of stops.
        const QColor c = stops.isEmpty() ? colors.core() : stops[qsizetype(std::clamp(x / std::max(plot.right(), 1.0), 0.0, 0.999) * stops.size())];
        QColor clear = c;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(std::clamp(mid, 0.0, 1.0), c.lighter(125));
        fade.setColorAt(1, clear);
        p.setPen(QPen(QBrush(fade), lineWidth(m_variant) * 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(ChartMath::monotonePathAround(segments, pixels, local));
    }
    // The bead: its pulse (still rings without motion), then three discs.
    for (double phase : PulsePhases::bead(m_pulseSeconds, m_pulseMotion))
        ChartPainting::drawPulse(p, QPointF(x, y), phase, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.09));
    p.drawEllipse(QPointF(x, y), 10, 10);
    p.setBrush(white(0.28));
    p.drawEllipse(QPointF(x, y), 5.5, 5.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x, y), 2.5, 2.5);
}

void LineChartItem::paintGapLabels(QPainter& p, const QList<QPointF>& px, const QRectF& plot) const
{
    if (m_swapping)
        return;
    const QColor second = QColor::fromRgb(QRgb(Palette::drawn().textSecond | 0xFF000000u));
    const QColor tertiary = QColor::fromRgb(QRgb(Palette::drawn().textTertiary | 0xFF000000u));
    const QFont title = ChartPainting::font(17, QFont::DemiBold);
    const QFont detail = ChartPainting::font(12, QFont::Normal);
    const auto& runs = m_drawn->windowRuns;
    for (int k = 1; k < runs.size(); ++k) {
        const QPointF a = px[runs[k - 1].end - 1];
        const QPointF b = px[runs[k].start];
        const double gap = b.x() - a.x();
        if (gap < gapLabelMinimum)
            continue;
        const double cx = (a.x() + b.x()) / 2;
        const double cy = plot.center().y();
        p.setFont(title);
        p.setPen(second);
        const QString none = QCoreApplication::translate("LineChart", "No data");
        const QFontMetricsF tm(title);
        // The second line needs a gap of 150 points; narrower ones centre the title alone.
        const bool withDetail = gap >= 150;
        const double top = cy - (withDetail ? (tm.height() + 4 + QFontMetricsF(detail).height()) / 2 : tm.height() / 2);
        p.drawText(QPointF(cx - tm.horizontalAdvance(none) / 2, top + tm.ascent()), none);
        if (withDetail) {
            // Days strictly between the two readings: day 10 and day 14 leave 3. Two readings on
            // one day would give -1, hence the floor at 0.
            const qint64 missing = qint64(std::max(0.0, std::round(m_drawn->sorted[runs[k].start].x - m_drawn->sorted[runs[k - 1].end - 1].x - 1)));
            std::optional<QString> owned;
            if (m_texts)
                owned = m_texts->gapDetail(m_drawn->sorted[runs[k - 1].end - 1], m_drawn->sorted[runs[k].start]);
            const QString text = owned ? *owned
                                        : countText(missing, QCoreApplication::translate("LineChart", "%n day not recorded"),
                                                    QCoreApplication::translate("LineChart", "%n days not recorded"));
            const QFontMetricsF dm(detail);
            p.setFont(detail);
            p.setPen(tertiary);
            p.drawText(QPointF(cx - dm.horizontalAdvance(text) / 2, top + tm.height() + 4 + dm.ascent()), text);
        }
    }
}

void LineChartItem::paintSkeleton(QPainter& p) const
{
    const double w = width(), h = height();
    p.setPen(QPen(white(0.07), 1));
    for (double y : {0.5, h / 2, h - 0.5})
        p.drawLine(QPointF(0, y), QPointF(w, y));
    const double bandH = std::max(h * 0.16, 8.0);
    QPainterPath band;
    band.addRoundedRect(QRectF(0, h * 0.55 - bandH / 2, w, bandH), bandH / 2, bandH / 2);
    p.fillPath(band, white(0.04));
}

void LineChartItem::paintPlaceholder(QPainter& p) const
{
    const QColor second = QColor::fromRgb(QRgb(Palette::drawn().textSecond | 0xFF000000u));
    QColor tertiary = QColor::fromRgb(QRgb(Palette::drawn().textTertiary | 0xFF000000u));
    if (ContrastPreference::shared().increased())
        tertiary = QColor::fromRgbF((tertiary.redF() + 1) / 2, (tertiary.greenF() + 1) / 2, (tertiary.blueF() + 1) / 2);
    const QRectF box = QRectF(20, 24, width() - 40, height() - 48);
    const QFont title = ChartPainting::font(12.5, QFont::DemiBold);
    const QFont message = ChartPainting::font(11.5, QFont::Normal);
    const QFontMetricsF tm(title);
    const double mw = std::min(360.0, box.width());
    // The wrapped message is measured at its final width in a box far taller than needed, so its
    // true height can be used to centre title and message as one block.
    const QRectF messageBox = QFontMetricsF(message).boundingRect(QRectF(0, 0, mw, 1e4), Qt::AlignHCenter | Qt::TextWordWrap,
                                                                  m_placeholderMessage);
    const double total = tm.height() + 6 + messageBox.height();
    const double top = box.center().y() - total / 2;
    p.setFont(title);
    p.setPen(second);
    p.drawText(QRectF(box.left(), top, box.width(), tm.height()), Qt::AlignHCenter, m_placeholderTitle);
    p.setFont(message);
    p.setPen(tertiary);
    p.drawText(QRectF(box.center().x() - mw / 2, top + tm.height() + 6, mw, messageBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, m_placeholderMessage);
}

void LineChartItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    // Loading goes before the placeholder, so a chart still waiting for its data does not claim to
    // have none. An empty chart without a placeholder title goes on to the normal drawing.
    if (m_loading) {
        paintSkeleton(p);
        return;
    }
    if (m_points.isEmpty() && !m_placeholderTitle.isEmpty()) {
        paintPlaceholder(p);
        return;
    }
    if (!m_drawn)
        return;
    const ChartColors colors = this->colors();
    const QRectF plot = plotRect();
    paintRules(p, plot, colors);
    if (const auto ref = m_drawnReference) {
        const double y = m_stage.project({0, *ref}, plot).y();
        if (y >= plot.top() - 1 && y <= plot.bottom() + 1) {
            p.setPen(QPen(white(0.22), 1, Qt::DashLine));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const CurveKey key{m_drawn->data.get(), m_stage, size(), dpr, colors, m_reveal, m_showsArea,
                       gliding(), m_variant};
    // The stage and reveal are part of the key, so every step of a glide or reveal renders again,
    // while pulses and hovering reuse the image. The end of a glide changes the key too, which
    // brings back the thinned curve.
    if (!m_curveKey || !(*m_curveKey == key)) {
        renderCurve(key);
        m_curveKey = key;
    }
    p.drawImage(QPointF(0, 0), m_curve);

    const QList<QPointF> px = shownPixels();
    const auto index = activeIndex();
    const bool reading = m_interactive && !m_swapping && index && *index < px.size();
    // Order matters from here: dots and gap labels lie on the curve, the reading covers them and
    // the tooltip covers the reading.
    paintDots(p, px, index);
    if (m_labelsGaps && m_variant != ChartStyle::Variant::sparkline && m_drawn->windowRuns.size() >= 2)
        paintGapLabels(p, px, plot);
    if (reading) {
        paintReading(p, px, *index, plot, colors);
        const ChartTooltipContent content = tooltipFor(*index);
        const QSizeF card = ChartPainting::tooltipSize(content);
        const QPointF at = TooltipPlacement::place(px[*index], size(), card, TooltipPlacement::Mode::beside, 14, 84);
        ChartPainting::drawTooltip(p, at, content);
    }
    // The focus ring is shown only along with a selection; tabbing onto a chart without one draws
    // no ring.
    if (m_interactive && hasActiveFocus() && m_selection) {
        QColor ring = colors.core();
        ring.setAlphaF(0.65f);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 8, 8);
    }
}

} // namespace qm

#include "moc_LineChartItem.cpp"
