/*
 * Decides what a duplicates card shows and where, from scan state and tile sizes, without keeping
 * any state. phase picks the face, and the eyebrow and the stale badge follow from it. For the
 * geometry, zone gives the picture's area, pictureRect and fanBox place a picture in it, and
 * textLimit runs zone and pictureRect together so the texts stop short of the picture. room gives
 * the content size that found divides into a figure, rows and an optional extra.
 */
#include "Core/DuplicateCard/DuplicateCardPlan.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

QString duplicateCardPlanText(const char* text)
{
    // The context string is part of the lookup key: translations are found only under
    // "DuplicatesCard", and a text without one comes back as written.
    return QCoreApplication::translate("DuplicatesCard", text);
}

} // namespace

QString rawValue(DuplicateCardPhase phase)
{
    switch (phase) {
    case DuplicateCardPhase::idle: return QStringLiteral("idle");
    case DuplicateCardPhase::running: return QStringLiteral("running");
    case DuplicateCardPhase::clean: return QStringLiteral("clean");
    case DuplicateCardPhase::found: return QStringLiteral("found");
    case DuplicateCardPhase::remembered: return QStringLiteral("remembered");
    }
    return {};
}

std::optional<DuplicateCardPhase> duplicateCardPhaseFromRaw(const QString& raw)
{
    // Comparing through rawValue keeps both directions in step, but a new phase must also be added
    // to this list or its text reads back as none.
    for (auto p : {DuplicateCardPhase::idle, DuplicateCardPhase::running, DuplicateCardPhase::clean,
                   DuplicateCardPhase::found, DuplicateCardPhase::remembered})
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

namespace DuplicateCardPlan {

DuplicateCardPhase phase(const PhaseInputs& in)
{
    // The order of the tests matters: a running scan wins over a finish time or a stored summary
    // left from an earlier one.
    if (in.running)
        return DuplicateCardPhase::running;
    if (!in.finished)
        return in.hasStamp ? DuplicateCardPhase::remembered : DuplicateCardPhase::idle;
    // A finished scan the review has not taken in yet must not flash the clean face.
    if (in.reviewEmpty && !in.scannerGroupsEmpty && !in.reviewTookScan)
        return DuplicateCardPhase::running;
    return in.reviewEmpty ? DuplicateCardPhase::clean : DuplicateCardPhase::found;
}

QString eyebrow(DuplicateCardPhase phase)
{
    switch (phase) {
    case DuplicateCardPhase::idle: return duplicateCardPlanText("No duplicate scan yet").toUpper();
    case DuplicateCardPhase::running: return duplicateCardPlanText("Scanning for duplicates").toUpper();
    case DuplicateCardPhase::clean: return duplicateCardPlanText("No duplicates found").toUpper();
    case DuplicateCardPhase::found: return duplicateCardPlanText("Duplicates found").toUpper();
    case DuplicateCardPhase::remembered: return duplicateCardPlanText("Last duplicate scan").toUpper();
    }
    return {};
}

bool showsStaleBadge(DuplicateCardPhase phase, bool outOfDate)
{
    // Idle has no result that could be out of date, and a running scan is already replacing the
    // old one.
    return outOfDate && phase != DuplicateCardPhase::idle && phase != DuplicateCardPhase::running;
}

QRectF zone(TileVariant variant, double width)
{
    const double w = width;
    switch (variant) {
    // Here and in the next three cases the left share and the width add up to the tile less 16, so
    // the zone ends 16 points from the right edge.
    case TileVariant::small: return {0.46 * w, 16, 0.54 * w - 16, 162};
    case TileVariant::medium: return {0.5 * w, 16, 0.5 * w - 16, 158};
    case TileVariant::large: return {0.52 * w, 16, 0.48 * w - 16, 188};
    case TileVariant::tall: return {0.5 * w, 16, 0.5 * w - 16, 180};
    case TileVariant::wide: {
        // The wide tile's picture belongs to a left column of width s, capped at 400. At w = 1000,
        // s is 326.4 and the zone ends at s + 20 = 346.4, leaving the rest of the tile free.
        const double s = std::min((w - 40) * 0.34, 400.0);
        return {0.46 * s + 20, 16, 0.54 * s, 176};
    }
    }
    return {};
}

QString stageWord(DuplicateProgress::Stage stage)
{
    switch (stage) {
    case DuplicateProgress::Stage::sizing: return duplicateCardPlanText("Size");
    case DuplicateProgress::Stage::sampling: return duplicateCardPlanText("Sample");
    case DuplicateProgress::Stage::hashing: return duplicateCardPlanText("Compare");
    }
    return {};
}

QString stageMessage(DuplicateProgress::Stage stage)
{
    switch (stage) {
    case DuplicateProgress::Stage::sizing:
        return duplicateCardPlanText("Looking for duplicates — grouping files by size");
    case DuplicateProgress::Stage::sampling:
        return duplicateCardPlanText("Looking for duplicates — reading the start and end of each file");
    case DuplicateProgress::Stage::hashing:
        return duplicateCardPlanText("Looking for duplicates — comparing the remaining files byte for byte");
    }
    return {};
}

double stageFraction(const DuplicateProgress& progress)
{
    if (progress.total < 1)
        return 0;
    return std::clamp(double(progress.done) / double(progress.total), 0.0, 1.0);
}

double barFraction(const DuplicateProgress& progress)
{
    const double k = progress.stage == DuplicateProgress::Stage::sizing ? 0
                   : progress.stage == DuplicateProgress::Stage::sampling ? 1 : 2;
    // Each stage fills one third: sampling at half gives (0.5 + 1) / 3 = 0.5. Rounding to 1/200
    // means small steps of progress often leave the value unchanged.
    return std::round(std::min((stageFraction(progress) + k) / 3, 1.0) * 200) / 200;
}

qint64 floorBytes(qint64 scannerFloor, qint64 indexFloor)
{
    // Only this exact value is converted. With a scanner floor of 1,000,000 the result is then
    // 4,000,000, not 4,194,304.
    const qint64 index = indexFloor == 4'194'304 ? 4'000'000 : indexFloor;
    return std::max(scannerFloor, index);
}

QSizeF room(QSizeF tileSize)
{
    if (!(tileSize.width() > 0) && !(tileSize.height() > 0))
        return {300, 360};
    return {tileSize.width() - 40, tileSize.height() - 40};
}

Found found(TileVariant variant, QSizeF room)
{
    const double w = room.width(), h = room.height();
    const auto whole = [](double x) { return int(std::trunc(x)); };
    // `a` is the height left for rows, where n rows need 54 n - 6 points. The freed part takes 144
    // more, so it appears only from 198 on, where one row still fits beside it: a = 197 gives 3
    // rows without it, a = 198 gives 1 row with it, and a = 300 gives 3 rows with it.
    const auto tall = [&](double a, double figure) {
        if (a >= 198)
            return Found{std::min(whole((a - 138) / 54), 3), true, figure};
        return Found{std::clamp(whole((a + 6) / 54), 0, 3), false, figure};
    };
    switch (variant) {
    case TileVariant::small: return {0, false, std::max(h - 84, 60.0)};
    case TileVariant::medium: return {std::clamp(whole((h - 198) / 54), 0, 2), false, 112};
    case TileVariant::large: return tall(h - 242, 150);
    case TileVariant::tall: return tall(h - 292, 200);
    // This variant keeps at least one row however low the room is, and its freed part depends on
    // the width, not the height.
    case TileVariant::wide: return {std::clamp(whole((h - 28) / 54), 1, 4), w >= 900, 130};
    }
    return {};
}

QRectF pictureRect(const QRectF& z, std::optional<QSizeF> art)
{
    if (art && art->width() > 0) {
        const double side = std::min(z.width(), z.height());
        const QRectF square(z.right() - side, z.top(), side, side);
        const double w = 1.25 * side;
        const QRectF r(square.right() - w, square.top(), w, w * art->height() / art->width());
        // The picture is larger than its square and pushed past the zone on purpose: a side of 160
        // gives a width of 200, moved 18 right and 11 up. Callers must not expect it to stay
        // inside the zone.
        return r.translated(0.09 * w, -0.055 * w);
    }
    // Converting the zone's height to a width at 400:330 first makes the board fit both ways.
    const double side = std::min(z.height() * 400 / 330, z.width());
    return {z.right() - side, z.top(), side, side * 330 / 400};
}

double textLimit(TileVariant variant, double tileWidth, std::optional<QSizeF> art)
{
    // The picture is in tile coordinates and the texts start 20 points in, so that inset comes off
    // along with the gap of 12. A medium tile 400 wide without art has its picture at 200, so the
    // texts stop at 168.
    return std::max(pictureRect(zone(variant, tileWidth), art).left() - 20 - 12, 90.0);
}

QRectF fanBox(const QRectF& z, QSizeF canvas)
{
    const double side = std::min(z.height() * 400 / 330, z.width());
    const double top = std::max(z.top() - 10, 14.0);
    // The smallest of three limits wins: the height left below top, the canvas width less 14 on
    // each side, and 1.4 times the board's width. The factor 0.825 is 330 / 400, the fan's height
    // per width.
    const double b = std::min({(canvas.height() - top - 14) / 0.825, canvas.width() - 28, 1.4 * side});
    return {canvas.width() - 14 - b, top, b, 0.825 * b};
}

QSizeF liftCardSize(QSizeF target)
{
    // Each side falls back on its own before the minimum applies: a target of 200 x 0 becomes 280
    // x 400.
    return {std::max(target.width() > 0 ? target.width() : 560.0, 280.0),
            std::max(target.height() > 0 ? target.height() : 400.0, 240.0)};
}

double liftScale(double overlayWidth, double cardWidth)
{
    if (!(cardWidth > 0))
        return 1;
    // A 560 wide card in a 700 wide overlay grows by 604 / 560, about 1.08. A narrower overlay
    // does not shrink it, since the lower bound is 1.
    return std::min(std::max((overlayWidth - 96) / cardWidth, 1.0), 1.18);
}

} // namespace DuplicateCardPlan

} // namespace qm
