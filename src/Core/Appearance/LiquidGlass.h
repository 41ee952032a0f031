#pragma once

// The glass switch and the glass roles. Glass is drawn only when the system offers its glass
// material, no QUILLMOOR_NO_GLASS variable is present, the glass setting is on and reduced
// transparency is off. Linux offers no system glass, so enabled() is false here and every surface
// shows its opaque face; the roles, tones and resting numbers are kept for the drawn glass logic.
// Main thread (reads the settings object and the contrast preference).

#include "Core/Appearance/ThemeTokens.h"

#include <QColor>

namespace qm {

enum class PaneRole { sidebar, content, inspector };

struct GlassRole {
    enum Kind { pane, prominent, canvas, bar, card, chartCard, control, floating };
    Kind kind = card;
    PaneRole paneRole = PaneRole::content; // pane only
    QColor colour;                         // prominent only

    static GlassRole forPane(PaneRole role) { return {pane, role, {}}; }
    static GlassRole forProminent(const QColor& c) { return {prominent, PaneRole::content, c}; }
    static GlassRole of(Kind kind) { return {kind, PaneRole::content, {}}; }
    bool operator==(const GlassRole& other) const;
};

struct LiquidGlass {
    // Whether this platform offers a system glass material. Never on Linux.
    static bool systemGlassAvailable();
    // Whether QUILLMOOR_NO_GLASS was present (any value) when first asked; remembered.
    static bool disabledByEnvironment();
    static bool enabled();
    // The rule itself, for the recipe and the tests.
    static bool enabled(bool system, bool vetoed, bool setting, bool reduceTransparency);
};

struct LiquidGlassTheme {
    static QColor tone(const GlassRole& role);
    static double restingLift(const GlassRole& role);         // grey level 0...1
    static double restingTransmission(const GlassRole& role);
    static bool rimOnly(const GlassRole& role);
    static Elevation shadowPlate(const GlassRole& role);
};

} // namespace qm
