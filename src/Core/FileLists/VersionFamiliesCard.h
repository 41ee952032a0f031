#pragma once

// The "Version families" card's fitting and texts, without a window: how many family rows the main
// area holds and how tall they are, the orb diameter, when a row shows its saving (wider than 430),
// stacks its newest-file line (narrower than 340) and the saving row turns compact (narrower than
// 380); the wide tile's two columns; the biggest family and the saving's share; the rows' texts.
//
// Pure functions; any thread. Nothing fails: no families is the empty state.

#include "Core/Dashboard/HealthFigures.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

namespace VersionFamiliesCard {

inline constexpr int shownLimit = 8;
inline constexpr double wideColumn = 360;
inline constexpr double wideSpacing = 20;

struct Fit {
    int rows = 1;
    double rowHeight = 64;
    double diameter = 16;
    double rowsWidth = 0;     // the width the rows are laid out in
    bool detailed = false;    // the saving text in each row
    bool stacked = false;     // the newest-file line under the chain
    bool savingRow = false;   // "Keep newest" under the rows
    bool savingCompact = false;
    bool operator==(const Fit&) const = default;
};

// `shown`: the families that may become rows (at most eight); `couldFree` of all families.
Fit fit(TileVariant variant, double width, double height, int shown, qint64 couldFree);
// The chain's width: d + 1.45 d (n − 1) for n orbs, at most six; d without any.
double chainWidth(double diameter, int entries);
// The family with the most bytes, the first of equals; none without families.
std::optional<int> biggest(const QList<VersionFamily>& families);
// couldFree over the families' total, at most 1; 0 when the total is below 1 byte.
double share(const QList<VersionFamily>& families, qint64 couldFree);

QString title();
QString subtitle();
QString caption();
QString emptyLine();
QString presenceNote(int minimum);
QString versions(int count);                                  // "9 versions"
QString saving(qint64 couldFree, const std::function<QString(qint64)>& format);   // "−1.2 GB if only the newest is kept"
QString newest(const VersionFamily& family);                  // "newest: essay v3.pages"
QString keepNewest(qint64 couldFree, const std::function<QString(qint64)>& format);  // the wide saving row
// The names of the newest `count` versions, oldest first (the chain's orbs).
QStringList chainNames(const VersionFamily& family, int count);

} // namespace VersionFamiliesCard

} // namespace qm
