/*
 * Derives lists, short texts and picture geometry from a snapshot and plain sizes, with no state
 * of its own. The kinds found in the snapshot decide whether a filter counts, and that decision
 * picks between the whole ordered list and a filtered copy. The picture geometry runs as a chain:
 * artZone() gives the space, artRect() places the picture in it, and artTreeBox() measures the
 * branches on the result.
 */
#include "Core/FileLists/ProjectsCard.h"

#include "Core/Dashboard/ProjectFigures.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace qm::ProjectsCard {

namespace {

const auto& kProjectsCardKinds = ProjectKinds::all;

QString projectsCardText(const char* text) { return QCoreApplication::translate("ProjectsCard", text); }

} // namespace

QStringList kinds(const DashboardSnapshot& snapshot)
{
    QStringList out;
    for (const char* kind : kProjectsCardKinds) {
        const QString k = QString::fromLatin1(kind);
        // The table sets the order and each kind is tested once, so a kind with many projects is
        // listed a single time.
        if (std::any_of(snapshot.projects.begin(), snapshot.projects.end(), [&](const DetectedProject& p) { return p.kind == k; }))
            out.append(k);
    }
    return out;
}

bool filterApplies(const DashboardSnapshot& snapshot, const std::optional<QString>& filter)
{
    return filter && kinds(snapshot).contains(*filter);
}

QList<DetectedProject> projects(const DashboardSnapshot& snapshot, ProjectSort sort, const std::optional<QString>& filter)
{
    const QList<DetectedProject>& ordered = sort == ProjectSort::lastActive ? snapshot.projectsByActivity : snapshot.projects;
    // Past this check the filter is known to hold a value, which the loop below reads without
    // asking again.
    if (!filterApplies(snapshot, filter))
        return ordered;
    QList<DetectedProject> out;
    for (const DetectedProject& p : ordered)
        if (p.kind == *filter)
            out.append(p);
    return out;
}

double rebuildableShare(const DashboardSnapshot& snapshot)
{
    qint64 total = 0, rebuildable = 0;
    for (const DetectedProject& p : snapshot.projects) {
        // The builtin stores the wrapped sum on overflow, so the sum is replaced by the largest
        // value here.
        if (__builtin_add_overflow(total, p.bytes, &total))
            total = std::numeric_limits<qint64>::max();
        if (__builtin_add_overflow(rebuildable, p.rebuildable.bytes, &rebuildable))
            rebuildable = std::numeric_limits<qint64>::max();
    }
    if (total <= 0)
        return 0;
    const double share = double(rebuildable) / double(total);
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
}

QString ageText(std::optional<double> days)
{
    if (!days || !std::isfinite(*days))
        return QStringLiteral("–");
    const double rounded = std::round(*days);
    // Casting a double beyond the qint64 range is undefined, so huge ages take the maximum;
    // negative ones become 0 and read as today.
    const qint64 d = rounded >= 9e18 ? std::numeric_limits<qint64>::max() : qint64(std::max(rounded, 0.0));
    if (d < 1)
        return projectsCardText("today");
    // The steps divide whole days and drop the rest: 13 is 13d, 14 is 2w, 69 is 9w, 70 is 2mo, 364
    // is 12mo and 365 is 1y.
    if (d <= 13)
        return projectsCardText("%1d").arg(d);
    if (d <= 69)
        return projectsCardText("%1w").arg(d / 7);
    if (d <= 364)
        return projectsCardText("%1mo").arg(d / 30);
    return projectsCardText("%1y").arg(d / 365);
}

ProjectRowsFit fitRows(double height, int projectCount)
{
    const int count = std::max(projectCount, 1);
    const double raw = std::isfinite(height) ? (height + 8) / 58 : 1;
    // raw is bounded before the cast because an int cannot hold every double. With enough projects
    // a height of 300 gives 308 / 58, so 5 rows of (300 - 32) / 5 = 53.6. A height that is not
    // finite ends as one row of 62.
    const int n = std::clamp(int(std::clamp(raw, -1e6, 1e6)), 1, count);
    const double h = (height - 8.0 * (n - 1)) / n;
    return {n, std::isfinite(h) ? std::clamp(h, 50.0, 62.0) : 62.0};
}

double panelHeight(const QString& variant, double areaHeight)
{
    if (variant == QLatin1String("large"))
        return 150;
    if (variant == QLatin1String("tall"))
        return 140;
    if (variant == QLatin1String("small") || variant == QLatin1String("medium"))
        return areaHeight >= 210 ? 120 : 0;
    return 0;
}

QRectF artZone(TileVariant variant, double width)
{
    const double w = std::isfinite(width) ? width : 0.0;
    struct Zone {
        double x, width, height;
    };
    const Zone z = variant == TileVariant::small    ? Zone{0.44, 0.56, 130}
                   : variant == TileVariant::medium ? Zone{0.48, 0.52, 150}
                   : variant == TileVariant::wide   ? Zone{0.40, 0.60, 210}
                   : variant == TileVariant::tall   ? Zone{0.44, 0.56, 190}
                                                    : Zone{0.44, 0.56, 210};
    const double top = variant == TileVariant::small ? 16 : 20;
    // The two fractions add up to 1 in each variant, so the zone ends `top` short of the tile's
    // right edge: a small tile 400 wide gives x 176, width 208 and a right edge of 384.
    return QRectF(w * z.x, top, w * z.width - top, z.height);
}

std::optional<QRectF> artRect(const QRectF& zone, QSizeF pictureSize)
{
    if (!(pictureSize.width() > 0) || !(pictureSize.height() > 0) || !std::isfinite(pictureSize.height()))
        return std::nullopt;
    const double aspect = pictureSize.height() / pictureSize.width();
    // In a zone 208 wide and 130 high, a picture of 400 × 200 has aspect 0.5; full height would
    // need a width of 260, so it becomes 208 × 104.
    const double side = std::min(zone.height() / aspect, zone.width());
    QRectF r(zone.right() - side, zone.top(), side, aspect * side);
    r.translate(0.034 * side, -0.04 * side);
    return r;
}

QRectF artTreeBox(const QRectF& r)
{
    return QRectF(r.left() + 0.038 * r.width(), r.top() + 0.034 * r.width(), 0.928 * r.width(), 0.69 * r.width());
}

double artGlow(bool empty, double rebuildableShare)
{
    if (empty)
        return 0.35;
    // A share that is not finite counts as 0 and so gets the minimum of 0.45.
    return std::max(std::isfinite(rebuildableShare) ? rebuildableShare : 0.0, 0.45);
}

} // namespace qm::ProjectsCard
