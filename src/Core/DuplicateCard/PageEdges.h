#pragma once

// The line art that traces the page edges of the duplicates card's picture: polylines of points in
// fractions of the picture rectangle, each point with a warmth (how strongly it glows in the accent).
// The file "duplicates-edges.json" is an array of polylines, each an array of points [x, y, warm?];
// anything else is no line art at all, never a partial one. The program's own copy comes first; the
// folder named by QUILLMOOR_ART_DIR is a development switch, read only when it names an absolute
// folder, without following links, and capped like every file here (maxFileBytes, maxPoints).
// Drawing cuts each polyline into chunks of at most five segments, each with its own warmth.
//
// Pure parsing and chunking on any thread; load() reads once per process (guarded). Failures are
// silent: the picture is then shown without its line art.

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <optional>

namespace qm::PageEdges {

struct Point {
    double x = 0;
    double y = 0;
    double warm = 0;
    bool operator==(const Point&) const = default;
};
using Lines = QList<QList<Point>>;

inline constexpr qint64 maxFileBytes = 1024 * 1024;
inline constexpr qsizetype maxPoints = 20000;

// The lines of a JSON document; none for anything but an array of arrays of arrays of numbers, or
// more than maxPoints points.
std::optional<Lines> parse(const QByteArray& json);
// From `bundle` + "/duplicates-edges.json", else from `folder` (absolute directories only).
std::optional<Lines> load(const QString& bundle, const QString& folder);
// The program's line art, read on first use.
const std::optional<Lines>& shared();

struct Chunk {
    QPolygonF points;   // 2 to 6 points, mapped into the picture rectangle
    double warmth = 0;  // the mean warmth of every point after the first
};
QList<Chunk> chunks(const Lines& lines, const QRectF& rect);
double lineWidth(double rectWidth);

} // namespace qm::PageEdges
