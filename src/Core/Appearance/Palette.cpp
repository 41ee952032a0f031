/*
 * Holds the tone table and turns it into ready drawing colours. drawn() supplies the raw numbers,
 * the constructor converts them, and dark() keeps the one result, so callers share a reference
 * that stays valid while the program runs. Tones from the table are opaque, while controls, hovers
 * and edges are white at a low opacity and so lighten whatever lies beneath.
 */
#include "Core/Appearance/Palette.h"

namespace qm {

namespace {
QColor hexColour(quint32 hex) { return QColor::fromRgb((hex & 0xFFFFFFu) | 0xFF000000u); }
QColor paletteWhite(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
} // namespace

// Replaces the opacity instead of multiplying it: a colour already at 0.5 given 0.5 stays at 0.5.
QColor withAlpha(const QColor& colour, double alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c;
}

Palette::Palette(const Tones& t)
    : base(hexColour(t.base))
    , panel(hexColour(t.panel))
    , panelDeep(hexColour(t.panelDeep))
    , sidebar(hexColour(t.sidebar))
    , sidebarDeep(hexColour(t.sidebarDeep))
    , inspector(hexColour(t.inspector))
    , inspectorDeep(hexColour(t.inspectorDeep))
    , panelRaised(hexColour(t.panelRaised))
    , panelHover(hexColour(t.panelHover))
    , canvas(hexColour(t.canvas))
    , floating(hexColour(t.floating))
    , bar(hexColour(t.bar))
    , wash(paletteWhite(1))
    , control(paletteWhite(0.06))
    , controlHover(paletteWhite(0.10))
    , hover(paletteWhite(0.055))
    , pressed(paletteWhite(0.14))
    , edgeSubtle(paletteWhite(0.09))
    , edgeDefault(paletteWhite(0.11))
    , edgeStrong(paletteWhite(0.11))
    , textPrimary(QColor::fromRgb(244, 244, 246))
    , textSecond(hexColour(t.textSecond))
    , textTertiary(hexColour(t.textTertiary))
    , textQuaternary(hexColour(t.textQuaternary))
    , cardTone(hexColour(t.card))
    , chartCardWash(t.chartCardWash)
    , textDisabled(withAlpha(hexColour(t.textTertiary), 0.55))
    , glow(paletteWhite(1))
    , glowOpacity(0.03)
    , headerPeak(hexColour(t.headerPeak))
    , headerShoulder(hexColour(t.headerShoulder))
{
    for (quint32 hex : t.backdrop)
        backdrop.append(hexColour(hex));
}

QGradientStops Palette::backdropGradient() const
{
    QGradientStops stops;
    const auto& at = stopLocations();
    // Pairs colours and positions by index, so the third colour, 0x030304, sits at 0.68. A longer
    // list piles its extra colours at 1.0, and a shorter one leaves the later positions unused.
    for (qsizetype i = 0; i < backdrop.size(); ++i)
        stops.append({i < at.size() ? at[i] : 1.0, backdrop[i]});
    return stops;
}

// The secondary and tertiary text reach 4.5:1 against every surface, a hovered row included, and the
// quaternary 3:1 (a test measures them); the tertiary was 0x68686E (2.9:1 on a hovered row).
const Palette::Tones& Palette::drawn()
{
    // The values are matched to the fields of Tones by position. The first sixteen share one type,
    // so adding or reordering a field there without changing this list would shift colours
    // silently.
    static const Tones tones{0x000000, 0x101013, 0x18181C, 0x101013, 0x18181C, 0x101013, 0x18181C,
                             0x161619, 0x202023, 0x101013, 0x161619, 0x0F0F12, 0x000000, 0x9B9BA1,
                             0x8A8A90, 0x6E6E74, {0x000000, 0x000000, 0x030304, 0x070709, 0x0D0D10},
                             0x616163, 0x3E3F41, 0.035};
    return tones;
}

const Palette& Palette::dark()
{
    static const Palette palette(drawn());
    return palette;
}

const QList<double>& Palette::stopLocations()
{
    static const QList<double> at{0.0, 0.42, 0.68, 0.88, 1.0};
    return at;
}

} // namespace qm
