#pragma once

// Paints the drawn finish of one glass surface with QPainter: a broad sheen toward the key light, a
// tone-coloured band inside the edge, a light and a dark lens ring, an inner rim and a specular arc
// facing the light with a weaker back reflection, the glow and edge catch of up to four resolved
// lights, a one-point lit rim just outside the edge, and the grain. Blurred steps are drawn as
// alpha masks, blurred (ShadowBlur) and coloured, since every one of them is a single colour. The
// three drawings (structure, lights, rim) are kept and redrawn only when their own inputs change.
// Used where glass is shown as a picture (the appearance preview); GUI thread.

#include "Core/Appearance/GlassIncidence.h"
#include "Core/Appearance/GlassLight.h"
#include "Core/Appearance/GlassMaterial.h"

#include <QImage>
#include <QPainterPath>

class QPainter;

namespace qm {

class GlassCanvas {
public:
    struct Inputs {
        double radius = 16;  // corner radius of the surface (negative: capsule)
        LiquidGlassMaterial material;
        GlassRGB tone;
        GlassIncidence incidence;
        double brightScale = 1;
        double shadeScale = 1;
        bool additiveLight = true;
        QList<ResolvedGlassLight> lights;
        bool rimOnly = false;
        QSizeF size;          // the surface, in points
        bool operator==(const Inputs&) const = default;
    };

    // Draws the surface at (margin, margin): the rim reaches one point outside the shape.
    static constexpr double margin = 2;
    void paint(QPainter& painter, const Inputs& in, double scale);

    // The drawings themselves, each an image of (size + 2 margin) at `scale`.
    static QImage drawStructure(const Inputs& in, double scale);
    static QImage drawLights(const Inputs& in, double scale);
    static QImage drawRim(const Inputs& in, double scale);
    static bool drawsLights(const Inputs& in);
    static double rimOpacity(const Inputs& in);

    int redraws() const { return m_redraws; } // tests: how many drawings were remade

private:
    struct Cached {
        Inputs key;
        double scale = 0;
        QImage image;
        bool valid = false;
    };
    Cached m_structure, m_lights, m_rim;
    int m_redraws = 0;
};

} // namespace qm
