/*
 * Draws a strip of small bars and a line of gradient-filled text as vector paths. Both items take
 * their inputs as properties, and a change emits changed(), which leads to update() and a new
 * paint(). The bars keep their values as variants and convert them on demand: numbers() feeds both
 * the layout and the choice of the lit bar, so drawing and the query methods work from the same
 * data. The text item also derives its implicit size from its font and text, which lets a layout
 * follow it.
 */
#include "TileHeadline.h"

#include "Core/Charts/DashboardTheme.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/TileFigureRules.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qm {

namespace {
// A bar with rounded top corners and square bottom corners.
QPainterPath tileHeadlineBar(const QRectF& r)
{
    // Limited by half the width so the two arcs cannot overlap, and by the height so they cannot
    // pass the foot. A bar 4 wide and 1 high gets a radius of at most 1.
    const double radius = std::min({TileFigureRules::miniBarRadius, r.width() / 2, r.height()});
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Qt counts angles counterclockwise from three o'clock: this arc starts at the left (180) and
    // sweeps clockwise to the top. The second one goes on from the top (90) to the right.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}
} // namespace

MiniBarsItem::MiniBarsItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    AppSettings& settings = AppSettings::shared();
    connect(this, &MiniBarsItem::changed, this, [this] { update(); });
    connect(&settings, &AppSettings::accentChanged, this, [this] { update(); });
    connect(&settings, &AppSettings::colorIntensityChanged, this, [this] { update(); });
    m_sheens.attach(this, [this] { return QList<qint64>{m_values.size()}; });
}

void MiniBarsItem::setValues(const QVariantList& values)
{
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT changed();
}

void MiniBarsItem::setLit(const QVariant& lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    Q_EMIT changed();
}

QList<double> MiniBarsItem::numbers() const
{
    QList<double> out;
    for (const QVariant& v : m_values) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // An entry that is not a number stays in the list as NaN, so positions here still match
        // those in `values`.
        out.append(ok ? d : std::nan(""));
    }
    return out;
}

std::optional<int> MiniBarsItem::litBar() const
{
    std::optional<int> given;
    if (m_lit.isValid() && !m_lit.isNull()) {
        bool ok = false;
        const double d = m_lit.toDouble(&ok);
        // No choice stays an empty optional, while an unusable one such as a word becomes -1, so
        // the two remain distinct. The clamp comes before the cast because converting a double
        // outside int's range is undefined: 2.7 gives 2, and 1e12 gives 1e9.
        given = ok && std::isfinite(d) ? int(std::clamp(d, -1.0, 1e9)) : -1;
    }
    return TileFigureRules::miniBarsLit(numbers(), given);
}

int MiniBarsItem::litIndex() const
{
    return litBar().value_or(-1);
}

QColor MiniBarsItem::barColor(int index) const
{
    // An empty optional equals no index, so with no lit bar each one takes the accent colour.
    if (litBar() == index)
        return QColor::fromRgb(DashboardTheme::highlightHex);
    const AppSettings& settings = AppSettings::shared();
    QColor accent = QColor::fromRgb(DashboardTheme::accentHex(settings.accent(), settings.colorIntensity()));
    accent.setAlphaF(TileFigureRules::miniBarOpacity);
    return accent;
}

QRectF MiniBarsItem::barRect(int index) const
{
    // Uses the same call and inputs as paint(), so the answer matches the bar as drawn; an index
    // out of range gives an empty rectangle.
    const QList<QRectF> bars = TileFigureRules::miniBars(numbers(), width(), height());
    return index >= 0 && index < bars.size() ? bars[index] : QRectF();
}

void MiniBarsItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> bars = TileFigureRules::miniBars(numbers(), width(), height());
    QPainterPath all;
    for (int i = 0; i < bars.size(); ++i) {
        const QPainterPath bar = tileHeadlineBar(bars[i]);
        const QColor top = barColor(i);
        QColor foot = top;
        // The foot scales the top's own opacity, so the already translucent accent bars fade
        // further and the lit bar keeps its lead.
        foot.setAlphaF(top.alphaF() * TileFigureRules::miniBarFoot);
        QLinearGradient g(bars[i].topLeft(), bars[i].bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, foot);
        p.fillPath(bar, g);
        // The outlines are joined into one path so that the sheen below is drawn once for the
        // whole strip, over the finished bars.
        all.addPath(bar);
    }
    m_sheens.draw(p, all, QRectF(0, 0, width(), height()), false, bars.size(), TileFigureRules::miniBarGlint);
}

FigureInkItem::FigureInkItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    connect(this, &FigureInkItem::changed, this, [this] {
        // Runs on each input change and before update(), so the implicit size is already right for
        // the new text when it is painted.
        const QFontMetricsF metrics(m_font);
        setImplicitSize(metrics.horizontalAdvance(m_text), metrics.height());
        update();
    });
}

void FigureInkItem::paint(QPainter* painter)
{
    if (m_colors.isEmpty() || m_text.isEmpty())
        return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(m_font);
    QPainterPath text;
    // addText() places the baseline, so moving down by the ascent puts the top of the line at 0.
    text.addText(0, metrics.ascent(), m_font, m_text);
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    const int n = int(m_colors.size());
    // Colours are spread evenly from 0 to 1: three land at 0, 0.5 and 1. A single colour is placed
    // at 0, which avoids dividing by zero.
    for (int i = 0; i < n; ++i)
        g.setColorAt(n == 1 ? 0 : double(i) / (n - 1), m_colors[i].value<QColor>());
    p.fillPath(text, g);
}

} // namespace qm

#include "moc_TileHeadline.cpp"
