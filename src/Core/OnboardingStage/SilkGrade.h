#pragma once

// The colour grade of the first run's silk video. The clip is only a brightness pattern: each frame
// is turned grey (Rec. 709 luma of its sRGB values) and the grey level picks a colour from a 256-entry
// ramp built from the accent's ambience colours (darkest first) over a near-black ground, so the silk
// always takes the accent's colours. The full-window backdrop also darkens the frames with a
// violet-black veil that is denser toward the bottom.
//
// `SilkRamp` is the palette (sRGB stops), `SilkGrade::table` its 256 entries in linear light (the dark
// end gets more entries than the bright end), `SilkGrade::gradeImage` grades one frame on the
// processor: the software renderer's face, and the reference the GPU shader is compared with.
// Pure functions, any thread; the table cache sits behind its own mutex. Nothing fails: an empty ramp
// grades every pixel to the ground, a null frame gives a null picture.

#include <QImage>
#include <QList>
#include <QSize>

#include <array>
#include <memory>
#include <optional>

namespace qm {

using SilkRgb = std::array<float, 3>;

struct SilkRamp {
    QList<SilkRgb> stops;   // red, green, blue in 0...1, sRGB encoded; the first for the darkest silk

    // Each 0xRRGGBB (higher bits ignored) as one stop.
    static SilkRamp fromHexes(const QList<quint32>& hexes);
    // This ramp moved toward `other` by t, stop by stop; stops beyond `other`'s length keep their
    // values and the result keeps this ramp's length.
    SilkRamp mixed(const SilkRamp& other, float t) const;
    bool operator==(const SilkRamp&) const = default;
};

namespace SilkGrade {

// The veil: how much of the video shows, and the veil's strength at the top and the bottom edge.
struct Finish {
    float opacity = 1;
    float veilTop = 0.3f;
    float veilBottom = 0.72f;
    bool operator==(const Finish&) const = default;
};

// The colour below the ramp (sRGB) and the veil's colour (sRGB).
inline constexpr SilkRgb ground{0.02f, 0.02f, 0.03f};
inline constexpr SilkRgb veilColour{0.02f, 0.016f, 0.04f};

using Table = std::array<SilkRgb, 256>;   // linear light

// The ramp's 256 entries: entry i at t = clamp01((i / 255 - 0.24) / 0.74)^1.35 along [ground, stops...].
Table table(const SilkRamp& ramp);
// The same through a cache of the last ramp asked for (a melt rebuilds it each frame; a resting
// palette hits it). Any thread.
std::shared_ptr<const Table> lookup(const SilkRamp& ramp);

// The veil's alpha for one veil strength at `opacity`: 1 - ((1 - veil) x opacity)^2.2, so the video
// shows through at ((1 - veil) x opacity)^2.2 of its strength.
float veilAlpha(float veil, float opacity);

// The size a clip of `clip` pixels is graded at: as is when no wider than `gradeWidth`, else
// gradeWidth wide with its aspect kept (halves rounded away from zero).
QSize gradeSize(QSize clip, double gradeWidth);

// A palette change melting in: `from` moved toward `to` by the smoothstep of elapsed / duration; `to`
// itself once the melt is over (or when it takes no time).
SilkRamp meltAt(const SilkRamp& from, const SilkRamp& to, double elapsed, double duration);

// sRGB encoding and decoding of one channel in 0...1.
float toLinear(float c);
float toSrgb(float linear);

// One frame graded: scaled down to `gradeWidth` when wider, each pixel's grey level coloured from the
// ramp (interpolated between table entries, as a sampled gradient is), the veil (when given) laid over
// it in linear light, the result in sRGB (RGB32). A Grayscale8 frame (a video's luma plane) gives its
// grey levels directly; its colours per grey level and row are kept for the next frame of the same
// ramp, veil and height. The picture is written over `reuse` when that is an RGB32 picture of the
// graded size held nowhere else (a frame shown before, let go). Any thread.
QImage gradeImage(const QImage& frame, const SilkRamp& ramp, const std::optional<Finish>& finish,
                  double gradeWidth = 720, QImage reuse = {});

} // namespace SilkGrade

} // namespace qm
