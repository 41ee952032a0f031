/*
 * Maps reclaim rows to what a card draws, without keeping state or changing the snapshot. A tile
 * starts at rowSettings(), which picks the rows on offer with their cap and height range; fit()
 * turns those limits into a row count and height, and face() gives each row its texts and flags.
 * The headline, the empty line, the glow and the rim are worked out separately from the same
 * snapshot. The caller's Format is called unchecked where a byte text is needed, so it must hold a
 * function.
 */
#include "Core/FileLists/ReclaimCard.h"

#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::ReclaimCard {

namespace {

QString reclaimCardText(const char* text)
{
    return QCoreApplication::translate("ReclaimCard", text);
}

const QString reclaimCardDot = QStringLiteral(" \u00B7 ");
const QString reclaimCardDash = QStringLiteral("\u2013");

// face() takes the value, the press state and the confidence mark from this test, so the three
// agree for a row.
bool reclaimCardFilled(const ReclaimRow& row)
{
    return row.status == ReclaimStatus::measured && !row.stat.isZero();
}

// Stricter than having items: a measured row of 0 bytes fails here, which keeps it out of
// largest() and mediumRows().
bool reclaimCardMeasuredWithBytes(const ReclaimRow& row)
{
    return row.status == ReclaimStatus::measured && row.stat.bytes > 0;
}

QString reclaimCardItems(qint64 count)
{
    return countText(count, reclaimCardText("%n item"), reclaimCardText("%n items"));
}

} // namespace

QString label(ReclaimCategory category)
{
    // There is no default case, so a compiler that checks enum switches can point out a category
    // added later; the empty return is for values outside the enum.
    switch (category) {
    case ReclaimCategory::duplicates: return reclaimCardText("Duplicates");
    case ReclaimCategory::rebuildable: return reclaimCardText("Rebuildable build files");
    case ReclaimCategory::trash: return reclaimCardText("Trash");
    case ReclaimCategory::oldDownloads: return reclaimCardText("Old downloads");
    case ReclaimCategory::installers: return reclaimCardText("Installers");
    case ReclaimCategory::screenRecordings: return reclaimCardText("Screen recordings");
    case ReclaimCategory::emptyItems: return reclaimCardText("Zero-byte files and empty folders");
    }
    return {};
}

QString symbol(ReclaimCategory category)
{
    // These are symbol names for lookup, not text for reading, so they stay untranslated.
    switch (category) {
    case ReclaimCategory::duplicates: return QStringLiteral("doc.on.doc");
    case ReclaimCategory::rebuildable: return QStringLiteral("hammer");
    case ReclaimCategory::trash: return QStringLiteral("trash");
    case ReclaimCategory::oldDownloads: return QStringLiteral("arrow.down.circle");
    case ReclaimCategory::installers: return QStringLiteral("shippingbox");
    case ReclaimCategory::screenRecordings: return QStringLiteral("record.circle");
    case ReclaimCategory::emptyItems: return QStringLiteral("circle.dashed");
    }
    return {};
}

std::optional<QString> noteText(const ReclaimNote& note)
{
    // Each kind reads its own fields: asOf the date, the counting kinds first and in some cases
    // second, atLeast none. A new kind has to be filled to match what is read here.
    switch (note.kind) {
    case ReclaimNote::Kind::asOf:
        return reclaimCardText("As of ") + dayStamp(DayIndex::dateFromReference(note.date));
    case ReclaimNote::Kind::matched: {
        QString text = QString::number(note.first) + reclaimCardText(" matched");
        // With first 3 and second 2 the text is "3 matched · 2 guessed"; with second 0 it is just
        // "3 matched".
        if (note.second > 0)
            text += reclaimCardDot + QString::number(note.second) + reclaimCardText(" guessed");
        return text;
    }
    case ReclaimNote::Kind::captures:
        return QString::number(note.first) + reclaimCardText(" recordings") + reclaimCardDot
               + QString::number(note.second) + reclaimCardText(" screenshots");
    case ReclaimNote::Kind::largestListed:
        return reclaimCardText("Top ") + QString::number(note.first) + reclaimCardText(" largest are listed");
    case ReclaimNote::Kind::olderInOldDownloads:
        return QString::number(note.first) + reclaimCardText(" older ones are counted under Old downloads");
    case ReclaimNote::Kind::files:
        return countText(note.first, reclaimCardText("%n file"), reclaimCardText("%n files")) + reclaimCardDot
               + countText(note.second, reclaimCardText("%n folder"), reclaimCardText("%n folders"));
    case ReclaimNote::Kind::atLeast: return reclaimCardText("Some folders could not be read: at least this much");
    }
    return std::nullopt;
}

std::optional<QString> subline(const ReclaimRow& row)
{
    QStringList parts;
    // Scan date and outdated flag are read for duplicates only; on a row of another category they
    // have no effect. The notes follow for every category in their stored order.
    if (row.category == ReclaimCategory::duplicates) {
        if (row.scannedAt)
            parts.append(reclaimCardText("last scanned ") + dayStamp(DayIndex::dateFromReference(*row.scannedAt)));
        if (row.isOutOfDate)
            parts.append(reclaimCardText("Duplicate scan is out of date"));
    }
    for (const ReclaimNote& note : row.notes)
        if (const auto text = noteText(note))
            parts.append(*text);
    // None rather than an empty string, because face() falls back to the item count when there is
    // no line.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(reclaimCardDot);
}

RowFace face(const ReclaimRow& row, bool lit, bool compact, bool narrow, const Format& format)
{
    RowFace out;
    out.title = label(row.category);
    const bool filled = reclaimCardFilled(row);
    // Kept apart from "not filled": a row still waiting for a scan or for access is not filled
    // either, but must not be dimmed as empty.
    const bool emptyMeasured = row.status == ReclaimStatus::measured && row.stat.isZero();
    switch (row.status) {
    case ReclaimStatus::measured:
        if (filled) {
            // Zero-byte files and empty folders have no size worth showing, so their number stands
            // as the value.
            out.value = row.category == ReclaimCategory::emptyItems ? reclaimCardItems(row.stat.count)
                                                                     : format(row.stat.bytes);
            if (!compact) {
                out.detail = subline(row);
                // The count fills in when there are no notes. The empty items already show it as
                // their value, and would otherwise say it twice.
                if (!out.detail && row.category != ReclaimCategory::emptyItems)
                    out.detail = reclaimCardItems(row.stat.count);
            }
        } else {
            out.value = reclaimCardDash;
            out.detail = reclaimCardText("Nothing here");
        }
        break;
    case ReclaimStatus::notScanned:
        out.detail = reclaimCardText("Not scanned yet");
        out.pill = reclaimCardText("Scan");
        break;
    case ReclaimStatus::needsAccess:
        out.detail = reclaimCardText("Needs access to these folders");
        out.pill = reclaimCardText("Allow");
        break;
    case ReclaimStatus::noDownloadsFolder:
        out.value = reclaimCardDash;
        out.detail = reclaimCardText("No Downloads folder on this disk");
        break;
    case ReclaimStatus::notMeasured:
        out.value = reclaimCardDash;
        out.detail = reclaimCardText("Not measured yet");
        break;
    }
    // Only a measured row with nothing in it loses the highlight; rows with a pill or a dash for
    // another reason keep what the caller asked for.
    out.lit = lit && !emptyMeasured;
    out.pressable = filled;
    out.opacity = emptyMeasured ? 0.55 : 1;
    out.showsConfidence = filled && !compact && !narrow;
    if (row.category == ReclaimCategory::oldDownloads)
        out.help = reclaimCardText("Untouched since it was modified or added \u2014 whichever is later.");
    return out;
}

std::optional<ReclaimCategory> largest(const ReclaimableSnapshot& snapshot)
{
    const ReclaimRow* best = nullptr;
    // The strict comparison keeps the earlier row on a tie: 5, 9 and 9 bytes give the second row.
    // The pointer stays valid because the rows are not changed during the loop.
    for (const ReclaimRow& row : snapshot.rows)
        if (reclaimCardMeasuredWithBytes(row) && (!best || row.stat.bytes > best->stat.bytes))
            best = &row;
    return best ? std::optional(best->category) : std::nullopt;
}

std::optional<ReclaimRow> largestWithItems(const ReclaimableSnapshot& snapshot)
{
    const ReclaimRow* best = nullptr;
    // Asks for listed items instead of bytes, so a row of 0 bytes can win when no other row with
    // items is larger. The result is a copy and does not depend on the snapshot's lifetime.
    for (const ReclaimRow& row : snapshot.rows)
        if (row.status == ReclaimStatus::measured && !row.items.isEmpty() && (!best || row.stat.bytes > best->stat.bytes))
            best = &row;
    return best ? std::optional(*best) : std::nullopt;
}

QList<ReclaimRow> mediumRows(const ReclaimableSnapshot& snapshot)
{
    QList<ReclaimRow> out;
    // Unscanned rows go first, since the medium tile shows at most 4 rows and their Scan pill
    // could otherwise be cut off. Rows that need access, are unmeasured, lack a Downloads folder
    // or hold 0 bytes are left out altogether.
    for (const ReclaimRow& row : snapshot.rows)
        if (row.status == ReclaimStatus::notScanned)
            out.append(row);
    QList<ReclaimRow> measured;
    for (const ReclaimRow& row : snapshot.rows)
        if (reclaimCardMeasuredWithBytes(row))
            measured.append(row);
    // Stable, so rows of equal size keep the snapshot's order and do not swap places between
    // calls.
    std::stable_sort(measured.begin(), measured.end(),
                     [](const ReclaimRow& a, const ReclaimRow& b) { return a.stat.bytes > b.stat.bytes; });
    return out + measured;
}

RowSettings rowSettings(const ReclaimableSnapshot& snapshot, TileVariant variant)
{
    // The values fill RowSettings by position: offered, cap, least height, greatest height,
    // compact, narrow. Reordering the struct's fields would silently change their meaning here.
    switch (variant) {
    case TileVariant::small: return {};
    case TileVariant::medium: return {mediumRows(snapshot), 4, 42, 48, true, false};
    case TileVariant::large: return {snapshot.rows, 7, 44, 56, false, false};
    case TileVariant::wide: return {snapshot.rows, 4, 42, 48, false, false};
    case TileVariant::tall: return {snapshot.rows, 7, 46, 54, false, true};
    }
    return {};
}

Fit fit(double h, double minHeight, double maxHeight, int cap, int offered)
{
    // The last row has no gap after it, so one gap is added to h before dividing. With h 200,
    // heights 42 to 48, cap 4 and 6 offered, 206 / 48 gives 4 rows of (200 - 18) / 4 = 45.5. The
    // bound of 1000 keeps the narrowing to int in range.
    const int fits = int(std::clamp<qint64>(saturatingWhole((h + 6) / (minHeight + 6)), 1, 1000));
    const int shown = std::min({fits, cap, std::max(offered, 1)});
    // A cap of 0, as the small tile has, ends here, before the division by shown.
    if (shown <= 0)
        return {};
    const double height = std::clamp((h - 6.0 * (shown - 1)) / shown, minHeight, maxHeight);
    return {shown, height};
}

bool isEmptyState(const ReclaimableSnapshot& snapshot)
{
    // A snapshot without rows is not the empty state: nothing is known yet, and figure() shows a
    // dash for it instead.
    return !snapshot.rows.isEmpty() && snapshot.total.bytes <= 0 && snapshot.total.count <= 0;
}

QString figure(const ReclaimableSnapshot& snapshot, const Format& format)
{
    if (snapshot.rows.isEmpty())
        return reclaimCardDash;
    if (isEmptyState(snapshot))
        return {};
    return format(snapshot.total.bytes);
}

QString emptyLine(const ReclaimableSnapshot& snapshot)
{
    // While duplicates are unscanned it is too early to say that every category is empty.
    if (snapshot.row(ReclaimCategory::duplicates).status == ReclaimStatus::notScanned)
        return reclaimCardText("Nothing here yet \u2014 the first scan finds what can go.");
    return reclaimCardText("Nothing here yet \u2014 every category is empty.");
}

double glowHeight(qint64 totalBytes, const VolumeInfo& onDisk)
{
    const double used = double(onDisk.used());
    double m = 0;
    // Requiring 1 used byte also rules out a division by zero. With 10 GB of 100 GB used m is 0.4
    // and the height 0.328; from a quarter of the used space on it stays at 0.55.
    if (totalBytes >= 1 && used >= 1)
        m = std::min(4.0 * double(totalBytes) / used, 1.0);
    return 0.18 + 0.37 * m;
}

double rimStrength(const ReclaimableSnapshot& snapshot)
{
    // One measured row of exact confidence with at least 1 byte is enough for the full rim,
    // whatever the other rows say.
    for (const ReclaimRow& row : snapshot.rows)
        if (row.status == ReclaimStatus::measured && row.stat.bytes >= 1 && row.confidence == Confidence::exact)
            return 1.0;
    return 0.6;
}

qint64 saturatingWhole(double value)
{
    // NaN fails both comparisons below and would reach the cast, where its result is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double top = 9223372036854775807.0;   // rounds to 2^63
    // Equality must be caught as well, since 2^63 is one more than the largest qint64. In between,
    // the cast drops the fraction toward zero: 4.9 gives 4 and -4.9 gives -4.
    if (value >= top)
        return std::numeric_limits<qint64>::max();
    if (value <= -top)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace qm::ReclaimCard
