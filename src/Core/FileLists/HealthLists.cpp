/*
 * Turns a snapshot into the lists behind the health targets and the file kinds. list() picks the
 * snapshot's source for a target and passes it through healthListsTake, which filters, converts
 * and caps; kindList() runs its own loop over one selection so that paths are made late. Rows keep
 * the source's order and nothing is sorted here, so notes that promise the largest first depend on
 * the snapshot. Sizes are worded by Inputs::format, or as plain digits when it is not set.
 */
#include "Core/FileLists/HealthLists.h"

#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>

namespace qm {

namespace {

QString healthListsText(const char* text)
{
    return QCoreApplication::translate("HealthLists", text);
}

QString healthListsSize(const HealthLists::Inputs& inputs, qint64 bytes)
{
    return inputs.format ? inputs.format(bytes) : QString::number(bytes);
}

FilteredFile healthListsSizeItem(const FileEntry& entry, const HealthLists::Inputs& inputs)
{
    return {entry.path, entry.bytes, false, healthListsSize(inputs, entry.bytes), std::nullopt};
}

FilteredFile healthListsDateItem(const FileEntry& entry)
{
    // An entry dated distantPast or earlier gets an empty end text. `bytes` is given as 0, so the
    // sheet's countLine() does not call these rows the largest.
    const QString day = entry.modified > distantPast ? dayStamp(DayIndex::dateFromReference(entry.modified)) : QString();
    return {entry.path, 0, false, day, std::nullopt};
}

// The first `limit` entries of `source` that pass `keep`, made into items by `make`.
template <typename Source, typename Keep, typename Make>
QList<FilteredFile> healthListsTake(const Source& source, Keep keep, Make make)
{
    QList<FilteredFile> out;
    // The cap counts kept items, not entries looked at: with a cap of 3 and the second entry
    // refused, the loop goes on to the fourth.
    for (const auto& entry : source) {
        if (out.size() >= HealthLists::limit)
            break;
        if (keep(entry))
            out.append(make(entry));
    }
    return out;
}

} // namespace

QString HealthLists::rawValue(ListTarget target)
{
    return InsightKinds::rawValue(target);
}

std::optional<ListTarget> HealthLists::targetFromRawValue(QStringView raw)
{
    // Relies on ListTarget running from 0 without gaps and ending in `rebuildable`; an enumerator
    // added after it would not be found until this bound moves.
    for (int i = 0; i <= int(ListTarget::rebuildable); ++i)
        if (raw == rawValue(ListTarget(i)))
            return ListTarget(i);
    return std::nullopt;
}

QString HealthLists::title(ListTarget target, const IntelligenceThresholds& t, const std::function<QString(qint64)>& format)
{
    // There is no default, so a compiler can warn about a target added without a title; the empty
    // return serves values outside the enum.
    switch (target) {
    case ListTarget::stale: return healthListsText("Untouched for %1+ years").arg(t.staleAfterYears);
    case ListTarget::huge: return healthListsText("Files over %1 GB").arg(t.largeFileBytes / 1'000'000'000);
    case ListTarget::zeroByte: return healthListsText("Zero-byte files");
    case ListTarget::emptyFolders: return healthListsText("Empty folders");
    case ListTarget::notOpened:
        return healthListsText("Files over %1 that have not been opened in over a year")
            .arg(format ? format(t.lastUsedMinimumBytes) : QString::number(t.lastUsedMinimumBytes));
    case ListTarget::screenRecordings:
        return countText(t.screenRecordingDays, healthListsText("Screen recordings over %n day"),
                         healthListsText("Screen recordings over %n days"));
    case ListTarget::oldDownloads: return healthListsText("Downloads untouched %1+ days").arg(t.oldDownloadDays);
    case ListTarget::installers: return healthListsText("Installers already installed");
    case ListTarget::trash: return healthListsText("The Trash");
    case ListTarget::rebuildable: return healthListsText("Build output that can be rebuilt");
    }
    return {};
}

QString HealthLists::note(ListTarget target, const QString& floorText)
{
    switch (target) {
    // kindList() shows this note too, so its wording has to suit both.
    case ListTarget::stale:
        return healthListsText("The largest first. The index lists files of %1 or more; smaller ones are counted on "
                               "the card but not listed here.")
            .arg(floorText);
    case ListTarget::huge:
        return healthListsText("The largest first, of your own files. Packages, build folders and tool caches are "
                               "left out.");
    case ListTarget::zeroByte:
        return healthListsText("Files of no bytes in your own folders. Build folders, packages and app data are "
                               "left out.");
    case ListTarget::emptyFolders: return healthListsText("Folders with nothing in them, not even another folder.");
    case ListTarget::notOpened:
        return healthListsText("Last opened, as the desktop recorded it. Apps that read files directly do not update "
                               "it, so a file may be in use and still listed.");
    case ListTarget::screenRecordings:
    case ListTarget::oldDownloads:
    case ListTarget::installers:
        return healthListsText("The largest first, of your own files of %1 or more. Smaller ones are not counted.")
            .arg(floorText);
    case ListTarget::trash: return healthListsText("The Trash opens in the browser.");
    case ListTarget::rebuildable:
        return healthListsText("Folders a tool can make again \u2014 node_modules, target, .build and the like. "
                               "Nothing here is deleted for you.");
    }
    return {};
}

qint64 HealthLists::indexFloor(qint64 candidateSize, qint64 candidateFloor)
{
    // Only a floor of exactly 4'194'304 is swapped, for 4'000'000; the larger of floor and size
    // then wins. With that floor a candidate size of 1'000'000 gives 4'000'000 and one of
    // 5'000'000 gives 5'000'000, while a floor of 2'000'000 with a size of 1'000'000 gives
    // 2'000'000.
    return std::max(candidateSize, candidateFloor == 4'194'304 ? 4'000'000 : candidateFloor);
}

bool HealthLists::isUserContent(const QString& path, bool isPackage, const IndexScope::Configuration& configuration)
{
    if (isPackage)
        return false;
    const QString normalised = IndexScope::normalise(path);
    // Splits the name from its folder: "/home/a/x" has its last slash at 7, giving "x" and
    // "/home/a". A slash at 0, or none, makes the folder "/"; with none, mid(0) takes the whole
    // text as the name.
    const qsizetype slash = normalised.lastIndexOf(QLatin1Char('/'));
    // The name test applies only while its rule is switched on. The test at the end does not
    // depend on that rule and is given the parent folder, not the file.
    if (!configuration.isDisabled(IndexScope::Rule::transientFiles)
        && IndexScope::isTransientName(QStringView(normalised).mid(slash + 1)))
        return false;
    const QString folder = slash <= 0 ? QStringLiteral("/") : normalised.left(slash);
    return IndexScope::countsAsActivity(folder, configuration);
}

FilteredFileList HealthLists::list(ListTarget target, const DashboardSnapshot& snapshot, const Inputs& inputs)
{
    FilteredFileList out;
    // FilteredFileList::holdsEmptyItems compares this id with "health.emptyFolders" and
    // "health.zeroByte". If a raw value changed without it, that list would lose the emptiness
    // check before a move.
    out.id = QStringLiteral("health.") + rawValue(target);
    out.title = title(target, snapshot.thresholds, inputs.format);
    out.note = note(target, healthListsSize(inputs, indexFloor(inputs.candidateSize, inputs.candidateFloor)));
    const auto all = [](const auto&) { return true; };
    const auto size = [&](const FileEntry& e) { return healthListsSizeItem(e, inputs); };
    switch (target) {
    case ListTarget::stale: out.items = healthListsTake(snapshot.staleList, all, size); break;
    // The one source filtered here; the others are taken as they stand, up to the cap.
    case ListTarget::huge:
        out.items = healthListsTake(
            snapshot.hugeList,
            [&](const FileEntry& e) { return isUserContent(e.path, e.isPackage, inputs.configuration); }, size);
        break;
    case ListTarget::zeroByte: out.items = healthListsTake(snapshot.emptyFileList, all, healthListsDateItem); break;
    case ListTarget::emptyFolders:
        out.items = healthListsTake(snapshot.emptyFolders, all, [](const FolderNode& folder) {
            return FilteredFile{folder.path, 0, true, QString(), std::nullopt};
        });
        break;
    case ListTarget::notOpened: out.items = healthListsTake(snapshot.notOpenedInYearList, all, size); break;
    case ListTarget::screenRecordings:
        out.items = healthListsTake(snapshot.rawReadings.screenRecordings.entries, all, size);
        break;
    case ListTarget::oldDownloads: out.items = healthListsTake(snapshot.rawReadings.oldDownloads.entries, all, size); break;
    case ListTarget::installers: out.items = healthListsTake(snapshot.rawReadings.installers.entries, all, size); break;
    case ListTarget::trash: break;
    case ListTarget::rebuildable:
        out.items = healthListsTake(snapshot.rebuildableSummary.folders, all, [&](const RebuildableFolder& folder) {
            return FilteredFile{folder.path, folder.bytes, true, healthListsSize(inputs, folder.bytes), std::nullopt};
        });
        break;
    }
    return out;
}

FilteredFileList HealthLists::kindList(FileKind kind, const DashboardSnapshot& snapshot, const Inputs& inputs)
{
    FilteredFileList out;
    out.id = QStringLiteral("kind.") + kind.rawValue();
    out.title = healthListsText("%1 \u00B7 largest files").arg(kind.label());
    out.note = note(ListTarget::stale, healthListsSize(inputs, indexFloor(inputs.candidateSize, inputs.candidateFloor)));
    // The kind and the package flag are read without making the path; the path only for a candidate.
    const FileSelection& source = snapshot.sizableByBytes;
    QString path;
    // Stops once `limit` items are found, so the result holds the largest files only if the
    // selection comes largest first.
    for (qsizetype i = 0; i < source.size() && out.items.size() < limit; ++i) {
        // An unknown raw kind counts as `other`, so such files appear in that list. Packages are
        // dropped here, before a path is made, which is why isUserContent is given false below.
        if (FileKind::fromRawValue(source.kindAt(i)).value_or(FileKind::other) != kind || source.isPackageAt(i))
            continue;
        source.pathInto(i, path);
        if (!isUserContent(path, false, inputs.configuration))
            continue;
        const qint64 bytes = source.bytesAt(i);
        out.items.append({path, bytes, false, healthListsSize(inputs, bytes), std::nullopt});
    }
    return out;
}

} // namespace qm
