/*
 * Turns the dashboard's measured figures into a short, ranked list of sentences, each with a
 * detail, its evidence, a confidence and a place to go when chosen. The builder tests each figure
 * against a threshold, fills a translated template for those that pass, then sorts by bytes and
 * cuts the list to the allowed length. The functions hold no state between calls; all input comes
 * from the figures, the thresholds and the byte formatter.
 */
#include "Core/Dashboard/Insights.h"

#include "Core/History/GrowthAnalysis.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>
#include <initializer_list>

namespace qm {

QString InsightKinds::rawValue(InsightKind kind)
{
    // Indexed by the enumerator's number, so the names must stay in the enum's declared order and
    // a new kind needs its name at the same position. Nothing checks the range.
    static const char* const names[] = {"rebuildable", "trash", "oldDownloads", "installers", "screenRecordings",
                                        "untouched", "notOpened", "huge", "convertible", "versions",
                                        "growingFastest", "bulkOperation", "zeroByte", "emptyFolders"};
    return QString::fromLatin1(names[int(kind)]);
}

QString InsightKinds::rawValue(ListTarget target)
{
    // The same positional rule as for the kinds above: order and length must follow ListTarget.
    static const char* const names[] = {"stale", "huge", "zeroByte", "emptyFolders", "notOpened",
                                        "screenRecordings", "oldDownloads", "installers", "trash", "rebuildable"};
    return QString::fromLatin1(names[int(target)]);
}

namespace {

// Looks the template up and fills its "%@" and "%lld" places in order.
QString fill(const char* key, std::initializer_list<QString> args = {})
{
    // The key doubles as the English text: Qt returns it unchanged when no translation is found.
    const QString templ = QCoreApplication::translate("Insights", key);
    QString out;
    auto arg = args.begin();
    for (qsizetype i = 0; i < templ.size();) {
        // Either placeholder takes the next argument, whatever its type, so a translation must
        // keep the arguments in the source order. "%lld files over %@" with "12" and "1 GB" gives
        // "12 files over 1 GB". Once the arguments run out, remaining placeholders are copied as
        // they stand.
        if (templ[i] == QLatin1Char('%') && arg != args.end()) {
            if (QStringView(templ).mid(i, 2) == u"%@") {
                // Arguments go straight to the output and are not scanned again, so a folder name
                // containing "%@" cannot use up a later argument.
                out += *arg++;
                i += 2;
                continue;
            }
            if (QStringView(templ).mid(i, 4) == u"%lld") {
                out += *arg++;
                i += 4;
                continue;
            }
        }
        out += templ[i++];
    }
    return out;
}

QString num(qint64 n)
{
    return QString::number(n);
}

QString lastComponent(const QString& path)
{
    // A path without a slash is returned whole; one ending in a slash gives an empty string.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString abbreviatedHome(const QString& path, const QString& home)
{
    // A home of "/" would match the start of every absolute path, so it is not abbreviated.
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The character after the prefix must be a slash: with home "/Users/ann", "/Users/ann/Music"
    // becomes "~/Music" but "/Users/anna" stays whole. The size test comes first to keep the index
    // in range.
    if (path.startsWith(home) && path.size() > home.size() && path[home.size()] == QLatin1Char('/'))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace

QList<Insight> InsightBuilder::build(const InsightFigures& f, const IntelligenceThresholds& t, const ByteText& format)
{
    // The floor for most byte-based insights. It is inclusive, so a figure of exactly this size is
    // listed, and a floor of 0 would admit empty figures too.
    const qint64 M = t.insightMinimumBytes;
    QList<Insight> out;
    // The last argument, `bytes`, is the ranking key of the final sort, not text to show. Each
    // kind is added at most once below, so the order of these blocks does not affect the result.
    auto add = [&](InsightKind kind, const char* symbol, QString text, std::optional<QString> detail, QString evidence,
                   Confidence confidence, InsightTarget target, qint64 bytes) {
        out.append(Insight{kind, QString::fromLatin1(symbol), std::move(text), std::move(detail), std::move(evidence),
                           confidence, target, bytes});
    };

    if (f.rebuildable.bytes >= M)
        add(InsightKind::rebuildable, "hammer", fill("%@ of build output can be rebuilt by your tools.", {format(f.rebuildable.bytes)}),
            fill("%lld build folders", {num(f.rebuildableFolders)}), fill("Summed from the index"), Confidence::exact,
            InsightTarget::toList(ListTarget::rebuildable), f.rebuildable.bytes);
    // An absent trash figure gives no insight. A partial reading is worded as a lower bound.
    if (f.trash && f.trash->bytes >= M)
        add(InsightKind::trash, "trash",
            f.trashIsPartial ? fill("At least %@ is waiting in the Trash.", {format(f.trash->bytes)})
                             : fill("%@ is waiting in the Trash.", {format(f.trash->bytes)}),
            fill("%lld items", {num(f.trash->count)}), fill("Read from the Trash on %@", {f.volumeName}),
            Confidence::exact, InsightTarget::toList(ListTarget::trash), f.trash->bytes);
    if (f.oldDownloads.bytes >= M)
        // Old downloads go by the later of each file's modification and arrival dates.
        add(InsightKind::oldDownloads, "arrow.down.circle",
            fill("%@ in Downloads has not changed in %lld+ days.", {format(f.oldDownloads.bytes), num(t.oldDownloadDays)}),
            fill("%lld files", {num(f.oldDownloads.count)}), fill("From each file's modification or arrival date"),
            Confidence::exact, InsightTarget::toList(ListTarget::oldDownloads), f.oldDownloads.bytes);
    // A match by name alone changes both the evidence text and the confidence, which must stay in
    // step.
    if (f.installers.bytes >= M)
        add(InsightKind::installers, "shippingbox",
            fill("%@ of installers in Downloads belong to apps you already have.", {format(f.installers.bytes)}),
            fill("%lld files", {num(f.installers.count)}),
            f.installersGuessed ? fill("Matched by name") : fill("Matched by the installed app's full name"),
            f.installersGuessed ? Confidence::guessed : Confidence::exact, InsightTarget::toList(ListTarget::installers),
            f.installers.bytes);
    if (f.screenRecordings.bytes >= M)
        add(InsightKind::screenRecordings, "record.circle",
            fill("%@ of screen recordings are older than %lld days.",
                 {format(f.screenRecordings.bytes), num(t.screenRecordingDays)}),
            fill("%lld files", {num(f.screenRecordings.count)}), fill("From each file's modification date"),
            Confidence::exact, InsightTarget::toList(ListTarget::screenRecordings), f.screenRecordings.bytes);
    // The inner call makes "2 years" a phrase of its own, translated separately before it goes
    // into the sentence.
    if (f.stale.bytes >= M)
        add(InsightKind::untouched, "clock.arrow.circlepath",
            fill("%@ has not been modified in over %@.", {format(f.stale.bytes), fill("%lld years", {num(t.staleAfterYears)})}),
            fill("%lld files", {num(f.stale.count)}), fill("From each file's modification date"), Confidence::exact,
            InsightTarget::toList(ListTarget::stale), f.stale.bytes);
    if (f.notOpened && f.notOpened->bytes >= M)
        add(InsightKind::notOpened, "eye.slash",
            fill("%@ of large files have not been opened in over a year.", {format(f.notOpened->bytes)}),
            fill("%lld files over %@", {num(f.notOpened->count), format(t.lastUsedMinimumBytes)}),
            fill("Last opened, as the file system recorded it"), Confidence::observed,
            InsightTarget::toList(ListTarget::notOpened), f.notOpened->bytes);
    // Gated by count, not by the byte floor: one huge file is enough. Without names the detail is
    // left out rather than shown empty.
    if (f.huge.count >= 1)
        add(InsightKind::huge, "arrow.down.to.line",
            fill("%lld files are larger than %@, %@ together.", {num(f.huge.count), format(t.largeFileBytes), format(f.huge.bytes)}),
            f.hugeNames.isEmpty() ? std::nullopt : std::optional<QString>(f.hugeNames.join(QStringLiteral(", "))),
            fill("Measured file sizes"), Confidence::exact, InsightTarget::toList(ListTarget::huge), f.huge.bytes);
    // Has no byte floor; any conversion figure is enough. Ranking goes by the saving, not by the
    // size of the files: savings of 3 GB and 1 GB from files of 10 GB and 4 GB rank as 4 GB, with
    // 14 GB shown in the detail.
    if (!f.conversions.isEmpty()) {
        qint64 saving = 0, total = 0, files = 0;
        for (const ConversionEstimate::Figure& c : f.conversions) {
            saving += c.saving();
            total += c.stat.bytes;
            files += c.stat.count;
        }
        add(InsightKind::convertible, "photo.on.rectangle",
            fill("Converting %@ to %@ could save about %@.",
                 {ConversionEstimate::names(f.conversions), ConversionEstimate::targets(f.conversions), format(saving)}),
            fill("%@ in %lld files", {format(total), num(files)}), fill("Estimated with a fixed factor per format"),
            Confidence::estimated, InsightTarget::toCard(DashboardCard::fileTypes), saving);
    }
    // Ranked by what could be freed, not by the families' full size.
    if (f.versionsPresent && f.versionFamiliesCouldFree >= M)
        add(InsightKind::versions, "square.on.square",
            fill("Keeping only the newest of %lld version families could free about %@.",
                 {num(f.versionFamilies), format(f.versionFamiliesCouldFree)}),
            std::nullopt, fill("Guessed from filenames"), Confidence::guessed,
            InsightTarget::toCard(DashboardCard::versions), f.versionFamiliesCouldFree);
    if (f.growingFastest && f.growingFastest->bytes >= M)
        add(InsightKind::growingFastest, "arrow.up.right",
            fill("%@ had %@ written or changed in the last %lld days.",
                 {f.growingFastest->name, format(f.growingFastest->bytes), num(f.growingFastest->days)}),
            abbreviatedHome(f.growingFastest->path, f.home), fill("Observed from file dates"), Confidence::observed,
            InsightTarget::toCard(DashboardCard::growingFastest), f.growingFastest->bytes);
    // Listed whatever its size. The start time is turned into a day in the system's time zone, so
    // the date shown is the user's local one.
    if (f.bulkEvent) {
        const BulkEvent& e = *f.bulkEvent;
        add(InsightKind::bulkOperation, "square.stack.3d.up",
            fill("One operation added %lld files (%@) to %@ on %@.",
                 {num(e.files), format(e.bytes), lastComponent(e.directory),
                  GrowthAnalysis::dayStamp(DayIndex::index(e.startedAt, QTimeZone::systemTimeZone()))}),
            BulkKinds::label(e.kind), fill("Observed from arrival dates"), Confidence::observed,
            InsightTarget::toCard(DashboardCard::activity), e.bytes);
    }
    // Empty files and folders hold no bytes to compare, so they pass by number and carry 0 as
    // their ranking key, which places them after every insight with a positive size.
    if (f.zeroByte >= t.insightMinimumCount)
        add(InsightKind::zeroByte, "doc", fill("%lld files have no content at all.", {num(f.zeroByte)}), std::nullopt,
            fill("Measured file sizes"), Confidence::exact, InsightTarget::toList(ListTarget::zeroByte), 0);
    if (f.emptyFolders >= t.insightMinimumCount)
        add(InsightKind::emptyFolders, "folder", fill("%lld folders are empty.", {num(f.emptyFolders)}), std::nullopt,
            fill("Summed from the index"), Confidence::exact, InsightTarget::toList(ListTarget::emptyFolders), 0);

    // Largest first, with equal sizes in the enum's order: at 0 bytes each, the two count-based
    // insights follow their kinds' declaration.
    std::stable_sort(out.begin(), out.end(), [](const Insight& a, const Insight& b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        return int(a.kind) < int(b.kind);
    });
    // Cut only after sorting, so the smallest are dropped: with a maximum of 5, seven insights
    // lose the last two. A negative maximum is raised to 0 and empties the list.
    if (out.size() > t.insightMaximum)
        out.resize(std::max<qint64>(0, t.insightMaximum));
    return out;
}

} // namespace qm
