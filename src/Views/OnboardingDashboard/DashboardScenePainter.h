#pragma once

// Draws one frame of the staged dashboard with QPainter: the dark rounded window with its ground, the
// plate under the cards in perspective (with the top bar's picture), every visible card by depth (its
// picture, the chart parts revealed by their clocks, the head dot on its line, the dim veil, the
// focus rim), the glare over them all and the hairline border. Every face is painted, so the scene
// looks the same under Qt Quick's software renderer; the richer pieces (the halo round a focused
// card, the light bands and highlights added onto the chart parts, the glow of the head dot) are drawn
// only when `rich` is asked for, as on a graphics card.
//
// Any thread that owns the painter; pure apart from the painter. Pieces whose opacity or progress is
// below their small threshold are left out rather than drawn clear; a part without its piece or
// frame, a line point with fewer than two numbers and a card without pictures (its faint placeholder
// instead) draw nothing more.

#include "Core/OnboardingStage/DashboardLibrary.h"
#include "Core/OnboardingStage/DashboardScene.h"

class QPainter;

namespace qm {

struct DashboardScenePainter {
    struct Drawn {
        int cards = 0;      // visible cards drawn
        int pictured = 0;   // of them, drawn with their pictures
        int parts = 0;      // chart parts shown this frame
        bool topbar = false;
    };
    struct Grow {
        double scale = 0, opacity = 0, factor = 1;
    };

    // Paints `frame` with its top-left at the painter's origin; `library` may be null (still loading).
    static Drawn paint(QPainter& painter, const DashboardSceneFrame& frame, const DashboardLibrary* library, bool rich);

    // A growing bar's height share, opacity and brightness for a phase.
    static Grow growState(double cx, bool isGlow, const DashboardChartPhase& phase);
    static double easeOutCubic(double v);
    static double backOut(double v);
};

} // namespace qm
