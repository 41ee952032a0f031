/*
 * Chooses for each health plate a small drawing, its proportions and its strength, and maps
 * drawings to glyphs and names. arts() walks the plates twice, first to find the largest byte
 * count and then to measure each plate against it, so one plate's look can change when another's
 * size does. From there glyph() leads from the drawing to a glyph, and pictureName() and
 * glyphName() lead from the glyph to its strings. Results come back in the order of the plates,
 * and nothing is stored between calls.
 */
#include "HealthArt.h"

#include "Core/Dashboard/DashboardSnapshot.h"

#include <algorithm>
#include <array>

namespace qm::HealthArt {

namespace {

double healthArtLimit(double v, double low, double high)
{
    // NaN is the one value unequal to itself; std::clamp would hand it back unchanged.
    if (!(v == v))
        return low;
    return std::clamp(v, low, high);
}

// The order must match the enumerators of GlassGlyph, because glyphName() and glyphNamed() convert
// between position and value.
constexpr std::array<const char*, 9> kHealthArtGlyphNames = {
    "heavyFile", "clock", "tray", "emptyFolder", "blankFile", "screen", "box", "bin", "project"};

} // namespace

QList<HealthPlateArt> arts(const QList<HealthPlate>& plates, qint64 userBytes, qint64 indexedBytes,
                           qint64 reclaimableBytes)
{
    qint64 largest = 0;
    bool any = false;
    for (const HealthPlate& plate : plates) {
        // These two readings are judged by count further down, so their bytes must not affect the
        // scale of the others.
        if (!plate.stat || plate.reading == HealthReading::zeroByte || plate.reading == HealthReading::emptyFolders)
            continue;
        largest = any ? std::max(largest, plate.stat->bytes) : plate.stat->bytes;
        any = true;
    }
    // The floor of 1 prevents a division by zero when the compared plates hold no bytes.
    const double divisor = any ? double(std::max<qint64>(1, largest)) : 1.0;
    const double user = double(std::max<qint64>(1, userBytes));
    const double indexed = double(std::max<qint64>(1, indexedBytes));

    QList<HealthPlateArt> out;
    out.reserve(plates.size());
    for (const HealthPlate& plate : plates) {
        const double bytes = plate.stat ? double(plate.stat->bytes) : 0.0;
        const double count = plate.stat ? double(plate.stat->count) : 0.0;
        const bool empty = !plate.stat || plate.stat->count == 0;
        const double r = bytes / divisor;
        // Plates of 80 GB and 8 GB give r = 1 and 0.1; the second is lifted to 0.15 so that it
        // stays visible.
        const double w = healthArtLimit(r, 0.15, 1);
        HealthPlateArt art;
        double lit = w;
        switch (plate.reading) {
        case HealthReading::untouched2y:
            art = {HealthPlateArt::Mini::dimMoon, bytes / user, 0};
            break;
        case HealthReading::zeroByte:
            art = {HealthPlateArt::Mini::ring, 0, 0};
            // Scaled by number of files: 100 give 0.5, 200 or more give full strength, and 60 or
            // fewer stay at 0.3.
            lit = healthArtLimit(count / 200, 0.3, 1);
            break;
        case HealthReading::emptyFolders:
            art = {HealthPlateArt::Mini::folder, 0, 0};
            // The same idea on a longer scale: 250 folders give 0.5, and full strength takes 500.
            lit = healthArtLimit(count / 500, 0.3, 1);
            break;
        case HealthReading::hugeFiles: {
            const double q = bytes / indexed;
            // The disc is full once huge files make up half of the indexed bytes; a share of 0.2
            // gives 0.4, and a negative one gives 0.
            art = {HealthPlateArt::Mini::disc, q >= 0.5 ? 1.0 : (q >= 0 ? 2 * q : 0.0), 0};
            break;
        }
        case HealthReading::screenRecordings:
            art = {HealthPlateArt::Mini::cone, 0.5 + 0.5 * r, 0};
            break;
        case HealthReading::oldDownloads:
            art = {HealthPlateArt::Mini::comet, 0, 0};
            break;
        case HealthReading::installers:
            // Runs from 22 up to 36 for the largest plate; one half that size gets 29.
            art = {HealthPlateArt::Mini::cube, 22 + 14 * r, 0};
            break;
        case HealthReading::trash:
            // The trash's share of all reclaimable bytes, so 3 GB of 12 GB gives 0.25. A total
            // below 1 gives 0 instead of being divided by.
            art = {HealthPlateArt::Mini::trash,
                   plate.stat && reclaimableBytes >= 1 ? healthArtLimit(bytes / double(reclaimableBytes), 0, 1) : 0.0, 0};
            break;
        }
        // Set after the switch because the cases replace art as a whole. A plate with no stat or a
        // count of 0 gets a fixed 0.35 whatever its reading.
        art.strength = empty ? 0.35 : lit;
        out.append(art);
    }
    return out;
}

QList<HealthPlateArt> arts(const QList<HealthPlate>& plates, const DashboardSnapshot& snapshot)
{
    return arts(plates, snapshot.userContent.bytes, snapshot.indexed.bytes, snapshot.reclaimable.total.bytes);
}

GlassGlyph glyph(HealthPlateArt::Mini mini)
{
    switch (mini) {
    case HealthPlateArt::Mini::dimMoon: return GlassGlyph::clock;
    case HealthPlateArt::Mini::ring: return GlassGlyph::blankFile;
    case HealthPlateArt::Mini::folder: return GlassGlyph::emptyFolder;
    case HealthPlateArt::Mini::disc: return GlassGlyph::heavyFile;
    case HealthPlateArt::Mini::cone: return GlassGlyph::screen;
    case HealthPlateArt::Mini::comet: return GlassGlyph::tray;
    case HealthPlateArt::Mini::cube: return GlassGlyph::box;
    case HealthPlateArt::Mini::trash: return GlassGlyph::bin;
    }
    // Reached only by a value outside the listed enumerators.
    return GlassGlyph::blankFile;
}

QString pictureName(GlassGlyph glyph)
{
    switch (glyph) {
    case GlassGlyph::clock: return QStringLiteral("worth-clock-art");
    case GlassGlyph::blankFile: return QStringLiteral("worth-blank-file-art");
    case GlassGlyph::emptyFolder: return QStringLiteral("worth-folder-art");
    case GlassGlyph::heavyFile: return QStringLiteral("worth-heavy-file-art");
    case GlassGlyph::screen: return QStringLiteral("worth-screen-art");
    case GlassGlyph::tray: return QStringLiteral("worth-tray-art");
    case GlassGlyph::box: return QStringLiteral("worth-box-art");
    case GlassGlyph::bin: return QStringLiteral("worth-bin-art");
    // There is no picture for this glyph; CardPicture::load() answers an empty name with a null
    // image.
    case GlassGlyph::project: return {};
    }
    return {};
}

QString glyphName(GlassGlyph glyph)
{
    // The index is not checked, so the value must be one of the nine that have a name.
    return QString::fromLatin1(kHealthArtGlyphNames[std::size_t(glyph)]);
}

std::optional<GlassGlyph> glyphNamed(const QString& name)
{
    for (std::size_t i = 0; i < kHealthArtGlyphNames.size(); ++i)
        if (name == QLatin1String(kHealthArtGlyphNames[i]))
            return GlassGlyph(i);
    return std::nullopt;
}

} // namespace qm::HealthArt
