#pragma once

// The "Projects" card's figures: the projects shown for a sort order and a kind filter (a filter on a
// kind the snapshot no longer holds is ignored, not forgotten), the kinds present, the share of the
// projects' bytes that is rebuildable output, the short age texts of the pane chart, how many rows
// fit an area and how tall they are, and the pane panel's height by variant. Pure functions of a
// snapshot and sizes; any thread. Nothing fails: no projects give empty lists and a share of 0.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

enum class ProjectSort { size, lastActive };

struct ProjectRowsFit {
    int count = 1;
    double height = 62;
    bool operator==(const ProjectRowsFit&) const = default;
};

namespace ProjectsCard {
// The kinds present, in the fixed order video, audio, photo, design, code.
QStringList kinds(const DashboardSnapshot& snapshot);
QList<DetectedProject> projects(const DashboardSnapshot& snapshot, ProjectSort sort, const std::optional<QString>& filter);
// Whether `filter` applies (its kind is present); an ignored filter shows no chip as active.
bool filterApplies(const DashboardSnapshot& snapshot, const std::optional<QString>& filter);
double rebuildableShare(const DashboardSnapshot& snapshot);
// "–" without a day count, "today", "5d", "2w", "2mo", "1y".
QString ageText(std::optional<double> days);
// Rows for an area h high: n = trunc((h + 8) / 58) within 1 ... count, height (h − 8 (n − 1)) / n
// within 50 ... 62.
ProjectRowsFit fitRows(double height, int projectCount);
// The pane panel's height: large 150, tall 140, small and medium 120 from an area 210 high, else 0.
double panelHeight(const QString& variant, double areaHeight);
// The zone of the card picture for a tile `width` wide: top 16 (small) or 20, x and width by the
// variant's fractions, the width less the top, a fixed height by variant.
QRectF artZone(TileVariant variant, double width);
// The picture of `pictureSize` in `zone`: as tall as the zone unless that makes it wider, on the
// zone's top right corner, moved right by 0.034 and up by 0.04 of its width; none without a picture.
std::optional<QRectF> artRect(const QRectF& zone, QSizeF pictureSize);
// The branches' box around the picture `r`, measured on its width.
QRectF artTreeBox(const QRectF& r);
// The corner glow's strength: 0.35 when empty, else the rebuildable share raised to 0.45.
double artGlow(bool empty, double rebuildableShare);
} // namespace ProjectsCard

} // namespace qm
