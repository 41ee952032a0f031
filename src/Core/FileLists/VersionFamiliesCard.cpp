/*
 * Computes the measures and texts of the version families card from plain values. `fit` works in
 * steps that depend on each other: the tile variant decides the saving row, that row decides the
 * room, the room decides the number of rows, and both decide the row height. The figures for the
 * biggest family and the share read the families without changing them. Byte amounts become text
 * through the caller's `format`, inserted into translated sentences.
 */
#include "Core/FileLists/VersionFamiliesCard.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Translations are found by this context and the English text together, so changing either one
// loses the existing translation.
QString versionFamiliesCardText(const char* text)
{
    return QCoreApplication::translate("VersionFamiliesCard", text);
}

} // namespace

VersionFamiliesCard::Fit VersionFamiliesCard::fit(TileVariant variant, double width, double height, int shown,
                                                  qint64 couldFree)
{
    Fit f;
    const bool wide = variant == TileVariant::wide;
    f.rowsWidth = wide ? width - wideColumn - wideSpacing : width;
    f.diameter = wide ? 18 : variant == TileVariant::large ? 26 : variant == TileVariant::tall ? 22 : 16;
    f.savingRow = !wide && couldFree >= 1;
    f.savingCompact = wide || width < 380;
    const double room = f.savingRow ? height - 56 : height;
    // Without families `rows` keeps its default of 1, so the division below has no zero divisor.
    if (shown > 0) {
        // 70 is the lowest row of 64 and a gap of 6; the added 6 stands for the gap the last row
        // lacks. A height of 300 with the saving row leaves 244, so 250 / 70 gives 3 rows of 77.3
        // each. The cap of 1e6 below keeps the conversion to `int` in range.
        const double pitch = std::floor((room + 6) / 70);
        // A room too short (or not a number) still holds one row.
        f.rows = std::min(pitch >= 1 ? int(std::min(pitch, 1e6)) : 1, std::min(shown, shownLimit));
    }
    f.rowHeight = std::clamp((room - 6 * (f.rows - 1)) / f.rows, 64.0, 96.0);
    // Clamping does not bound a value that is not a number, so the lowest height is set here.
    if (!std::isfinite(f.rowHeight))
        f.rowHeight = 64;
    f.detailed = f.rowsWidth > 430;
    f.stacked = f.rowsWidth < 340;
    return f;
}

double VersionFamiliesCard::chainWidth(double diameter, int entries)
{
    const int n = std::min(entries, 6);
    // Orbs start 1.45 diameters apart: three of 18 take 18 + 26.1 × 2 = 70.2.
    return n <= 0 ? diameter : diameter + 1.45 * diameter * (n - 1);
}

std::optional<int> VersionFamiliesCard::biggest(const QList<VersionFamily>& families)
{
    std::optional<int> best;
    for (int i = 0; i < families.size(); ++i)
        if (!best || families[i].bytes > families[*best].bytes)
            best = i;
    return best;
}

double VersionFamiliesCard::share(const QList<VersionFamily>& families, qint64 couldFree)
{
    qint64 total = 0;
    // The sum stops at the largest value instead of overflowing. The check expects family sizes
    // that are not negative.
    for (const VersionFamily& family : families)
        total = total > std::numeric_limits<qint64>::max() - family.bytes ? std::numeric_limits<qint64>::max()
                                                                          : total + family.bytes;
    if (total < 1)
        return 0;
    return std::min(1.0, double(couldFree) / double(total));
}

QString VersionFamiliesCard::title() { return versionFamiliesCardText("Version families"); }
QString VersionFamiliesCard::subtitle() { return versionFamiliesCardText("Guessed from filenames"); }
QString VersionFamiliesCard::caption() { return versionFamiliesCardText("look like versions of the same thing"); }

QString VersionFamiliesCard::emptyLine()
{
    return versionFamiliesCardText("Nothing here yet \u2014 no files look like versions of each other.");
}

QString VersionFamiliesCard::presenceNote(int minimum)
{
    return versionFamiliesCardText("Shown once at least %1 version families are found.").arg(minimum);
}

QString VersionFamiliesCard::versions(int count)
{
    return versionFamiliesCardText("%1 versions").arg(count);
}

// The minus sign is part of the text, so `couldFree` is passed as a positive amount.
QString VersionFamiliesCard::saving(qint64 couldFree, const std::function<QString(qint64)>& format)
{
    return versionFamiliesCardText("\u2212%1 if only the newest is kept").arg(format(couldFree));
}

QString VersionFamiliesCard::newest(const VersionFamily& family)
{
    return versionFamiliesCardText("newest: %1").arg(QFileInfo(family.newest.path).fileName());
}

QString VersionFamiliesCard::keepNewest(qint64 couldFree, const std::function<QString(qint64)>& format)
{
    return versionFamiliesCardText("Keep newest, %1 could be freed").arg(format(couldFree));
}

QStringList VersionFamiliesCard::chainNames(const VersionFamily& family, int count)
{
    QStringList out;
    // Takes the tail of the entries, which must run from oldest to newest: 5 entries and a count
    // of 3 start at index 2. With fewer entries than `count` it starts at 0.
    for (qsizetype i = std::max<qsizetype>(0, family.entries.size() - count); i < family.entries.size(); ++i)
        out.append(QFileInfo(family.entries[i].path).fileName());
    return out;
}

} // namespace qm
