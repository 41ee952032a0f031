#pragma once

// What the first run's stage elements look like at a scroll position. Everything here is a pure
// function of the stage's state (its page, size, motion switch, position and velocity), so scrolling
// back plays every entrance backwards; only a heading keeps a one-way "shown". One reading line at
// 62 % of the stage height serves the whole stage: pills and glass light up as they rise past it.
//
// - scrub: the entrance of an element sitting at fraction `y` of its page (and `x` across it):
//   scale, slide, fade, a tilt with the stage's speed, and whether it takes clicks yet.
// - pill: how lit a page's pill is, its title colour switch, its border and glow opacities.
// - glass: how far a glass panel is revealed, its halo rings and border.
// - heading: its words, the gaps, where a hidden word waits and when each rises.
// Pure; never fails (a stage of height 0 counts as not entered).

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace qm {

// The stage's state as every element reads it (outside a stage: the defaults).
struct StageState {
    int page = 0;
    QSizeF size{1000, 700};
    bool motion = true;
    double pos = 0;
    double velocity = 0;
};

enum class OnboardingEntrance { rise, right, up, sides };

// One stroke of a glow ring: width in points and opacity.
struct StageRing {
    double width = 0;
    double opacity = 0;
    bool operator==(const StageRing&) const = default;
};

namespace StageMotion {

constexpr double readingLine = 0.62;   // of the stage height

double smoothstep(double r);   // r clamped to 0...1 (NaN as 0), then r^2 (3 - 2r)

struct EntranceLook {
    double progress = 1;   // f, 0...1
    double scale = 1;
    double dx = 0;         // points, + to the right
    double dy = 0;         // points, + down
    double opacity = 1;
    double tilt = 0;       // degrees about the horizontal axis
    bool interactive = true;
};
EntranceLook scrub(OnboardingEntrance kind, const StageState& stage, double y, double delay = 0, double x = 0.5);

struct PillLook {
    double light = 0;           // p, 0...1
    bool lightTitle = false;    // the title in its lit colour (p > 0.5)
    double borderOpacity = 0;   // of ramp[4]
    QList<StageRing> glow;      // outside the capsule, in ramp[3]; empty below p 0.01
};
PillLook pill(const StageState& stage, double y);

struct GlassLook {
    double reveal = 0;          // 0...1
    double borderOpacity = 0;   // of ramp[4]
    QList<StageRing> rings;     // outside the panel, in ramp[3]; empty below reveal 0.01
};
GlassLook glass(const StageState& stage, double y);
// The sheen's centre as a unit point of the panel (a side of 0 divides by 1).
QPointF sheenCentre(QPointF hover, QSizeF panel);

// --- headings
struct HeadingRun {
    QString text;
    bool accent = false;
};
struct HeadingWord {
    QString text;
    bool accent = false;
    bool operator==(const HeadingWord&) const = default;
};
// The runs split at every space, empty pieces dropped, each word keeping its run's accent.
QList<HeadingWord> words(const QList<HeadingRun>& runs);
// The runs' texts joined by single spaces: what a screen reader says.
QString headingLabel(const QList<HeadingRun>& runs);
// Whether the heading of `stage.page` rises now: the position within half a page of it.
bool headingActive(const StageState& stage);
double wordSpacing(double size);      // 0.24 x size
double lineSpacing(double size);      // 0.02 x size
double wordWindow(double size);       // the height a word shows through: 1.2 x size
double hiddenDrop(double size);       // how far below its place a hidden word waits: 1.25 x size
constexpr double hiddenTilt = 5;      // degrees, clockwise about the word's bottom-leading corner
constexpr double riseSeconds = 1.15;
double riseDelay(int index);          // seconds: index x 0.062

} // namespace StageMotion
} // namespace qm
