/*
 * Names and orders the health readings and judges whether a finished duplicate scan still
 * describes the files at hand. Plates are sorted by FileHealth::ordered, with labels worded from
 * the current thresholds. DuplicateFreshness::measure counts the candidates that pass the scan's
 * exclusions, and isOutOfDate weighs those counts against a fraction. The methods share no
 * changing state, so each answer rests on its arguments or its own object.
 */
#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/Dashboard/HealthFigures.h"
#include "Core/Dashboard/ProjectFigures.h"

#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>

namespace qm {

// ---- Projects, rebuildable output, reclaimable rows: their builders are not part of this area yet,
// so they answer their empty values.

QList<DetectedProject> ProjectAnalyzer::detect(const StorageSnapshot&, const FolderNode&)
{
    return {};
}

// The link must equal projectPath exactly, so a trailing slash or a subfolder does not match.
// Folders without a link are left out, and the rest keep their order.
QList<RebuildableFolder> RebuildableSummary::foldersOf(const QString& projectPath) const
{
    QList<RebuildableFolder> out;
    for (const RebuildableFolder& folder : folders) {
        if (folder.link && *folder.link == projectPath)
            out.append(folder);
    }
    return out;
}

RebuildableSummary RebuildableAnalysis::collect(const QHash<QString, DirectoryAggregate>&, const QString&,
                                                const QList<DetectedProject>&, const QString&)
{
    return RebuildableSummary::empty();
}

ReclaimableSnapshot ReclaimableBuilder::build(const Inputs& inputs)
{
    ReclaimableSnapshot snapshot;
    snapshot.oldDownloadDays = inputs.thresholds.oldDownloadDays;
    snapshot.screenRecordingDays = inputs.thresholds.screenRecordingDays;
    return snapshot;
}

QList<FileEntry> ReclaimableBuilder::emptyFiles(const QHash<QString, DirectoryAggregate>&, int)
{
    return {};
}

// Entries are lower case and have no dot, so an extension must be brought to that form before it
// is looked up.
const QSet<QString>& ReclaimableBuilder::installerExtensions()
{
    static const QSet<QString> set{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                   QStringLiteral("zip")};
    return set;
}

QList<VersionFamily> VersionAnalyzer::families(const QList<FileEntry>&)
{
    return {};
}

// ---- Health readings.

QString HealthReadings::rawValue(HealthReading reading)
{
    switch (reading) {
    case HealthReading::untouched2y: return QStringLiteral("untouched2y");
    case HealthReading::zeroByte: return QStringLiteral("zeroByte");
    case HealthReading::emptyFolders: return QStringLiteral("emptyFolders");
    case HealthReading::hugeFiles: return QStringLiteral("hugeFiles");
    case HealthReading::screenRecordings: return QStringLiteral("screenRecordings");
    case HealthReading::oldDownloads: return QStringLiteral("oldDownloads");
    case HealthReading::installers: return QStringLiteral("installers");
    case HealthReading::trash: return QStringLiteral("trash");
    }
    return {};
}

// Searches through rawValue() itself, so both directions use one table of names. A reading absent
// from all could never be found, and the match is case-sensitive.
std::optional<HealthReading> HealthReadings::fromRawValue(const QString& raw)
{
    for (HealthReading reading : all) {
        if (rawValue(reading) == raw)
            return reading;
    }
    return std::nullopt;
}

QString HealthReadings::label(HealthReading reading, const IntelligenceThresholds& t)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("HealthReading", text); };
    switch (reading) {
    case HealthReading::untouched2y: return tr("untouched %1+ years").arg(t.staleAfterYears);
    case HealthReading::zeroByte: return tr("zero-byte files");
    case HealthReading::emptyFolders: return tr("empty folders");
    // Integer division drops the remainder: a threshold of 2,500,000,000 bytes reads as 2 GB.
    case HealthReading::hugeFiles: return tr("files over %1 GB").arg(t.largeFileBytes / 1'000'000'000);
    case HealthReading::screenRecordings: return tr("screen recordings over %1 days").arg(t.screenRecordingDays);
    case HealthReading::oldDownloads: return tr("downloads untouched %1+ days").arg(t.oldDownloadDays);
    case HealthReading::installers: return tr("installers already installed");
    case HealthReading::trash: return tr("in the Trash");
    }
    return {};
}

// Plates with a stat come first, by bytes and then by count, both descending. The stable sort
// leaves full ties, and the plates without a stat, in the order they came.
QList<HealthPlate> FileHealth::ordered(QList<HealthPlate> plates)
{
    std::stable_sort(plates.begin(), plates.end(), [](const HealthPlate& a, const HealthPlate& b) {
        if (a.stat.has_value() != b.stat.has_value())
            return a.stat.has_value();
        // Both plates lack a stat here. Calling them equal keeps the ordering valid and keeps the
        // lines below from reading an empty optional.
        if (!a.stat)
            return false;
        if (a.stat->bytes != b.stat->bytes)
            return a.stat->bytes > b.stat->bytes;
        return a.stat->count > b.stat->count;
    });
    return plates;
}

// ---- Duplicate freshness.

DuplicateFreshness DuplicateFreshness::measure(const QList<FileEntry>& candidates, const DuplicateFigures& figures,
                                               double fraction)
{
    if (!figures.finishedAt)
        return none();
    // One zone serves the scan and every file, so their day numbers can be compared.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 scanDay = DayIndex::index(*figures.finishedAt, zone);
    QStringList prefixes;
    // The slash limits the prefix to whole folder names: excluding "/a/Photos" must not drop
    // "/a/Photos2/x".
    for (const QString& folder : figures.excludedFolders)
        prefixes.append(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QSet<QString> extensions;
    // Works on a copy, since dots and spaces are trimmed from both ends: " .JPG" becomes "jpg". An
    // entry with nothing left is skipped.
    for (QString ext : figures.excludedExtensions) {
        while (!ext.isEmpty() && (ext.front() == QLatin1Char('.') || ext.front() == QLatin1Char(' ')))
            ext.remove(0, 1);
        while (!ext.isEmpty() && (ext.back() == QLatin1Char('.') || ext.back() == QLatin1Char(' ')))
            ext.chop(1);
        if (!ext.isEmpty())
            extensions.insert(ext.toLower());
    }
    DuplicateFreshness result;
    result.finishedAt = figures.finishedAt;
    result.filesAtScan = figures.filesAtScan;
    result.fraction = fraction;
    for (const FileEntry& entry : candidates) {
        // Only the part after the last slash is searched for an extension, so a dot in a folder
        // name has no effect.
        const bool dropped = std::any_of(prefixes.cbegin(), prefixes.cend(),
                                         [&](const QString& p) { return entry.path.startsWith(p); })
            || (!extensions.isEmpty()
                && extensions.contains(IndexScope::lowerExtension(QStringView(entry.path).mid(
                    entry.path.lastIndexOf(QLatin1Char('/')) + 1))));
        if (dropped)
            continue;
        ++result.filesNow;
        // The comparison is by whole days, so a file touched on the scan's own day counts even if
        // that was before the scan finished.
        if (DayIndex::index(entry.touch(), zone) >= scanDay)
            ++result.touchedSince;
    }
    return result;
}

bool DuplicateFreshness::isOutOfDate() const
{
    // With no files the limit below would be 0, which any count reaches, so that case answers
    // false here.
    if (!finishedAt || filesNow < 1)
        return false;
    // With 100 files now, 90 at the scan, 15 touched and a fraction of 0.25, 10 + 15 reaches 25
    // and the scan is out of date. Additions and removals cancel out in the difference, while a
    // new file touched since the scan counts in both terms.
    return double(std::llabs(filesNow - filesAtScan) + touchedSince) >= fraction * double(filesNow);
}

} // namespace qm
