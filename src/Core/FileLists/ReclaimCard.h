#pragma once

// What the "You can free up" card shows, worked out from the snapshot's reclaim rows without a
// view: the row texts (value, detail line, pill, lit, dimmed, pressable), the three selectors (the
// largest category, the largest row with items, the rows a medium tile offers), how many rows fit
// a height, and the figures of the glow behind the card. Pure and any thread.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <functional>
#include <optional>

namespace qm {

namespace ReclaimCard {

using Format = std::function<QString(qint64)>;

QString label(ReclaimCategory category);    // "Duplicates", "Rebuildable build files", ...
QString symbol(ReclaimCategory category);   // "doc.on.doc", "hammer", ...

// One row as the card draws it.
struct RowFace {
    QString title;
    QString value;                    // empty: the pill stands there
    std::optional<QString> detail;
    QString pill;                     // "Scan", "Allow" or empty
    bool lit = false;
    bool pressable = false;           // a filled row opens its list (or the duplicates review)
    double opacity = 1;
    bool showsConfidence = false;
    QString help;                     // the row's tooltip
    bool operator==(const RowFace&) const = default;
};

// `compact`: the medium tile (no detail for filled rows, no provenance); `narrow`: the tall tile.
RowFace face(const ReclaimRow& row, bool lit, bool compact, bool narrow, const Format& format);
// The notes, scan date and out-of-date flag joined by " · "; none when there is nothing.
std::optional<QString> subline(const ReclaimRow& row);
std::optional<QString> noteText(const ReclaimNote& note);

std::optional<ReclaimCategory> largest(const ReclaimableSnapshot& snapshot);
std::optional<ReclaimRow> largestWithItems(const ReclaimableSnapshot& snapshot);
QList<ReclaimRow> mediumRows(const ReclaimableSnapshot& snapshot);

struct RowSettings {
    QList<ReclaimRow> offered;
    int cap = 0;
    double minHeight = 0;
    double maxHeight = 0;
    bool compact = false;
    bool narrow = false;
};
// The rows each variant offers and how (the small tile shows none: cap 0).
RowSettings rowSettings(const ReclaimableSnapshot& snapshot, TileVariant variant);

struct Fit {
    int shown = 0;
    double rowHeight = 0;
    bool operator==(const Fit&) const = default;
};
// Rows 6 pt apart in a height `h`: as many as fit at `minHeight`, at most `cap` and the offered
// count (at least one), each between `minHeight` and `maxHeight` tall.
Fit fit(double h, double minHeight, double maxHeight, int cap, int offered);

// The headline: the byte text of the total, an en dash without rows, or empty for the empty state.
QString figure(const ReclaimableSnapshot& snapshot, const Format& format);
bool isEmptyState(const ReclaimableSnapshot& snapshot);
QString emptyLine(const ReclaimableSnapshot& snapshot);

// The glow behind the card: 0.18 + 0.37 m, m = min(4 total / used, 1), computed in floating point so
// that no product overflows; 0.18 when either is below 1 byte.
double glowHeight(qint64 totalBytes, const VolumeInfo& onDisk);
double rimStrength(const ReclaimableSnapshot& snapshot);

// A floating-point value as a whole number, saturating at the ends of the range; NaN gives 0.
qint64 saturatingWhole(double value);

} // namespace ReclaimCard

} // namespace qm
