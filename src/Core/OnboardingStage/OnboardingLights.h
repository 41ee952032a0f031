#pragma once

// The first run's soft light, as numbers: where its six sources stand on the strip of pages for a
// scroll position and a moment (three beams falling from above the first page, a breathing glow on the
// third page, a beam rising from the last, a sixth slot always off), the three colours it is tinted
// with, the pointer's halo with its short tail, the size it is drawn at and the frame rate it asks
// for. The light's shader draws from these. Pure values and functions, any thread (a `LightPointer` is
// one object's state, used from one thread); nothing fails.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QVector4D>

#include <array>

namespace qm {

namespace OnboardingLights {

struct Source {
    float x = 0;           // points from the stage's left edge
    float y = 0;           // points down the pages from the top of the first page
    float intensity = 0;   // below 0.004 the source is skipped
    float radius = 1;      // fall-off length in points
    float direction = 0;   // radians from the downward vertical toward the right
    float cone = 0;        // beam half-width in radians; 0 or less: a round glow
    float hue = 0;         // 0 the first colour, 0.5 the second, 1 the third
};

// The six sources for scroll position `pos` (pages), a stage of `size` points, `time` seconds since
// the light was made, the fade-in `intro` (0...1) and an intensity multiplier `boost`.
std::array<Source, 6> layout(double pos, QSizeF size, double time, double intro, double boost);

// The fade-in of the sources between 0.15 and 2.3 s after the light was made.
double intro(double elapsed);

// The light's three colours (violet, pink, ice): the ambience ramp's entries 3, 5 and 4, or three
// copies of the default violet when the ramp has fewer than six entries.
std::array<QVector4D, 3> colours(const QList<quint32>& ambience);

// The size the light is drawn at for a view of `size` points: about 520,000 pixels at most and no more
// than `cap` pixels per point (0.55 of the window's pixel ratio, 1.1 without a window), at least 2 x 2.
QSizeF drawableSize(QSizeF size, double cap);

// The frame rate: 60 while the stage moves, the pointer moved in the last second or the light is
// boosted, else 24.
int frameRate(double pos, double lastPos, double now, double pointerMovedAt, double boost);

// The pointer's light: the smoothed pointer, how much it shows and its recent path; each step gives
// eight lights (x, y in view points from the top left, intensity, radius): a halo, a core and a tail of
// six that only a moving pointer trails. Absent lights are (0, 0, 0, 1).
class LightPointer {
public:
    std::array<QVector4D, 8> step(double now, float dt, bool present, QPointF at, QSizeF size);
    double movedAt() const { return m_movedAt; }
    float presence() const { return m_presence; }

private:
    struct Past {
        double time;
        QPointF at;
    };
    QPointF m_smooth;
    float m_presence = 0;
    QList<Past> m_history;
    QPointF m_last;
    double m_movedAt = -10;
};

} // namespace OnboardingLights

} // namespace qm
