#pragma once

// What the first run's wheel and keys do, free of any window: the decisions of the introduction's
// paging, so that they can be read and tested as a table.
//
// Wheel: every wheel event over the window is the introduction's. Deltas of one gesture add up
// (a pause of more than 0.25 s, or a gesture that begins, starts a new sum); while the sum leans
// toward a page that exists, the stage leans with it by up to 0.16 of a page (`drag`), and once it
// passes 64 points the stage turns one page and the wheel rests for 0.5 s. A notch of a plain wheel
// counts 80 points, a touchpad's precise pixels count as they are, and the small angle steps X11
// touchpads send (below one 120-unit notch) count as precise at a notch's rate. Momentum never
// pages nor leans. The gesture's state lives in the stage's scroll engine (`accumulated`, `drag`,
// `cooldownUntil`, `lastEvent`), which the stage eases with.
//
// Keys: Ctrl, Alt or Meta held, or a text field holding the focus, leave every key alone. A focused
// button or swatch takes Space and Return itself (Return presses it). Otherwise Space, Page Down, Right and Down page
// forward (not on the last page, whose own button ends the introduction), Page Up, Left and Up page
// back (not on the first), Escape steps back, and Return presses the next button, on the account page
// too ("Continue without account"), whose address and code fields keep it while they hold the focus.
// An open menu keeps every key.
//
// Pure; times are seconds on the caller's monotonic clock. Never fails.

#include "Core/OnboardingStage/OnboardingScrollEngine.h"

#include <Qt>

namespace qm {

class OnboardingPager {
public:
    static constexpr double notchPoints = 80;
    static constexpr double pagePoints = 64;
    static constexpr double gestureGap = 0.25;   // seconds between events that start a new sum
    static constexpr double cooldown = 0.5;      // seconds the wheel rests after a page turned
    static constexpr int notchAngle = 120;       // one wheel notch, in eighths of a degree

    enum class Turn { none, forward, back };

    struct Wheel {
        double pixelY = 0;       // precise pixels, 0 when the device sends none
        int angleY = 0;          // eighths of a degree
        bool began = false;      // a gesture starts
        bool ended = false;      // a gesture ends or is cancelled
        bool momentum = false;   // the gesture's coasting after the fingers left
    };
    // The delta of an event in points, forward positive; 0 when it has none.
    static double wheelDelta(const Wheel& wheel);
    // Runs one wheel event against the engine's gesture state; answers the page turn it makes.
    // `lastPage` is the last step's index; `stageHeight` in points.
    static Turn wheel(OnboardingScrollEngine& engine, const Wheel& wheel, double now, int step, int lastPage,
                      double stageHeight);

    // `activateFocus`: the focused button or swatch is pressed (the window's own Return would
    // answer the layer instead).
    enum class KeyAnswer { pass, forward, back, activateFocus };
    struct Key {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        int step = 0;
        int lastPage = 4;
        bool textFocus = false;         // a text field holds the focus
        bool focusTakesActivation = false;   // a button or swatch holds the focus
        bool menuOpen = false;          // an open menu holds the focus
    };
    static KeyAnswer key(const Key& key);
};

} // namespace qm
