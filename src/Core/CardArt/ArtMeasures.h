#pragma once

// The numbers behind the card drawings, apart from any painting: the fresh share and the row of age
// beams, a beam's label pill, the corner grid's lines and dots, the disc's share arc, the orb chain's
// pitch and strengths, the day timeline's columns and the horizon's rim. Pure functions; any thread.
// Hostile input (NaN, infinities, negative sizes) gives empty or clamped results, never a loop.

#include "Core/Time/AgeBucket.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace qm::ArtMeasures {

// min(max(v, 0), 1) with NaN as 0.
double unit(double v);

// The share of bytes changed today or earlier this week in `total`; 0 for a total below 1, at most 1.
double freshShare(const QList<QPair<AgeBucket, qint64>>& buckets, qint64 total);

struct AgeBeam {
    int slot = 0;          // the position in the list (zero and negative values keep theirs)
    double x = 0;          // centre as a fraction of the width
    double height = 0;     // as a fraction of the height
    double strength = 0;
    bool operator==(const AgeBeam&) const = default;
};
// One beam per positive value; none when no value is positive.
QList<AgeBeam> ageBeams(const QList<double>& bytes);

// The label pill over a beam: `textSize` is the measured label, `centreX` the beam's centre and
// `top` the shaft's top. Centred on the beam, kept 4 points from both sides (the right side wins
// when both cannot be kept), its bottom 22 points above the shaft and never above y 2.
QRectF beamLabelPill(double canvasWidth, double centreX, double top, const QSizeF& textSize);

struct GridPlan {
    QList<double> columns; // x, from the right edge leftwards
    QList<double> rows;    // y, from the top
    QList<QPointF> dots;   // crossings of even columns and even rows
    double span = 0;       // the gridded square's side
};
// The corner grid: 13-point pitch inside a square of side reach + 4 at the top-right corner.
GridPlan cornerGrid(double width, double reach);

// The share arc of a disc: how many segments (about 6 degrees each, at least 6) and its sweep.
int discSegments(double litShare);

// Centre-to-centre distance of an orb chain laid across `width`.
double orbPitch(int count, double diameter, double width);
// The strength of orb `index`: the first has 0.35 of `strength`, the last all of it.
double orbStrength(int index, int count, double strength);

// The rim of a curved horizon: 65 points from 2 points left of the drawing to 2 right of it.
QList<QPointF> horizonRim(double width, double horizonY, double radius);
// The height of the horizon at x (the rim's height there; flat when `radius` is not finite).
double horizonHeightAt(double x, double width, double horizonY, double radius);

struct TimelineDay {
    double x = 0;          // column centre
    bool inWindow = false;
    double barHeight = 0;  // 0 for an empty day
    double beadRadius = 0; // 0 for an empty day
    double brightness = 0; // the bead's brightness factor
};
QList<TimelineDay> timeline(const QList<QPair<qint64, qint64>>& days, int window, double width);

} // namespace qm::ArtMeasures
