#pragma once

// Every chart colour derived from one ChartTint: a capped core colour, a line ramp, a hue-shifted
// journey ramp, a three-step bar ramp, area, glow, heat-map and treemap colours, and the colour
// maths behind them (luminance scaling, lifting toward white, HSV hue rotation, ink choice).
// The expensive ramps are resolved once per tint into a process-wide cache (at most 257 entries,
// emptied whole) behind a mutex that is never held while a record is computed, so palettes may be
// resolved on any thread. ChartStyle::colors reads the settings and keeps the dial-adjusted tints in
// a cache without a lock: it is main-thread only and asserts so. Nothing here fails.

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/SettingEnums.h"

#include <QColor>
#include <QGradientStops>
#include <QList>

#include <optional>

namespace qm {

size_t qHash(const ChartTint& tint, size_t seed = 0);

namespace ChartColorMath {
quint32 scaled(quint32 hex, double toLuminance);
quint32 lifted(quint32 hex, double to);
quint32 rotated(quint32 hex, double degrees);
std::optional<double> hue(quint32 hex);
// White or the dark ink 0x1A1A1E, whichever has the better contrast ratio.
quint32 ink(quint32 fill);
} // namespace ChartColorMath

struct ChartColors {
    ChartTint tint;          // after the colour dial
    double atmosphere = 1.0; // 0 ... 1.6, 1 at the middle ambient setting

    struct Resolved {
        quint32 core = 0;
        QList<quint32> line;
        QList<quint32> journey;
        QList<quint32> bar; // light, core, dark
        quint32 solid = 0;
    };
    Resolved resolved() const;

    QColor core() const;
    QList<QColor> lineStops() const;
    QList<quint32> areaHexes() const;
    QList<quint32> glowHexes() const;
    QList<QColor> barColors() const;
    QColor heat(double level) const;
    quint32 treemapHex(double share, bool hovered) const;
    QColor selectionRing() const;

    // Gradient stops evenly spread over 0 ... 1 (a gradient's end is placed by the caller).
    static QGradientStops evenStops(const QList<QColor>& colors);

    bool operator==(const ChartColors&) const = default;

    static constexpr int cacheLimit = 256;
    static int cacheSize(); // tests
    static void clearCache(); // tests
};

namespace ChartStyle {
enum class Variant { major, standard, sparkline };

ChartTint accentTint(AccentChoice accent);
// The palette of a tint under the two dials (0-100 settings).
ChartColors colors(const ChartTint& tint, qint64 colorIntensity, qint64 ambientLight);
// The same with the settings' dials; main thread only.
ChartColors colors(const ChartTint& tint);
// The accent's palette under the settings; main thread only.
ChartColors accentColors();
// Dial-adjusted tint; cached; main thread only.
ChartTint tinted(const ChartTint& tint, int step);
int tintCacheSize(); // tests
} // namespace ChartStyle

} // namespace qm
