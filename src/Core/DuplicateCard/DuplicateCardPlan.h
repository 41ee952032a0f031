#pragma once

// The dashboard's duplicates card as pure decisions: its phase from the duplicate finder's state, the
// eyebrow text, when the out-of-date badge shows, the zone of its picture, the running face's bar and
// stage words, the floor it names, the found face's plan for a tile, the picture's rectangle and the
// box of the vector fan, and the lifted copy's size and scale. Pure, any thread; nothing fails.

#include "Core/DashboardGrid/TileVariant.h"
#include "Core/Duplicates/DuplicateTypes.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qm {

enum class DuplicateCardPhase { idle, running, clean, found, remembered };

QString rawValue(DuplicateCardPhase phase);
std::optional<DuplicateCardPhase> duplicateCardPhaseFromRaw(const QString& raw);

namespace DuplicateCardPlan {

// What the phase depends on, read from the scanner, the review and the stamp store.
struct PhaseInputs {
    bool running = false;
    bool finished = false;          // the scanner holds a finish time
    bool hasStamp = false;          // a summary of an earlier scan is stored
    bool reviewEmpty = true;        // the review has no rows
    bool scannerGroupsEmpty = true; // the finished scan found no groups
    bool reviewTookScan = false;    // the review was rebuilt from the finished scan
};
DuplicateCardPhase phase(const PhaseInputs& in);

// Upper-cased after translation.
QString eyebrow(DuplicateCardPhase phase);
bool showsStaleBadge(DuplicateCardPhase phase, bool outOfDate);

// The picture's zone for a variant in a backdrop `width` wide.
QRectF zone(TileVariant variant, double width);

QString stageWord(DuplicateProgress::Stage stage);
QString stageMessage(DuplicateProgress::Stage stage);
// done / total within the stage: 0 below a total of 1, at most 1.
double stageFraction(const DuplicateProgress& progress);
// The bar over the three stages: (fraction + stage) / 3 in steps of 0.005.
double barFraction(const DuplicateProgress& progress);

// The floor the card names: the larger of the scanner's floor and the index's candidate floor, an index
// floor of 4 MiB counting as 4 MB (the unit the setting speaks).
qint64 floorBytes(qint64 scannerFloor, qint64 indexFloor);

struct Found {
    int rowCount = 0;
    bool showsFreed = false;
    double figureHeight = 0;
    bool operator==(const Found&) const = default;
};
// The content room of a tile (its size less 40 each way), or 300 x 360 without a tile size.
QSizeF room(QSizeF tileSize);
Found found(TileVariant variant, QSizeF room);

// The picture's rectangle in a zone: beside the bitmap of `art` size, else the 400:330 fan board.
QRectF pictureRect(const QRectF& zone, std::optional<QSizeF> art);
// Where the figure texts stop: 12 points before the picture (content coordinates), at least 90.
double textLimit(TileVariant variant, double tileWidth, std::optional<QSizeF> art);
// The vector fan's box for a zone on a canvas.
QRectF fanBox(const QRectF& zone, QSizeF canvas);

// The lifted copy of the card: the tile's size (560 x 400 without one), at least 280 x 240.
QSizeF liftCardSize(QSizeF target);
// Grows to the overlay's width less 96, between 1 and 1.18.
double liftScale(double overlayWidth, double cardWidth);

} // namespace DuplicateCardPlan

} // namespace qm
