/*
 * Turns ranked files and tile sizes into plain values for one card, keeping no state between
 * calls. The geometry comes from fit(), the texts and action names are built file by file, and
 * shares() scales the list against its first entry. Byte counts become text through the caller's
 * Format, which is called unchecked and so must hold a function.
 */
#include "Core/FileLists/LargestFilesCard.h"

#include "Core/FileLists/ReclaimCard.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace qm::LargestFilesCard {

namespace {

QString largestFilesCardText(const char* text)
{
    return QCoreApplication::translate("LargestFilesCard", text);
}

} // namespace

RowFit fit(double w, double h, bool wide, bool hasConcentration, int files)
{
    const double band = wide ? h : h - (hasConcentration ? 52 : 0) - 8;
    // A row needs at least 50 plus a gap of 8, with no gap after the last, hence (band + 8) / 58.
    // A tile 300 high with the concentration block has a band of 240: 248 / 58 gives 4 rows of
    // (240 - 24) / 4 = 54. No files still count as one row, so the height is not divided by zero.
    const qint64 fits = ReclaimCard::saturatingWhole((band + 8) / 58);
    const int shown = int(std::clamp<qint64>(fits, 1, std::max(files, 1)));
    const double height = std::clamp((band - 8.0 * (shown - 1)) / shown, 50.0, 62.0);
    const double width = wide ? 0.58 * w : w;
    return {shown, height, width, width >= 400};
}

QString concentrationSentence(const ConcentrationFigure& figure, const Format& format)
{
    const qint64 n = std::min<qint64>(figure.sample, 100);
    // A share of 0.003 reads "<1%" instead of rounding down to nothing, while an exact 0 takes the
    // plain path.
    const QString percent = figure.share > 0 && figure.share < 0.005
                                ? QStringLiteral("<") + ChartFormat::wholePercent(0.01)
                                : ChartFormat::wholePercent(figure.share);
    return countText(n, largestFilesCardText("Top %n file = %1 of indexed space (%2)"),
                     largestFilesCardText("Top %n files = %1 of indexed space (%2)"))
        .arg(percent, format(figure.bytes));
}

QString concentrationHelp(const ConcentrationFigure& figure, qint64 floor, const Format& format)
{
    return largestFilesCardText("Ranked over the %1 indexed files of %2 or more.")
        .arg(QLocale().toString(figure.sample), format(floor));
}

QString detail(const LargestFile& file)
{
    QStringList parts;
    // A file directly under the root has no folder name, so this part drops out.
    const QString folder = QFileInfo(QFileInfo(file.entry.path).path()).fileName();
    if (!folder.isEmpty())
        parts.append(folder);
    if (!file.tags.isEmpty())
        parts.append(LargestFileTags::label(file.tags.first()));
    if (file.lastOpened)
        parts.append(largestFilesCardText("Opened ") + dayStamp(DayIndex::dateFromReference(*file.lastOpened)));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QStringList actions(const LargestFile& file, bool inline_)
{
    QStringList out;
    if (!inline_)
        out.append(QStringLiteral("show"));
    out.append(QStringLiteral("reveal"));
    out.append(QStringLiteral("preview"));
    if (file.canTrash)
        out.append(QStringLiteral("trash"));
    return out;
}

QList<double> shares(const QList<LargestFile>& files)
{
    // The first size is the divisor and must be positive; sizes of 400, 200 and 100 give 1, 0.5
    // and 0.25.
    if (files.isEmpty() || files.first().entry.bytes <= 0)
        return {1.0, 0.5, 0.28, 0.14, 0.08};
    QList<double> out;
    const double first = double(files.first().entry.bytes);
    for (const LargestFile& file : files)
        out.append(double(file.entry.bytes) / first);
    return out;
}

} // namespace qm::LargestFilesCard
