#pragma once

// The theme's colour operations and fixed tokens: lifting secondary text toward the primary text
// colour, firming edges under increased contrast, a stable colour per name, the accent-derived
// colours and fills of one accent palette, the destructive fills, the shadow levels and the
// animation curves. Pure functions of their inputs (the caller passes the contrast flag and the
// palette), so any thread may call them; the Theme singleton of the views gathers them once per
// change of the settings or preferences.

#include "Core/Appearance/AccentPalette.h"

#include <QColor>
#include <QGradientStops>
#include <QString>

namespace qm {

struct Elevation {
    QColor color;
    double radius = 0;
    double y = 0;
    bool operator==(const Elevation&) const = default;

    static Elevation none();
    static Elevation card();
    static Elevation raised();
    static Elevation floatingSmall();
    static Elevation dragging();
    static Elevation floating();
};

// An animation curve: its duration and kind. The panel spring is described by its response and
// damping; the views approximate it with a spring animation of that response.
struct MotionCurve {
    enum Kind { EaseOut, EaseInOut, Spring };
    Kind kind = EaseOut;
    int durationMs = 0;
    double response = 0; // springs
    double damping = 0;  // springs

    static MotionCurve hover();
    static MotionCurve press();
    static MotionCurve select();
    static MotionCurve resize();
    static MotionCurve state();
    static MotionCurve panel();
    // Whether animations run: the animation switch on and reduce-motion off.
    static bool allowed(bool animationsEnabled, bool reduceMotion);
};

struct ThemeTokens {
    // Linear fills: colours spread evenly from `start` to `end` (unit coordinates), and for the
    // pressed gradient an inner shadow (black at 0.18, radius 2, y 1).
    struct Fill {
        QList<QColor> colors;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 1;
        bool innerShadow = false;
    };

    static QColor mixTowardsPrimary(const QColor& colour, double t);
    static QColor firm(const QColor& colour, bool increasedContrast);
    static QColor tint(const QString& name);
    static QColor secondaryText();
    static QColor tertiaryText();

    // Accent tokens of one palette.
    static QColor accentInk(const AccentPalette& p);
    static QColor rowSelected(const AccentPalette& p, bool increasedContrast);
    static QColor rowSelectedStroke(const AccentPalette& p, bool increasedContrast);
    static QColor rowSelectedHoverStroke(const AccentPalette& p, bool increasedContrast);
    static QColor onAccent(const AccentPalette& p);
    static Fill accentFill(const AccentPalette& p);
    static Fill accentFillPressed(const AccentPalette& p);
    static Fill band(const AccentPalette& p, double opacity);
    static QGradientStops accentHeroFade(const AccentPalette& p);
    static QList<QColor> accentFigure(const AccentPalette& p);
    static QList<QColor> accentProgress(const AccentPalette& p);

    static Fill destructiveFill();
    static Fill destructiveFillPressed();
    static QColor onDestructive();
    static QColor destructiveTint(); // #FF6961

    static QColor violetGlow();
    static QColor surfaceMedia();
    static QColor textOnMedia();
    static QColor textOnMediaSecond();
};

} // namespace qm
