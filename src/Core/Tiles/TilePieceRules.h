#pragma once

// The small rules of the tile kit's figure, caption, backdrop and row pieces, apart from drawing:
// when a caption overflows and how wide its bubble is, the atmosphere's sheen, the ghost rows, the
// inner panel's caption and glow, the ornaments' geometry, and what a provenance tag shows for each
// confidence. Pure; any thread; non-numbers count as 0.

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace qm {

namespace TilePieceRules {

// A caption pill overflows when it may open and its text is wider than the width it got (by 0.5).
bool captionOverflows(bool expands, double natural, double given);
// The bubble's text frame: 2 points for an empty text, else the natural width up to 340, plus 1.
double bubbleTextWidth(double natural);
constexpr int hoverDelayMs = 1000;

// The top sheen of a card's atmosphere: min(0.28 h, 64), none (0) when not above 1 point.
double sheenDepth(double height);

struct GhostRow {
    QString number;       // "01", "02", ...
    double firstBar = 0;  // 120 - 18 i, never below 0
    double secondBar = 70;
};
QList<GhostRow> ghostRows(int count); // below 1 counts as 1
double ghostOpacity(double strength); // strength / 0.35 * 0.55, within 0 ... 1

QString panelTitle(const QString& title); // upper case
double panelGlowAlpha(double glow);       // 0.3 * glow within 0 ... 1

// Ornaments: the foot glow's band, the concentric rings and where each corner light sits.
double footBandHeight(double height); // min(0.35 h, 120)
QList<double> ringDiameters(int count, double spacing); // 60 + 2 spacing i
struct RingStroke {
    double diameter = 0, fade = 1; // fade = 1 - i / count
};
QList<RingStroke> rings(int count, double spacing);
// "beam" at its point, "orb" at the top-trailing and "crosshair" at the top-leading corner; none else.
std::optional<QPointF> cornerLight(const QString& ornament, QPointF point);

} // namespace TilePieceRules

namespace Provenance {
struct Face {
    QString symbol;  // the symbol's name
    QString wording; // the note, or the confidence's label
    QString tooltip; // the wording in the compact form, empty in the full form
};
std::optional<Confidence> confidenceNamed(const QString& name); // "exact", "observed", ...
QString confidenceName(Confidence confidence);                 // the name a tag takes back
Face face(Confidence confidence, const QString& note, bool compact);
} // namespace Provenance

} // namespace qm
