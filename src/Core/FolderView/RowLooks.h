#pragma once

// How the favourite heart and the row band look in each state: opacities, scales and which palette
// colour to use, as pure rules so that rows and cells draw them without logic of their own. The
// colours themselves come from the theme; these rules only pick them. Any thread.

#include <QString>

namespace qm {

struct HeartLook {
    enum class Tint { accentInk, textSecond, textTertiary };
    double opacity = 0;          // of the whole glyph
    double filledOpacity = 0;    // "heart.fill"
    double outlineOpacity = 1;   // "heart"
    double filledScale = 0.55;
    Tint tint = Tint::textTertiary;
    QString help;                // tooltip and accessible name

    static HeartLook of(bool favorite, bool rowHovering, bool heartHovering);
    // The glyph's scale while pressed.
    static double pressedScale(bool pressed, bool motion) { return pressed && motion ? 0.82 : 1.0; }
};

struct BandLook {
    enum class Fill { clear, band, hover };
    enum class Stroke { clear, band, accentInk };
    Fill fill = Fill::clear;
    double fillOpacity = 0;      // of the accent band when `fill` is band
    Stroke stroke = Stroke::clear;
    double strokeOpacity = 0;
    double lineWidth = 1;
    bool emphasised = false;

    // `selected`: the item is in the selected set or is the focus.
    static BandLook of(bool selected, bool hovering, bool dropTargeted, bool increasedContrast);
    static constexpr double radius = 8;
};

} // namespace qm
