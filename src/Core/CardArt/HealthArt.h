#pragma once

// The art of the "Worth a look" plates: which miniature and glyph each health reading shows and how
// strongly it is lit, from the plate's stat against its neighbours and the snapshot's totals, and
// the picture each glyph is painted with when one is installed. Pure functions; any thread; nothing
// fails (missing stats give the quiet 0.35 strength, zero totals count as 1).

#include "Core/Dashboard/HealthFigures.h"

#include <QList>
#include <QString>

namespace qm {

struct DashboardSnapshot;

// The nine glass glyphs, in drawing-table order.
enum class GlassGlyph { heavyFile, clock, tray, emptyFolder, blankFile, screen, box, bin, project };

struct HealthPlateArt {
    enum class Mini { dimMoon, ring, folder, disc, cone, comet, cube, trash };
    Mini mini = Mini::ring;
    // The figure of the miniature: share (dimMoon, trash), sinking (disc), reach (cone), size (cube).
    double payload = 0;
    double strength = 0.35;
    bool operator==(const HealthPlateArt&) const = default;
};

namespace HealthArt {
// One art per plate, in the plates' order. `userBytes` and `indexedBytes` count as at least 1;
// `reclaimableBytes` below 1 leaves the Trash share at 0.
QList<HealthPlateArt> arts(const QList<HealthPlate>& plates, qint64 userBytes, qint64 indexedBytes,
                           qint64 reclaimableBytes);
QList<HealthPlateArt> arts(const QList<HealthPlate>& plates, const DashboardSnapshot& snapshot);
GlassGlyph glyph(HealthPlateArt::Mini mini);
// The installed picture of a glyph ("worth-clock-art", ...); empty for the project glyph.
QString pictureName(GlassGlyph glyph);
QString glyphName(GlassGlyph glyph);           // "heavyFile", ... (the QML side's names)
std::optional<GlassGlyph> glyphNamed(const QString& name);
} // namespace HealthArt

} // namespace qm
