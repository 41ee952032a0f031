// The Projects card's lists, filter, share, ages and row fitting.
#include "Core/FileLists/ProjectsCard.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qm;

namespace {

// The path is made from the name, so projects with different names also differ in path. The
// rebuildable figure has a count of 1 even when its bytes are 0.
DetectedProject projectOf(const char* name, const char* kind, qint64 bytes, qint64 rebuildable = 0)
{
    DetectedProject p;
    p.name = QString::fromLatin1(name);
    p.path = "/home/me/" + p.name;
    p.kind = QString::fromLatin1(kind);
    p.bytes = bytes;
    p.rebuildable = {1, rebuildable};
    return p;
}

QStringList projectNames(const QList<DetectedProject>& projects)
{
    QStringList out;
    for (const DetectedProject& p : projects)
        out.append(p.name);
    return out;
}

} // namespace

TEST(ProjectsCard, SortFilterAndKinds)
{
    DashboardSnapshot snapshot;
    // Listed by size, while the activity list below is the exact reverse, so a sort that reads the
    // wrong list is noticed. The name that looks like markup must come through unchanged.
    snapshot.projects = {projectOf("<img src=x>", "code", 300, 100), projectOf("Film", "video", 200), projectOf("App", "code", 100, 50)};
    snapshot.projectsByActivity = {snapshot.projects[2], snapshot.projects[1], snapshot.projects[0]};
    // Each kind appears once, and not in project order: the first and largest project is code, yet
    // video leads.
    EXPECT_EQ(ProjectsCard::kinds(snapshot), (QStringList{"video", "code"}));
    EXPECT_EQ(projectNames(ProjectsCard::projects(snapshot, ProjectSort::size, std::nullopt)), (QStringList{"<img src=x>", "Film", "App"}));
    EXPECT_EQ(projectNames(ProjectsCard::projects(snapshot, ProjectSort::lastActive, QStringLiteral("code"))),
              (QStringList{"App", "<img src=x>"}));
    // A filter on a kind no longer present is ignored: every project shows, no chip is active.
    EXPECT_FALSE(ProjectsCard::filterApplies(snapshot, QStringLiteral("audio")));
    EXPECT_EQ(ProjectsCard::projects(snapshot, ProjectSort::size, QStringLiteral("audio")).size(), 3);
    // 100 + 50 rebuildable bytes out of 300 + 200 + 100 make 0.25. With no projects the share is 0
    // instead of a division by zero.
    EXPECT_DOUBLE_EQ(ProjectsCard::rebuildableShare(snapshot), 0.25);
    EXPECT_EQ(ProjectsCard::rebuildableShare(DashboardSnapshot{}), 0);
    // Rebuildable bytes far above the project's own 10 bytes must still give a share of at most 1.
    snapshot.projects = {projectOf("A", "code", 10, std::numeric_limits<qint64>::max())};
    EXPECT_EQ(ProjectsCard::rebuildableShare(snapshot), 1.0);
}

TEST(ProjectsCard, AgesRowsAndPanels)
{
    // Days are rounded first, so 0.5 is already a day. Larger units are cut off, not rounded: 69 /
    // 7 is 9w, 364 / 30 is 12mo. A huge age is held at the largest qint64 before the division by
    // 365, which gives the long year figure; a missing or NaN age shows a dash.
    const std::pair<std::optional<double>, const char*> ages[] = {
        {std::nullopt, "–"}, {0.4, "today"}, {0.5, "1d"}, {13, "13d"}, {14, "2w"}, {69, "9w"},
        {70, "2mo"}, {364, "12mo"}, {365, "1y"}, {std::nan(""), "–"}, {1e300, "25269512429739111y"}};
    for (const auto& [days, text] : ages)
        EXPECT_EQ(ProjectsCard::ageText(days), QString::fromUtf8(text)) << text;
    struct Fit {
        double height;
        int projects, rows;
        double rowHeight;
    };
    // Rows are 50 to 62 high with gaps of 8. For 300, five rows get (300 − 4 × 8) / 5 = 53.6,
    // while six would fall to 43.3. For 100, two would get 46, so one row is shown at the upper
    // limit. No projects or a NaN height still give one row.
    const Fit fits[] = {{300, 10, 5, 53.6}, {100, 10, 1, 62}, {300, 2, 2, 62}, {40, 0, 1, 50}, {std::nan(""), 3, 1, 62}};
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.height);
        const ProjectRowsFit fit = ProjectsCard::fitRows(f.height, f.projects);
        EXPECT_EQ(fit.count, f.rows);
        EXPECT_NEAR(fit.height, f.rowHeight, 1e-9);
    }
    // A small second argument does not by itself remove the panel: large and tall keep theirs at
    // 10, while medium has none at 209.
    EXPECT_EQ(ProjectsCard::panelHeight(QStringLiteral("medium"), 209), 0);
    EXPECT_EQ(ProjectsCard::panelHeight(QStringLiteral("small"), 210), 120);
    EXPECT_EQ(ProjectsCard::panelHeight(QStringLiteral("large"), 10), 150);
    EXPECT_EQ(ProjectsCard::panelHeight(QStringLiteral("tall"), 10), 140);
}

TEST(ProjectsCard, PictureZoneRectangleAndGlow)
{
    // The left edge is a share of the width that depends on the variant: 0.44 for large, small and
    // tall, 0.4 for wide, 0.48 for medium. The zone then runs to a right margin of 20, or 16 for
    // small; large at 600 gives 600 − 264 − 20 = 316.
    const struct { TileVariant variant; double width; QRectF zone; } zones[] = {
        {TileVariant::large, 600, {264, 20, 316, 210}},
        {TileVariant::wide, 900, {360, 20, 520, 210}},
        {TileVariant::small, 300, {132, 16, 152, 130}},
        {TileVariant::medium, 500, {240, 20, 240, 150}},
        {TileVariant::tall, 300, {132, 20, 148, 190}},
    };
    for (const auto& c : zones) {
        SCOPED_TRACE(rawValue(c.variant).toStdString());
        const QRectF zone = ProjectsCard::artZone(c.variant, c.width);
        EXPECT_NEAR(zone.x(), c.zone.x(), 1e-9);
        EXPECT_NEAR(zone.y(), c.zone.y(), 1e-9);
        EXPECT_NEAR(zone.width(), c.zone.width(), 1e-9);
        EXPECT_NEAR(zone.height(), c.zone.height(), 1e-9);
    }
    // A square picture in the large zone at 600: 210 square, moved by (+7.14, −8.4); the tree's box.
    const QRectF zone = ProjectsCard::artZone(TileVariant::large, 600);
    // The picture is set against the right edge of the zone, 580 − 210 = 370, and then moved by
    // 3.4 % of its width and −4 % of its height.
    const auto square = ProjectsCard::artRect(zone, {100, 100});
    ASSERT_TRUE(square);
    EXPECT_NEAR(square->x(), 377.14, 1e-9);
    EXPECT_NEAR(square->y(), 11.6, 1e-9);
    EXPECT_NEAR(square->width(), 210, 1e-9);
    // The box is measured from the placed picture, not the zone: for a side of 210 it starts 3.8 %
    // in and 3.4 % down, and is 92.8 % wide and 69 % high.
    const QRectF box = ProjectsCard::artTreeBox(*square);
    EXPECT_NEAR(box.x(), 385.12, 1e-9);
    EXPECT_NEAR(box.y(), 18.74, 1e-9);
    EXPECT_NEAR(box.width(), 194.88, 1e-9);
    EXPECT_NEAR(box.height(), 144.9, 1e-9);
    // Four times as wide as high: as wide as the zone.
    const auto flat = ProjectsCard::artRect(zone, {400, 100});
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->width(), 316, 1e-9);
    EXPECT_NEAR(flat->height(), 79, 1e-9);
    // A side that is zero or NaN has no usable proportion, so the result is empty and callers must
    // test it before use.
    EXPECT_FALSE(ProjectsCard::artRect(zone, {0, 100}));
    EXPECT_FALSE(ProjectsCard::artRect(zone, {100, std::numeric_limits<double>::quiet_NaN()}));

    // With the flag set, the glow is fixed whatever the share. Otherwise the share is used but
    // never below 0.45, which also stands in for NaN.
    EXPECT_EQ(ProjectsCard::artGlow(true, 0.9), 0.35);
    EXPECT_EQ(ProjectsCard::artGlow(false, 0.2), 0.45);
    EXPECT_EQ(ProjectsCard::artGlow(false, 0.8), 0.8);
    EXPECT_EQ(ProjectsCard::artGlow(false, std::numeric_limits<double>::quiet_NaN()), 0.45);
}
