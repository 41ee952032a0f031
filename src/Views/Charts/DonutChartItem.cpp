/*
 * Draws a ring of share bands with a centre text and turns the pointer's position into a focused
 * slice. Setting slices resolves one colour set per slice and drops the cached glow; pointer
 * events end in setFocusId(), which repaints. paint() takes the same radius and offsets as the hit
 * test, so the band under the pointer is the one that lights up. It lays down the glow layer, the
 * track, the bands, the notch and the centre text in that order, and rebuilds the glow only when
 * its key string changes.
 */
#include "DonutChartItem.h"

#include "ChartPainting.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/Palette.h"
#include "Core/Charts/ChartColors.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/AppSettings.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <numbers>

namespace qm {

namespace {

// A ring band from turn `from` to turn `to` (clockwise from twelve o'clock).
QPainterPath ringBand(QPointF c, double inner, double outer, double from, double to)
{
    // Turns 0.25 to 0.5 give start 0 and sweep -90, from three o'clock down to six. The inner arc
    // runs back the other way, so the two are joined by straight ends; for a whole turn the path's
    // odd-even fill leaves the hole open.
    QPainterPath path;
    const double start = 90 - from * 360; // Qt's angles run counter-clockwise from three o'clock
    const double sweep = -(to - from) * 360;
    path.arcMoveTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), start);
    path.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), start, sweep);
    path.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), start + sweep, -sweep);
    path.closeSubpath();
    return path;
}

QColor opaque(quint32 hex) { return QColor::fromRgb(QRgb(hex | 0xFF000000u)); }

} // namespace

DonutChartItem::DonutChartItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::colorIntensityChanged, this, &DonutChartItem::refreshColors);
    connect(&settings, &AppSettings::ambientLightChanged, this, &DonutChartItem::refreshColors);
}

void DonutChartItem::refreshColors()
{
    // One entry per slice in the same order, as paint() indexes both lists with one number. The
    // glow key holds only the tint's hex, so a change of intensity or ambient light would go
    // unnoticed there; clearing it forces a new blur.
    m_colors.clear();
    for (const DonutSlice& s : m_slices)
        m_colors.append(ChartStyle::colors(s.tint));
    m_glowKey.clear();
    update();
}

QVariantList DonutChartItem::sliceList() const
{
    QVariantList out;
    for (const DonutSlice& s : m_slices)
        out.append(QVariantMap{{"id", s.id}, {"label", s.label}, {"value", s.value}, {"detail", s.detail}, {"hex", s.tint.hex}});
    return out;
}

void DonutChartItem::setSliceList(const QVariantList& list)
{
    QList<DonutSlice> slices;
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        slices.append({m.value("id").toString(), m.value("label").toString(), m.value("value").toDouble(),
                       m.value("detail").toString(), {m.value("hex").toUInt(), std::nullopt}});
    }
    setSlices(slices);
}

void DonutChartItem::setSlices(const QList<DonutSlice>& slices)
{
    if (slices == m_slices)
        return;
    m_slices = slices;
    // Colours are resolved before the signal goes out, so the two lists match again by the time a
    // listener reacts to it.
    refreshColors();
    Q_EMIT slicesChanged();
}

void DonutChartItem::setFocusId(const QString& id)
{
    if (id == m_focus)
        return;
    // The id is not checked against the slices. One that no slice has lifts nothing, dims every
    // glow and leaves the summary in the centre.
    m_focus = id;
    Q_EMIT focusChanged();
    update();
}

// The ring leaves room for its glow (out to 1.22 r) inside the item, which cannot draw past its edges.
double DonutChartItem::ringRadius(double w, double h) { return std::min(w, h) / 2 / 1.22; }

void DonutChartItem::pointAt(double x, double y)
{
    const double r = ringRadius(width(), height());
    const QPointF c(width() / 2, height() / 2);
    setFocusId(DonutGeometry::hit({x, y}, c, r, DonutGeometry::offsets(m_slices), m_slices).value_or(QString()));
}

// The pointer arriving is a reading too, not only the pointer moving.
void DonutChartItem::hoverEnterEvent(QHoverEvent* event) { pointAt(event->position().x(), event->position().y()); }

void DonutChartItem::hoverMoveEvent(QHoverEvent* event) { pointAt(event->position().x(), event->position().y()); }

void DonutChartItem::hoverLeaveEvent(QHoverEvent*) { setFocusId({}); }

void DonutChartItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const double r = ringRadius(width(), height());
    // An item whose shorter side is under 9.76 points (2 * 1.22 * 4) draws nothing.
    if (r < 4)
        return;
    const QPointF c(width() / 2, height() / 2);
    const QList<double> bounds = DonutGeometry::offsets(m_slices);
    const QString lit = !m_focus.isEmpty() ? m_focus : m_slices.isEmpty() ? QString() : m_slices.first().id;

    // Glow: every slice's band widened and blurred, brighter when lit; cached.
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The key lists what the glow depends on: size, pixel ratio, focus and each slice's id, value
    // and hex. Labels, details and the summary are left out, so changing only the summary keeps
    // the blurred layer.
    QString key = QStringLiteral("%1x%2@%3|%4|").arg(width()).arg(height()).arg(dpr).arg(m_focus);
    for (const DonutSlice& s : m_slices)
        key += s.id + QLatin1Char(':') + QString::number(s.value) + QLatin1Char(':') + QString::number(s.tint.hex) + QLatin1Char(';');
    if (key != m_glowKey) {
        m_glowKey = key;
        QImage layer(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter gp(&layer);
        gp.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < m_slices.size(); ++i) {
            if (bounds[i + 1] - bounds[i] <= 0)
                continue;
            QPainterPath arc;
            // The stroke is 0.38 r wide around 0.89 r, so before blurring it spans 0.7 r to 1.08
            // r, starting at the band's inner edge.
            const double mid = 0.89 * r;
            const double start = 90 - bounds[i] * 360;
            arc.arcMoveTo(QRectF(c.x() - mid, c.y() - mid, 2 * mid, 2 * mid), start);
            arc.arcTo(QRectF(c.x() - mid, c.y() - mid, 2 * mid, 2 * mid), start, -(bounds[i + 1] - bounds[i]) * 360);
            const bool on = m_focus.isEmpty() || m_focus == m_slices[i].id;
            gp.setOpacity(on ? 0.6 : 0.1);
            gp.drawImage(QPointF(0, 0), ChartPainting::glow(size().toSize(), dpr, arc,
                                                            m_colors[i].core(), 0.38 * r, 0.16 * r));
        }
        // Only from the ring's inner edge outwards, fading beyond the ring.
        gp.setOpacity(1);
        gp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // The mask's stops are fractions of 1.22 r: the inner edge 0.7 r sits at 0.574, and the
        // 0.02 on each side softens it from about 0.68 r to 0.72 r. Full strength lasts to r, then
        // falls to nothing at 1.22 r.
        QRadialGradient mask(c, 1.22 * r);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.7 / 1.22 - 0.02, Qt::transparent);
        mask.setColorAt(0.7 / 1.22 + 0.02, Qt::white);
        mask.setColorAt(1 / 1.22, Qt::white);
        mask.setColorAt(1, Qt::transparent);
        gp.fillRect(QRectF(0, 0, width(), height()), mask);
        gp.end();
        m_glow = layer;
    }
    p.drawImage(QPointF(0, 0), m_glow);

    QColor wash = Palette::dark().wash;
    wash.setAlphaF(0.07f);
    p.fillPath(ringBand(c, 0.7 * r, 0.8 * r, 0, 1), wash);

    for (int i = 0; i < m_slices.size(); ++i) {
        const auto band = DonutGeometry::band(bounds[i], bounds[i + 1]);
        if (!band)
            continue;
        const quint32 core = m_colors[i].resolved().core;
        const bool lifted = m_slices[i].id == lit;
        QConicalGradient g(c, 90 - band->start * 360);
        const double span = band->end - band->start;
        if (lifted) {
            g.setColorAt(0, opaque(AccentColors::mix(core, 0xFFFFFF, 0.85)));
            g.setColorAt(1 - std::min(span, 1.0) / 2, opaque(AccentColors::mix(core, 0xFFFFFF, 0.2)));
            // For a slice that fills the ring, 1 - span would fall on the stop at 0 and replace
            // it; the cap at 0.999 keeps the two apart.
            g.setColorAt(1 - std::min(span, 0.999), opaque(core));
        } else {
            QColor a = opaque(core), b = opaque(core);
            a.setAlphaF(0.55f);
            b.setAlphaF(0.4f);
            g.setColorAt(0, a);
            g.setColorAt(1 - std::min(span, 0.999), b);
        }
        // The inner edge is the same for both, so a lifted band grows outwards only, from 0.8 r to
        // 0.94 r.
        p.fillPath(ringBand(c, 0.7 * r, lifted ? 0.94 * r : 0.8 * r, band->start, band->end), g);
    }

    // The index notch at twelve o'clock, 6 points inside the ring.
    QPainterPath notch;
    const double ny = c.y() - 0.7 * r + 6;
    notch.moveTo(c.x() - 2.5, ny - 1.75);
    notch.lineTo(c.x() + 2.5, ny - 1.75);
    notch.lineTo(c.x(), ny + 1.75);
    notch.closeSubpath();
    QColor primary = Palette::dark().textPrimary;
    primary.setAlphaF(0.85f);
    p.fillPath(notch, primary);

    // Centre.
    const DonutSlice* focused = nullptr;
    for (const DonutSlice& s : m_slices)
        if (!m_focus.isEmpty() && s.id == m_focus) {
            focused = &s;
            break;
        }
    double total = 0;
    for (const DonutSlice& s : m_slices)
        total += s.value;
    QStringList lines;
    QList<QFont> fonts;
    QList<QColor> colours;
    if (focused) {
        // The share comes from the values, not from the band, which can be drawn wider than its
        // share. A total of zero reads as no share instead of being divided by.
        lines << DonutGeometry::shareText(total > 0 ? focused->value / total : 0.0) << focused->label << focused->detail;
        fonts << ChartPainting::font(std::min(std::max(0.3 * r, 14.0), 30.0), QFont::DemiBold)
              << ChartPainting::font(12, QFont::DemiBold) << ChartPainting::font(11, QFont::Normal);
        colours << Palette::dark().textPrimary << m_colors[int(focused - m_slices.constData())].core() << Palette::dark().textSecond;
    } else if (!m_summary.isEmpty()) {
        lines << m_summary;
        fonts << ChartPainting::font(std::min(std::max(0.27 * r, 13.0), 26.0), QFont::DemiBold);
        colours << Palette::dark().textPrimary;
        if (!m_caption.isEmpty() && r >= 56) {
            lines << m_caption;
            fonts << ChartPainting::font(11, QFont::Normal);
            QColor tertiary = Palette::dark().textTertiary;
            if (ContrastPreference::shared().increased())
                tertiary = QColor::fromRgbF((tertiary.redF() + 1) / 2, (tertiary.greenF() + 1) / 2, (tertiary.blueF() + 1) / 2);
            colours << tertiary;
        }
    }
    double h = 0;
    for (const QFont& f : fonts)
        h += QFontMetricsF(f).height() + 2;
    // Each line counts its height plus 2, and the last gap is taken off again, so the block is
    // centred on the ring.
    double y = c.y() - (h - 2) / 2;
    const double boxWidth = 0.7 * r * 2 * 0.82;
    for (int i = 0; i < lines.size(); ++i) {
        QFont f = fonts[i];
        const double w = ChartPainting::slottedWidth(lines[i], f);
        // A line wider than the box (about 1.15 r) is cut to 70 % once, not until it fits. The
        // step to the next line still uses the full-size font, so the block keeps its centring.
        if (w > boxWidth)
            f.setPixelSize(std::max(1, int(f.pixelSize() * 0.7)));
        const QFontMetricsF m(f);
        const double lw = ChartPainting::slottedWidth(lines[i], f);
        ChartPainting::drawSlottedText(p, {c.x() - lw / 2, y + m.ascent()}, lines[i], f, colours[i]);
        y += QFontMetricsF(fonts[i]).height() + 2;
    }
}

} // namespace qm

#include "moc_DonutChartItem.cpp"
