/*
 * Computes where a card's picture and caption go from the tile's size, and sums a month of
 * activity into thirty day slots. The zone comes first, the picture is fitted into it, and the
 * caption's reach is measured back from the left edge of that fitted picture, so a change to the
 * zone moves all three. Tile sizes that are negative or not finite count as zero. No state is kept
 * between calls.
 */
#include "ArtPlacement.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace qm::ArtPlacement {

namespace {

constexpr double artPlacementStackWidth = 391;
constexpr double artPlacementStackHeight = 381;

bool artPlacementUsable(double v) { return std::isfinite(v) && v > 0; }

} // namespace

QRectF largestFilesZone(TileVariant variant, QSizeF tile)
{
    const double w = std::isfinite(tile.width()) ? std::max(tile.width(), 0.0) : 0;
    const double h = std::isfinite(tile.height()) ? std::max(tile.height(), 0.0) : 0;
    struct Shape {
        double left, width, height;
    };
    Shape shape{};
    switch (variant) {
    case TileVariant::small: shape = {0.42 * w, 0.58 * w - 16, h - 28}; break;
    case TileVariant::medium: shape = {0.52 * w, 0.48 * w - 16, 100}; break;
    case TileVariant::large: shape = {0.42 * w, 0.58 * w - 16, 154}; break;
    case TileVariant::wide: shape = {0.62 * w, 0.38 * w - 16, 0.62 * h - 6}; break;
    case TileVariant::tall: shape = {0.60 * w, 0.40 * w - 16, 96}; break;
    }
    // In each variant left and width add up to the tile's width less 16, which leaves that margin
    // on the right: a small tile 200 wide gives left 84 and width 100. Very narrow tiles make the
    // width negative, hence the clamp.
    return QRectF(shape.left, 16, std::max(shape.width, 0.0), std::max(shape.height, 0.0));
}

QRectF largestFilesPicture(const QRectF& zone, QSizeF picture)
{
    if (!artPlacementUsable(zone.width()) || !artPlacementUsable(zone.height()))
        return QRectF(zone.right(), zone.top(), 0, 0);
    if (artPlacementUsable(picture.width()) && artPlacementUsable(picture.height())) {
        const double ratio = picture.height() / picture.width();
        // The tighter side decides: a 200 x 100 picture in a 100 x 100 zone has ratio 0.5, so the
        // width is min(200, 100) = 100 and the height 50.
        const double pw = std::min(zone.height() / ratio, zone.width());
        const double ph = ratio * pw;
        return QRectF(zone.right() - pw + 0.038 * pw, zone.top() - 0.029 * ph, pw, ph);
    }
    const double pw = std::min(zone.height() * artPlacementStackWidth / artPlacementStackHeight, zone.width());
    return QRectF(zone.right() - pw, zone.top(), pw, pw * artPlacementStackHeight / artPlacementStackWidth);
}

std::optional<double> largestFilesCaptionReach(TileVariant variant, QSizeF tile, QSizeF picture, double sentenceWidth)
{
    if (variant == TileVariant::wide)
        return std::nullopt;
    const QRectF placed = largestFilesPicture(largestFilesZone(variant, tile), picture);
    const double pad = variant == TileVariant::small ? 16 : 20;
    double reach = std::max(placed.left() - pad - 10, 80.0);
    // Applied after the floor of 80, so a short sentence can still bring the reach below 80.
    if (std::isfinite(sentenceWidth) && sentenceWidth > 0)
        reach = std::min(reach, sentenceWidth);
    return reach;
}

double peakBeamFrameHeight(double width, double height, double position)
{
    const double w = std::isfinite(width) ? std::max(width, 0.0) : 0;
    const double h = std::isfinite(height) ? std::max(height, 0.0) : 0;
    const double r = 1.1 * w;
    const double d = w * ((std::isfinite(position) ? position : 0.5) - 0.5);
    // At width 200, height 100 and position 0, r is 220 and d is -100, so the drop is about 24 and
    // the frame about 104 high. The inner max keeps the root real for positions far outside 0 to
    // 1.
    return 0.8 * h + (r - std::sqrt(std::max(r * r - d * d, 0.0)));
}

QList<TimelineDayFigure> timelineDays(const RangeActivity* month, qint64 today)
{
    constexpr qint64 span = 30;
    QList<TimelineDayFigure> days(span);
    if (!month)
        return days;
    // Summed per day first, because one day may have several bulk events.
    QMap<qint64, qint64> bulk;
    for (const BulkEvent& event : month->bulkEvents)
        bulk[event.day] += event.bytes;
    for (const ActivityDay& day : month->days) {
        const qint64 back = today - day.day;
        if (back < 0 || back >= span)
            continue;
        // Today (back 0) lands in slot 29 and the day 29 days ago in slot 0.
        TimelineDayFigure& slot = days[span - 1 - back];
        slot.files += day.count;
        slot.bytes += std::max<qint64>(day.bytes - bulk.value(day.day), 0);
    }
    return days;
}

} // namespace qm::ArtPlacement
