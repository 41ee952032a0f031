/*
 * Works out the card's layout and wording as plain values and keeps no state between calls. The
 * plan comes first: it gives the frame for the art, pictureRect fits the picture to that frame,
 * and figureMaxWidth uses the resulting rectangle to keep the figure clear of it. The text
 * functions work from one entry and its figure, and growth supplies the values that the slider
 * geometry turns into capsules.
 */
#include "GrowingFastest.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Tiles/ElementGeometry.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

QString growingFastestText(const char* text) { return QCoreApplication::translate("GrowingFastest", text); }

// NaN and infinities become 0, because min, max and clamp give no useful order with NaN and
// converting such a value to int is undefined.
double growingFastestFinite(double value) { return std::isfinite(value) ? value : 0.0; }

} // namespace

namespace GrowingFastest {

GrowingFastestFigure figure(const DashboardSnapshot& snapshot, DashRange range)
{
    const auto it = snapshot.growingFastest.constFind(range);
    if (it != snapshot.growingFastest.cend())
        return *it;
    GrowingFastestFigure empty;
    empty.range = range;
    return empty;
}

bool hasPanelData(const GrowingFastestFigure& figure)
{
    // Uses the same limit as panelEntries, so a plan made with this answer reserves a panel only
    // when there is an entry to put in it.
    return std::any_of(figure.entries.cbegin(), figure.entries.cend(), [](const auto& e) { return e.dailyBytes.size() >= 2; });
}

QSizeF cardSize(QSizeF tileSize)
{
    // Only a size with both sides 0 is replaced; 0 × 300 is passed on unchanged.
    return tileSize.width() == 0 && tileSize.height() == 0 ? QSizeF(666, 660) : tileSize;
}

GrowingFastestPlan plan(TileVariant variant, QSizeF size, bool p)
{
    const double w = growingFastestFinite(size.width()), h = growingFastestFinite(size.height());
    GrowingFastestPlan out;
    // Medium, large and tall: the figure reaches down to the art's bottom, enlarged by 12 % and 6.
    const auto column = [&](QRectF beams, double k, double figureLift, int count, int lines) {
        // The factor 1.12 matches the enlargement in pictureRect. For a large tile of 666 × 660
        // the beams are 273.68 × 188 at top 46, so t is the larger of 237.6 and 46 + 210.56 + 6 =
        // 262.56; the figure is then 188.56 high and the horizon 268.56.
        const double t = std::max(k * h, beams.top() + std::min(beams.height(), beams.width()) * 1.12 + 6);
        out.beams = beams;
        out.figureHeight = std::max(t - figureLift, 60.0);
        out.horizon = QRectF(0, 0, w, t + 6);
        out.beamCount = count;
        out.panelLines = p ? lines : 0;
        out.panelHeight = p && lines > 0 ? 124 : 0;
    };
    switch (variant) {
    case TileVariant::small:
        // The frame runs from 0.28 h down to the tile's bottom and ends 16 short of its right
        // edge. figureHeight stays unset for this variant.
        out.beams = QRectF(0.46 * w, 0.34 * h - 0.06 * h, 0.54 * w - 16, 0.06 * h + (h - 0.34 * h));
        out.horizon = QRectF(0, 0.34 * h, w, h - 0.34 * h);
        out.beamCount = 3;
        break;
    // Passes 0 lines, so a medium tile gets no panel even when there is data for one.
    case TileVariant::medium: column(QRectF(0.5 * w, 46, 0.5 * w - 46, 158), 0.44, 49, 5, 0); break;
    case TileVariant::large: column(QRectF(0.52 * w, 46, 0.48 * w - 46, 188), 0.36, 74, 8, 3); break;
    case TileVariant::tall: column(QRectF(0.5 * w, 46, 0.5 * w - 46, 180), 0.3, 74, 4, 2); break;
    case TileVariant::wide:
        out.beams = QRectF(0.62 * w + 12, 20, (w - 0.62 * w) - 32, 176);
        out.figureHeight = 64;
        // The horizon ends above the panel when there is one: with h = 400 it is 400 − 20 − 134 +
        // 6 = 252 high, and 386 without a panel.
        out.horizon = QRectF(0.62 * w, 0, w - 0.62 * w, h - 20 - (p ? 134 : 0) + 6);
        out.beamCount = 9;
        out.panelLines = p ? 3 : 0;
        out.panelHeight = p ? 124 : 0;
        break;
    }
    return out;
}

std::optional<QRectF> pictureRect(const GrowingFastestPlan& plan, TileVariant variant, QSizeF pictureSize)
{
    // Written as a negation so that a NaN width is refused too.
    if (!(pictureSize.width() > 0) || !std::isfinite(pictureSize.height()))
        return std::nullopt;
    const double a = pictureSize.height() / pictureSize.width();
    const QRectF& b = plan.beams;
    // The widest picture that fits the frame in both directions. A 100 × 200 picture has a = 2, so
    // a frame 273.68 wide and 188 high gives min(94, 273.68) = 94, which the 1.12 below enlarges
    // to 105.28 × 210.56.
    const double side = a > 0 ? std::min(b.height() / a, b.width()) : b.width();
    const bool small = variant == TileVariant::small;
    const double width = small ? side : 1.12 * side;
    QRectF r(b.right() - width, b.top(), width, a * width);
    r.translate(0.018 * width, small ? 0 : -0.018 * width);
    return r;
}

double figureMaxWidth(const GrowingFastestPlan& plan, TileVariant variant, const std::optional<QRectF>& picture)
{
    // The text may reach over the first 5 % of the picture's width; the gap and margin come off
    // after that, and 80 is the least width returned.
    const double x = picture ? picture->left() + 0.05 * picture->width() : plan.beams.left();
    const double g = variant == TileVariant::small ? 16 : 20;
    return std::max(growingFastestFinite(x) - g - 12, 80.0);
}

bool compactTag(QSizeF tileSize) { return tileSize.width() > 0 && tileSize.width() < 300; }

GrowingRowsFit fitRows(double height, int entries)
{
    const double h = growingFastestFinite(height);
    GrowingRowsFit fit;
    if (entries > 0) {
        // A row takes at least 50 plus a gap of 8, and the last row needs no gap, hence h + 8. A
        // height of 240 gives trunc(248 / 58) = 4 rows of (240 − 24) / 4 = 54; with only 3 entries
        // the rows would be 74.67 and are held to 62. The comparison with entries is done in
        // double, so a huge height never reaches the int conversion.
        const double whole = std::trunc((h + 8) / 58);
        fit.rows = whole < 1 ? 1 : whole > entries ? entries : int(whole);
    }
    fit.height = std::clamp((h - 8.0 * (fit.rows - 1)) / fit.rows, 50.0, 62.0);
    return fit;
}

QList<GrowingFastestEntry> panelEntries(const GrowingFastestFigure& figure, int lines)
{
    QList<GrowingFastestEntry> out;
    for (const GrowingFastestEntry& e : figure.entries)
        if (e.dailyBytes.size() > 1 && out.size() < lines)
            out.append(e);
    return out;
}

QStringList facts(const GrowingFastestEntry& entry, const GrowingFastestFigure& figure)
{
    QStringList out;
    if (entry.bytes < 1)
        return out;
    const QLocale locale;
    if (figure.total >= 1) {
        const double share = double(entry.bytes) / double(figure.total);
        const QString percent = locale.toString(std::round(share * 100), 'f', 0) + locale.percent();
        out.append(growingFastestText("%1 of all new data in this period").arg(percent));
    }
    // The enum's own value serves as the number of days, and the floor of 1 keeps the division
    // defined. The division drops the remainder: 1,000,000 bytes over 30 days gives 33,333.
    const qint64 days = std::max<qint64>(1, qint64(figure.range));
    out.append(growingFastestText("About %1 a day").arg(ByteFormat::string(entry.bytes / days)));
    return out;
}

QString rangeLabel(DashRange range)
{
    switch (range) {
    case DashRange::week: return growingFastestText("7 days");
    case DashRange::month: return growingFastestText("30 days");
    case DashRange::quarter: return growingFastestText("90 days");
    case DashRange::year: return growingFastestText("1 year");
    }
    // Reached only by a value outside the four enumerators.
    return growingFastestText("30 days");
}

QString detail(const GrowingFastestEntry& entry, const QString& rangeLabel)
{
    return countText(entry.newFiles, growingFastestText("%n new file"), growingFastestText("%n new files")) + QStringLiteral(" \u00B7 ")
        + rangeLabel;
}

QString bulkNote(const GrowingFastestEntry& entry, const QString& home)
{
    if (entry.bulkEvents.isEmpty())
        return {};
    QStringList pieces;
    for (const BulkEvent& event : entry.bulkEvents) {
        QString where = event.directory;
        // The slash in the prefix keeps "/home/abc" from matching a home of "/home/ab". The cut
        // keeps that slash, so "/home/ab/x" becomes "~/x".
        if (!home.isEmpty() && (where == home || where.startsWith(home + QLatin1Char('/'))))
            where = QLatin1Char('~') + where.mid(home.size());
        // Both values go into one arg call, which replaces them in a single pass, so a folder name
        // containing "%1" stays as it is.
        pieces.append(growingFastestText("%1 files in %2").arg(QLocale().toString(event.files), where));
    }
    return growingFastestText("Excludes %1 bulk operations: %2")
        .arg(QLocale().toString(qint64(entry.bulkEvents.size())), pieces.join(QStringLiteral(", ")));
}

double rim(qint64 total, qint64 userContentBytes)
{
    // New data equal to 2 % of the user's content gives the full rim: 5 GB against 500 GB is 5 /
    // 10 = 0.5.
    if (userContentBytes >= 1)
        return std::min(std::max(double(total) / (0.02 * double(userContentBytes)), 0.3), 1.0);
    return total > 0 ? 0.6 : 0.3;
}

QList<double> growth(const GrowingFastestFigure& figure)
{
    QList<double> out;
    for (const GrowingFastestEntry& e : figure.entries)
        out.append(double(e.bytes));
    return out;
}

} // namespace GrowingFastest

namespace GrowthSliders {

GrowthSlidersLayout geometry(const QRectF& strip, QSizeF bounds, const QList<double>& growth)
{
    const double w = growingFastestFinite(bounds.width()), h = growingFastestFinite(bounds.height());
    const double stripTop = strip.top() <= 0 ? 0 : strip.top();
    const double top = (w < 520 ? 14 : 54) + stripTop;
    const double bottom = std::min(h - 14, strip.bottom() - 4);
    GrowthSlidersLayout out;
    out.panel = QRectF(strip.left(), top, std::min(w - 14 - strip.left(), strip.width()), std::max(bottom - top, 40.0));
    out.inner = out.panel.adjusted(12, 14, -12, -14);
    const qsizetype n = growth.size();
    // With fewer than two values the step is the whole inner width, which also avoids dividing by
    // 0. Five values in 300 give a step of 60 and a width capped at 24; ten give 30 and 16.8.
    out.step = n < 2 ? out.inner.width() : out.inner.width() / double(n);
    out.width = std::min(0.56 * out.step, 24.0);
    const QList<double> relative = ElementGeometry::beamHeights(growth);
    for (qsizetype i = 0; i < relative.size(); ++i) {
        const double c = out.inner.left() + out.step * (double(i) + 0.5);
        // Capsules stand on the panel's inner bottom and are never lower than the track is wide,
        // so a value with no growth still has a visible shape.
        const double hi = std::max(out.inner.height() * relative[i], out.width);
        out.capsules.append(QRectF(c - out.width / 2 + 1, out.inner.bottom() - hi, out.width - 2, hi));
    }
    return out;
}

bool draws(const QRectF& strip, const QList<double>& growth)
{
    return strip.width() > 30 && strip.height() > 40 && !growth.isEmpty();
}

} // namespace GrowthSliders

} // namespace qm
