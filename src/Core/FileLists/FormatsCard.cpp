/*
 * Turns a snapshot and tile sizes into the figures and shapes of the formats card. FormatsArt::of
 * picks the categories and the one leading format, while the functions in FormatsCard work without
 * shared state. fitting() asks saving() whether a row needs the taller height, so a change to what
 * counts as a saving also changes how many rows fit.
 */
#include "Core/FileLists/FormatsCard.h"

#include "Core/FileLists/ReclaimCard.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm {

FormatsArt FormatsArt::of(const DashboardSnapshot& snapshot)
{
    FormatsArt art;
    art.categories = snapshot.categories.mid(0, 6);
    for (const CategoryFigure& category : art.categories) {
        const auto it = snapshot.formats.constFind(category.kind);
        // A category without formats cannot lead but stays in art.categories. Only the first
        // format of a kind is compared, so the snapshot's lists must come largest first.
        if (it == snapshot.formats.constEnd() || it->isEmpty())
            continue;
        const FormatFigure& largest = it->first();
        // On equal bytes the earlier category keeps the place.
        if (!art.leading || largest.stat.bytes > art.leading->stat.bytes)
            art.leading = Leading{largest.ext, largest.stat};
    }
    return art;
}

namespace FormatsCard {

qint64 saving(const FormatFigure& row)
{
    if (!row.conversion)
        return 0;
    // 1001 bytes at factor 0.25 leave 250, a saving of 751; at factor 1.5 the difference is -500,
    // which ends as 0. The subtraction can overflow only when the two values differ in sign, and
    // the sign of `after` then tells which end to clamp to.
    const qint64 after = ReclaimCard::saturatingWhole(std::trunc(double(row.stat.bytes) * row.conversion->factor));
    qint64 saved = 0;
    if (__builtin_sub_overflow(row.stat.bytes, after, &saved))
        return after < 0 ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(saved, 0);
}

int panelCount(const QString& variant)
{
    if (variant == QLatin1String("small"))
        return 0;
    if (variant == QLatin1String("medium"))
        return 2;
    if (variant == QLatin1String("wide") || variant == QLatin1String("tall"))
        return 3;
    return 6;
}

QList<PlacedFormat> fitting(const QList<FormatFigure>& rows, double room, bool detailed)
{
    QList<PlacedFormat> placed;
    if (!std::isfinite(room))
        return placed;
    double used = 0;
    // `used` includes the 4 pt gap after the last row, the tests do not. With room 160 and three
    // rows that save, two take 55 each and bring `used` to 118; the third fails at 173 but fits
    // without its line at 159. The first row that does not fit ends the loop, so no later row
    // moves ahead of it.
    for (const FormatFigure& row : rows) {
        if (detailed && saving(row) > 0) {
            if (used + 55 <= room) {
                placed.append({row, true});
                used += 59;
                continue;
            }
            if (used + 41 <= room) {
                placed.append({row, false});
                used += 45;
                continue;
            }
            break;
        }
        if (used + 41 > room)
            break;
        placed.append({row, detailed});
        used += 45;
    }
    return placed;
}

bool detailedPanel(double width) { return width > 250; }

double panelGlow(qint64 categoryBytes, qint64 indexedBytes)
{
    if (indexedBytes < 1)
        return 0.25;
    const double glow = double(categoryBytes) / double(indexedBytes) * 1.6 + 0.25;
    return std::isfinite(glow) ? std::min(glow, 1.0) : 0.25;
}

double letterSize(double width100, double tileWidth, double tileHeight)
{
    // The 0.1 floor keeps the divisor above zero. A `width100` of 200 on a 300 by 200 tile allows
    // 153 by width and 110 by height, so 110 is used.
    const double perPoint = std::max(std::isfinite(width100) ? width100 / 100 : 0.0, 0.1);
    const double size = std::min(tileWidth * 1.02 / perPoint, tileHeight * 0.55);
    return std::isfinite(size) ? std::max(size, 24.0) : 24.0;
}

QString leadingCaption(const CategoryStat& stat)
{
    return countText(stat.count, QCoreApplication::translate("FormatsCard", "%1 · %n file"),
                     QCoreApplication::translate("FormatsCard", "%1 · %n files"))
        .arg(ByteFormat::string(stat.bytes));
}

QString emptyText() { return QCoreApplication::translate("FormatsCard", "Nothing here yet — formats appear after the first scan."); }

QPainterPath tagOutline(const QRectF& r, double fold)
{
    QPainterPath path;
    path.moveTo(r.left() + 4.5, r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom() - 4.5);
    path.quadTo(r.right(), r.bottom(), r.right() - 4.5, r.bottom());
    path.lineTo(r.left() + 4.5, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 4.5);
    path.lineTo(r.left(), r.top() + 4.5);
    path.quadTo(r.left(), r.top(), r.left() + 4.5, r.top());
    path.closeSubpath();
    return path;
}

QPainterPath tagFold(const QRectF& r, double fold)
{
    // Shares both ends of the cut with tagOutline, so the two need the same `r` and `fold`.
    QPainterPath path;
    path.moveTo(r.right() - fold, r.top());
    path.lineTo(r.right() - fold, r.top() + fold);
    path.lineTo(r.right(), r.top() + fold);
    path.closeSubpath();
    return path;
}

} // namespace FormatsCard

} // namespace qm
