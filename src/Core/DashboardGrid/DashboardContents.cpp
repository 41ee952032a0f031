/*
 * Lays out the dashboard's categories and entries and turns each entry into one short figure text.
 * The work is split in two: current gathers the values from the shared services into a plain
 * struct, and figure formats from that struct alone. Entries are matched by their piece key,
 * except that "recent" is told apart by its id because it shares the hero piece. The order inside
 * a category matters, since shortcutTarget takes the first entry that is shown.
 */
#include "Core/DashboardGrid/DashboardContents.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace qm {

namespace {

QString dashboardContentsText(const char* text)
{
    // No count is passed here, so a "%n" in the text survives translation and is left for
    // countText to deal with.
    return QCoreApplication::translate("DashboardContents", text);
}

constexpr QChar kContentsDash(0x2013);

// The biggest file format among the leading categories (the three largest kinds), as the formats
// card names it.
std::optional<QString> dashboardContentsLeadingFormat(const DashboardSnapshot& d)
{
    QList<CategoryFigure> kinds = d.categories;
    // Sorts a copy, largest first. The stable sort keeps kinds of equal size in the snapshot's
    // order, so the choice of the top three does not waver between calls.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.stat.bytes > b.stat.bytes; });
    std::optional<FormatFigure> best;
    // Only formats inside the three largest kinds compete. With kinds of 50, 30, 20 and 10 GB, a
    // 10 GB format in the fourth is passed over even if no format in the first three exceeds 9 GB.
    // On a tie the format met first stays.
    for (int k = 0; k < std::min<qsizetype>(3, kinds.size()); ++k)
        for (const FormatFigure& format : d.formats.value(kinds.at(k).kind))
            if (!best || format.stat.bytes > best->stat.bytes)
                best = format;
    if (!best)
        return std::nullopt;
    return best->ext;
}

} // namespace

QList<DashboardCategory> DashboardContents::categories()
{
    return {DashboardCategory::storage, DashboardCategory::activity, DashboardCategory::files,
            DashboardCategory::cleanup, DashboardCategory::projects};
}

std::optional<DashboardCategory> DashboardContents::category(int raw)
{
    // The bounds follow the enum's values 0 to 4; a category added to the enum needs this limit
    // and the list in categories extended too.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return DashboardCategory(raw);
}

QString DashboardContents::label(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::storage: return dashboardContentsText("Storage");
    case DashboardCategory::activity: return dashboardContentsText("Activity");
    case DashboardCategory::files: return dashboardContentsText("Files");
    case DashboardCategory::cleanup: return dashboardContentsText("Cleanup");
    case DashboardCategory::projects: return dashboardContentsText("Projects & insights");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new category lacks a label.
    return {};
}

QString DashboardContents::headerSymbol(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::storage: return QStringLiteral("internaldrive");
    case DashboardCategory::activity: return QStringLiteral("waveform.path.ecg");
    case DashboardCategory::files: return QStringLiteral("doc.on.doc");
    case DashboardCategory::cleanup: return QStringLiteral("sparkles");
    case DashboardCategory::projects: return QStringLiteral("lightbulb");
    }
    return {};
}

QList<DashboardEntry> DashboardContents::entries(DashboardCategory category)
{
    // The id falls back to the piece key and is given separately only where one piece appears
    // twice. Ids stay unique that way: "hero" is the disk entry and "recent" the second entry on
    // the same piece.
    const auto e = [](const char* piece, const char* title, const char* id = nullptr) {
        return DashboardEntry{QString::fromLatin1(id ? id : piece), QString::fromLatin1(piece), dashboardContentsText(title)};
    };
    switch (category) {
    case DashboardCategory::storage:
        return {e("hero", "Your disk"), e("growth", "Storage over time"), e("breakdown", "Breakdown"),
                e("treemap", "Where the space goes"), e("growingFastest", "Growing fastest"),
                e("largestFiles", "Largest files")};
    case DashboardCategory::activity:
        return {e("activity", "Activity"), e("hourly", "Time of day"), e("hero", "Recently modified", "recent")};
    case DashboardCategory::files:
        return {e("fileTypes", "File formats"), e("age", "How old your files are")};
    case DashboardCategory::cleanup:
        return {e("reclaimable", "You can free up"), e("duplicates", "Duplicates"), e("health", "Worth a look"),
                e("versions", "Version families")};
    case DashboardCategory::projects:
        return {e("projects", "Projects"), e("insights", "Insights")};
    }
    return {};
}

QList<DashboardEntry> DashboardContents::allEntries()
{
    QList<DashboardEntry> out;
    // Joins the categories in display order, giving 6 + 3 + 2 + 4 + 2 = 17 entries over 16
    // different pieces.
    for (DashboardCategory c : categories())
        out += entries(c);
    return out;
}

QString DashboardContents::bytes(qint64 n, SizeUnits units)
{
    return ByteFormat::string(n, units, ByteFormat::Zero::words);
}

QString DashboardContents::files(qint64 n)
{
    return countText(n, dashboardContentsText("%n file"), dashboardContentsText("%n files"));
}

QString DashboardContents::figure(const DashboardEntry& entry, const DashboardFigureInputs& in)
{
    const auto used = [&] { return bytes(in.selectedInfo.used(), in.units); };
    // Must come before the hero test: this entry's piece is also "hero", so the other order would
    // show used bytes instead of a file count.
    if (entry.id == QLatin1String("recent"))
        return files(in.recentCount);
    // The hero is answered before the absent set is consulted, so its figure never turns into the
    // dash. The cards below do when they are listed as absent.
    if (entry.piece == QLatin1String("hero"))
        return used();
    if (in.absent.contains(entry.piece))
        return QString(kContentsDash);
    const DashboardSnapshot& d = in.dashboard ? *in.dashboard : DashboardSnapshot::empty();
    const QString& p = entry.piece;
    const QString dash(kContentsDash);
    if (p == QLatin1String("reclaimable"))
        return d.reclaimable.rows.isEmpty() ? dash : bytes(d.reclaimable.total.bytes, in.units);
    // The history's latest value wins; without one, the volume's present used bytes stand in, so
    // this entry shows the same figure as the hero.
    if (p == QLatin1String("growth"))
        return in.growthLatestUsed ? bytes(*in.growthLatestUsed, in.units) : used();
    // A range with no activity record counts as zero files rather than as a missing figure.
    if (p == QLatin1String("activity"))
        return files(d.activity.contains(in.range) ? d.activity.value(in.range).filesTouched : 0);
    // The hour needs both enough data and a busiest hour. It is padded to two digits, so hour 9
    // reads "09:00".
    if (p == QLatin1String("hourly"))
        return d.hourly.hasEnough && d.hourly.busiestHour
                   ? QString::asprintf("%02d:00", *d.hourly.busiestHour) : dash;
    if (p == QLatin1String("projects"))
        return QLocale().toString(qint64(d.projects.size()));
    if (p == QLatin1String("breakdown"))
        return bytes(in.indexedBytes, in.units);
    if (p == QLatin1String("treemap")) {
        // Takes the first child that is not a merged node, in the order the snapshot holds them;
        // with merged children only, there is no single folder to give a figure for.
        for (const FolderNode& child : d.treemap.entry.children)
            if (!child.isMerged)
                return bytes(child.bytes, in.units);
        return dash;
    }
    if (p == QLatin1String("growingFastest")) {
        // The range may have no record, or a record without entries. Both are tested before
        // first() is called, which must not be used on an empty list.
        const auto it = d.growingFastest.constFind(in.range);
        return it == d.growingFastest.cend() || it->entries.isEmpty() ? dash : ChartFormat::signedBytes(it->entries.first().bytes);
    }
    if (p == QLatin1String("largestFiles"))
        return d.largestFilesFigure.files.isEmpty() ? dash : bytes(d.largestFilesFigure.files.first().entry.bytes, in.units);
    if (p == QLatin1String("fileTypes"))
        return dashboardContentsLeadingFormat(d).value_or(dash);
    if (p == QLatin1String("age")) {
        for (const AgeFigure& bucket : d.ageBuckets)
            if (bucket.isLargest) {
                const double s = bucket.share;
                // A share above zero but under half a percent would round down to nothing, so
                // 0.003 is shown as "<" followed by the text for one percent. A share of exactly
                // zero keeps its plain text.
                return s > 0 && s < 0.005 ? QStringLiteral("<") + ChartFormat::wholePercent(0.01) : ChartFormat::wholePercent(s);
            }
        return dash;
    }
    if (p == QLatin1String("duplicates")) {
        // The live review comes first. Only when it has no rows does the figure stored with the
        // last scan stamp count, and without a stamp the dash is shown.
        if (in.reviewRows > 0)
            return bytes(in.reviewReclaimable, in.units);
        return in.stampReclaimable ? bytes(*in.stampReclaimable, in.units) : dash;
    }
    if (p == QLatin1String("versions"))
        return QLocale().toString(qint64(d.versionFamilies.size()));
    // Only the first plate is used; if it carries no stat the dash appears, even when later plates
    // have one.
    if (p == QLatin1String("health"))
        return d.health.plates.isEmpty() || !d.health.plates.first().stat
                   ? dash : QLocale().toString(d.health.plates.first().stat->count);
    if (p == QLatin1String("insights"))
        return QLocale().toString(in.insightsCount);
    return dash;
}

std::optional<QString> DashboardContents::shortcutTarget(DashboardCategory category, const QStringList& switchedOn,
                                                         const QSet<QString>& absent)
{
    // The hero needs no switch, so storage gives "hero" at once, whereas activity tries "activity"
    // and "hourly" before its hero entry. Categories without the hero can end with no target. The
    // piece key is returned, not the entry id, so "recent" yields "hero".
    for (const DashboardEntry& e : entries(category))
        if (e.piece == QLatin1String("hero") || (switchedOn.contains(e.piece) && !absent.contains(e.piece)))
            return e.piece;
    return std::nullopt;
}

DashboardFigureInputs DashboardFigureInputs::current()
{
    StorageIndex& index = StorageIndex::shared();
    AppSettings& settings = AppSettings::shared();
    DashboardFigureInputs in;
    in.dashboard = index.derived().dashboard;
    in.absent = index.absentCards();
    in.selectedInfo = index.selectedInfo();
    in.recentCount = index.modified(30).count;
    const VolumeIdentity& volume = index.selectedVolume();
    // Asks for a 365-day curve ending today but keeps only its latest point. If there is none,
    // growthLatestUsed stays unset and figure falls back to the used bytes.
    const auto latest = HistoryStore::shared()
                            .curve(365, volume.isBoot ? QString() : volume.id, DayIndex::index(QDateTime::currentDateTime()))
                            .latest;
    if (latest)
        in.growthLatestUsed = latest->volumeUsed;
    in.indexedBytes = IndexReadiness::totals(index.snapshot(), volume).bytes();
    in.insightsCount = index.insights().size();
    in.reviewRows = DuplicateReview::shared().rows().size();
    in.reviewReclaimable = DuplicateReview::shared().reclaimable();
    // Left unset without a stamp, which figure tells apart from a stamp holding zero bytes: the
    // first gives the dash, the second a byte text.
    if (const auto& stamp = DuplicateScanStampStore::shared().stamp())
        in.stampReclaimable = stamp->reclaimable;
    in.range = settings.dashboardRange();
    in.units = settings.sizeUnits();
    return in;
}

} // namespace qm
