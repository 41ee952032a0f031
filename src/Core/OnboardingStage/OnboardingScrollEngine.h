#pragma once

// The first run's stage position. The stage shows its pages stacked one stage-height apart; one
// number, the position in pages, says what it shows (0: the first page at rest). The engine eases
// that position toward the page the flow is on plus a small rubber-band offset the scroll wheel
// pushes (`drag`), frame by frame: an exponential approach at rate 9 a second, the same whatever
// the frame rate, snapped onto its goal within 0.0004 pages. With motion off every change is
// immediate. A frame step is never longer than 50 ms, so a window that was hidden or a busy machine
// never makes the stage jump. A rubber band whose wheel events stopped more than 0.2 s ago is let go.
//
// Times are seconds on one monotonic clock, handed in by the caller (the stage's frame clock; the
// tests their own numbers). No timer of its own, no allocation. Main thread; never fails.

#include <limits>
#include <optional>

namespace qm {

class OnboardingScrollEngine {
public:
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();
    static constexpr double snapDistance = 0.0004;   // pages
    static constexpr double movingSpeed = 0.05;      // pages per second
    static constexpr double dragRelease = 0.2;       // seconds without a wheel event
    static constexpr double dragLimit = 0.16;        // pages

    explicit OnboardingScrollEngine(double createdAt = 0) : lastMoving(createdAt) {}

    // Advances to `now`; `motion` false puts the position on its goal at once. Answers `pos`.
    double tick(double now, bool motion);

    // Whether the stage rests: no rubber band and the position on its target.
    bool settled() const;

    double pos = 0;          // pages
    double velocity = 0;     // pages per second over the last tick
    double lastMoving = 0;   // the last tick that moved faster than movingSpeed
    double target = 0;       // the page to rest on (the flow's step)
    double drag = 0;         // rubber-band offset in pages, within +-dragLimit
    double accumulated = 0;  // wheel distance of the gesture in progress, in points
    double cooldownUntil = distantPast;   // until then the wheel turns no page
    std::optional<double> lastTick;
    double lastEvent = distantPast;       // the last wheel event
};

} // namespace qm
