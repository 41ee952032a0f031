// The file formats card's choices: the leading format, the rows fitted to a panel, savings, glows,
// panel counts and the backdrop lettering's size.
#include "Core/FileLists/FormatsCard.h"
#include "Core/Format/ByteFormat.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

using namespace qm;

namespace {

FormatFigure formatRow(const char* ext, qint64 bytes, std::optional<double> factor = std::nullopt)
{
    FormatFigure f;
    f.ext = QString::fromLatin1(ext);
    f.stat = {10, bytes};
    if (factor) {
        ConversionEstimate::Rule rule;
        rule.factor = *factor;
        f.conversion = rule;
    }
    return f;
}

QList<int> formatsHeights(const QList<PlacedFormat>& placed)
{
    QList<int> out;
    for (const PlacedFormat& p : placed)
        out.append(p.detailed && FormatsCard::saving(p.row) > 0 ? 55 : 41);
    return out;
}

} // namespace

TEST(FormatsCard, FittingByPanelSize)
{
    const FormatFigure jpg = formatRow("JPG", 1000, 0.5);
    const FormatFigure png = formatRow("PNG", 900, 0.6);
    const FormatFigure gif = formatRow("GIF", 800, 0.7);
    const FormatFigure raw = formatRow("RAW", 700);
    struct Case {
        const char* name;
        double width, height;
        QList<FormatFigure> rows;
        QList<int> heights;
    };
    const Case cases[] = {
        // 225 × 204 (six panels in 700 × 420): not detailed, room 156: three plain rows.
        {"225x204", 225, 204, {raw, raw, raw, raw}, {41, 41, 41}},
        // 300 × 200, three convertible rows: two with their saving line, the third does not fit.
        {"300x200 convertible", 300, 200, {jpg, png, gif}, {55, 55}},
        // Exactly 250 wide is not detailed: three plain rows even for convertible formats.
        {"250x200", 250, 200, {jpg, png, gif, raw}, {41, 41, 41}},
        // Room for a plain row but not a saving line: the convertible row goes plain, later rows tried.
        {"300x190 falls back", 300, 190, {raw, raw, jpg, raw}, {41, 41, 41}},
        {"300x190 saving then plain", 300, 190, {jpg, raw, png}, {55, 41}},
        {"no rows", 300, 200, {}, {}},
        {"NaN height", 300, std::nan(""), {raw}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool detailed = FormatsCard::detailedPanel(c.width);
        EXPECT_EQ(formatsHeights(FormatsCard::fitting(c.rows, c.height - 48, detailed)), c.heights);
    }
}

TEST(FormatsCard, SavingsGlowsAndCounts)
{
    EXPECT_EQ(FormatsCard::saving(formatRow("JPG", 1001, 0.5)), 501); // 1001 − trunc(500.5)
    EXPECT_EQ(FormatsCard::saving(formatRow("MP4", 1000, 1.2)), 0);   // would grow: no saving
    EXPECT_EQ(FormatsCard::saving(formatRow("DOC", 1000)), 0);
    EXPECT_EQ(FormatsCard::saving(formatRow("X", 1000, std::nan(""))), 1000);
    EXPECT_EQ(FormatsCard::panelGlow(100, 0), 0.25);
    EXPECT_DOUBLE_EQ(FormatsCard::panelGlow(100, 1000), 0.41);
    EXPECT_EQ(FormatsCard::panelGlow(1000, 1000), 1.0);
    const QList<std::pair<const char*, int>> panels = {{"small", 0}, {"medium", 2}, {"large", 6}, {"wide", 3}, {"tall", 3}};
    for (const auto& [variant, count] : panels)
        EXPECT_EQ(FormatsCard::panelCount(QString::fromLatin1(variant)), count) << variant;
    EXPECT_DOUBLE_EQ(FormatsCard::letterSize(200, 1000, 100), 55);  // capped at 55 % of the height
    EXPECT_DOUBLE_EQ(FormatsCard::letterSize(200, 30, 400), 24);    // never below 24
    EXPECT_DOUBLE_EQ(FormatsCard::letterSize(200, 200, 400), 102);
    EXPECT_DOUBLE_EQ(FormatsCard::letterSize(std::nan(""), 10, 400), 102);
}

// The leading format: the largest first format among the first six categories; on a tie the
// earlier category; a seventh category is ignored; no formats leaves it absent.
TEST(FormatsCard, LeadingFormat)
{
    DashboardSnapshot snapshot;
    const FileKind kinds[] = {FileKind::video, FileKind::image, FileKind::audio, FileKind::document,
                              FileKind::archive, FileKind::code, FileKind::other};
    for (const FileKind kind : kinds)
        snapshot.categories.append({kind, {1, 100}, 0.1});
    EXPECT_FALSE(FormatsArt::of(snapshot).leading.has_value());
    EXPECT_FALSE(FormatsArt::of(snapshot).hasData());
    EXPECT_EQ(FormatsArt::of(snapshot).categories.size(), 6);
    snapshot.formats[FileKind::image] = {formatRow("JPG", 500), formatRow("PNG", 100)};
    snapshot.formats[FileKind::document] = {formatRow("PDF", 500)};
    snapshot.formats[FileKind::other] = {formatRow("BIN", 9000)}; // the seventh category
    snapshot.formats[FileKind::video] = {};
    const FormatsArt art = FormatsArt::of(snapshot);
    ASSERT_TRUE(art.leading.has_value());
    EXPECT_EQ(art.leading->ext, QStringLiteral("JPG"));
    EXPECT_TRUE(art.hasData());
    snapshot.formats[FileKind::document] = {formatRow("PDF", 501)};
    EXPECT_EQ(FormatsArt::of(snapshot).leading->ext, QStringLiteral("PDF"));
}

TEST(FormatsCardTag, OutlineCutsTheTopRightCornerAndTheFoldFillsIt)
{
    const QRectF r(0, 0, 40, 19);
    const QPainterPath outline = FormatsCard::tagOutline(r, 6);
    EXPECT_TRUE(outline.contains(QPointF(20, 10)));
    EXPECT_FALSE(outline.contains(QPointF(39.5, 0.5)));   // the cut corner
    EXPECT_TRUE(outline.contains(QPointF(39, 17)));        // a rounded corner still holds this
    EXPECT_FALSE(outline.contains(QPointF(0.3, 0.3)));     // outside the rounding
    const QRectF fold = FormatsCard::tagFold(r, 6).boundingRect();
    EXPECT_EQ(fold, QRectF(34, 0, 6, 6));
    EXPECT_EQ(outline.boundingRect(), r);
}
