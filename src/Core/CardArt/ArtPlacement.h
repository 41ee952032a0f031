#pragma once

// Where the drawings stand inside their cards, apart from any painting: the largest-files card's
// picture zone and the picture's rectangle in it (the drawn file stack's 391 x 381 proportions when
// the picture is missing), the height of the frame the activity card's peak beam stands in (so its
// foot meets the curved horizon), and the disk card's timeline days (everyday activity, bulk arrivals
// taken out). Pure functions; any thread. Empty or hostile sizes give empty rectangles, never NaN.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace qm::ArtPlacement {

// The largest-files card's picture.
inline constexpr char largestFilesArt[] = "largest-files-art";

// The part of a `tile` sized tile the largest-files picture may use, by variant (16 points from the top).
QRectF largestFilesZone(TileVariant variant, QSizeF tile);

// The picture's rectangle in `zone`: a picture of `picture` size against the zone's top-right corner,
// nudged right by 3.8 % of its width and up by 2.9 % of its height; with no picture (an empty size),
// the file stack's 391 x 381 proportions, unshifted.
QRectF largestFilesPicture(const QRectF& zone, QSizeF picture);

// How wide the largest file's caption may grow: up to 10 points short of the picture's left edge
// less the card's padding (16 small, 20 otherwise), at least 80; once the concentration sentence has
// been measured (`sentenceWidth` > 0), never wider than it. The wide variant has no bound (none).
std::optional<double> largestFilesCaptionReach(TileVariant variant, QSizeF tile, QSizeF picture, double sentenceWidth);

// The peak beam's frame on a small activity card `width` x `height`, its beam at `position` (0 left,
// 1 right): 0.8 of the height plus the drop of a circle of radius 1.1 x width at the beam's distance
// from the middle.
double peakBeamFrameHeight(double width, double height, double position);

struct TimelineDayFigure {
    qint64 files = 0;
    qint64 bytes = 0;
    bool operator==(const TimelineDayFigure&) const = default;
};

// The thirty days up to `today`, the newest last: each day's files, and its bytes less those of the
// bulk arrivals of that day (never below 0). Days the activity does not hold (or no activity at all)
// stay empty; days outside the thirty are left out.
QList<TimelineDayFigure> timelineDays(const RangeActivity* month, qint64 today);

} // namespace qm::ArtPlacement
