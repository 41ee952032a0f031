#pragma once

// The three appearance dials ("colour intensity", "glass intensity", "ambient light"): a 0-100
// setting becomes a step 0...20 (10 is neutral) and an offset -1...+1 in tenths. ColourDial also
// scales the chroma of colours by its step. Plain values, any thread.

#include <QList>
#include <QtGlobal>

#include <optional>

namespace qm {

struct DialStep {
    // round(clamp(v, 0, 100) / 5), halves away from zero.
    static int fromSetting(qint64 value);
    // -1 at step 0 or less, +1 above 20, 0 at 10, else (step - 10) / 10.
    static double offset(int step);
};

struct ColourDial {
    int step = 10;
    static ColourDial fromSetting(qint64 value) { return {DialStep::fromSetting(value)}; }
    double offset() const { return DialStep::offset(step); }
    // 0.32 at step 0, 1 at step 10, 1.32 at step 20.
    double factor() const;
    quint32 apply(quint32 hex) const;
    QList<quint32> apply(const QList<quint32>& hexes) const;
};

// A chart's colour and optional gradient ramp, as the colour dial adjusts it.
struct ChartTint {
    quint32 hex = 0;
    std::optional<QList<quint32>> ramp;
    ChartTint adjusted(const ColourDial& dial) const;
    bool operator==(const ChartTint&) const = default;
};

struct GlassDial {
    int step = 10;
    static GlassDial fromSetting(qint64 value) { return {DialStep::fromSetting(value)}; }
    double offset() const { return DialStep::offset(step); }
};

struct AmbientDial {
    int step = 10;
    static AmbientDial fromSetting(qint64 value) { return {DialStep::fromSetting(value)}; }
    double offset() const { return DialStep::offset(step); }
};

} // namespace qm
