#pragma once

// The program's one palette: the dark tone set and the 32 drawing colours built from it, the
// backdrop gradient's stops, and the fixed colours of the theme. Built once on first use, read-only
// afterwards, so any thread may read it.

#include <QColor>
#include <QGradientStops>
#include <QList>

namespace qm {

struct Palette {
    struct Tones {
        quint32 base, panel, panelDeep, sidebar, sidebarDeep, inspector, inspectorDeep, panelRaised,
            panelHover, canvas, floating, bar, card, textSecond, textTertiary, textQuaternary;
        QList<quint32> backdrop;
        quint32 headerPeak, headerShoulder;
        double chartCardWash;
        bool operator==(const Tones&) const = default;
    };

    QColor base, panel, panelDeep, sidebar, sidebarDeep, inspector, inspectorDeep, panelRaised,
        panelHover, canvas, floating, bar;
    QColor wash, control, controlHover, hover, pressed, edgeSubtle, edgeDefault, edgeStrong;
    QColor textPrimary, textSecond, textTertiary, textQuaternary, cardTone;
    double chartCardWash = 0;
    QColor textDisabled;
    QList<QColor> backdrop;
    QColor glow;
    double glowOpacity = 0;
    QColor headerPeak, headerShoulder;

    explicit Palette(const Tones& tones);

    // Top to bottom: colour i at stopLocations()[i], colours past the fifth at 1.0.
    QGradientStops backdropGradient() const;

    static const Tones& drawn();
    static const Palette& dark();
    static const QList<double>& stopLocations();
};

// White (or any colour) at an opacity, as the palette tables write it.
QColor withAlpha(const QColor& colour, double alpha);

} // namespace qm
