#pragma once

#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Sources/InstalledApps.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace qm {

// Three of the file-health readings, measured from the notable files of the user's content: old
// downloads, old screen recordings, and installers of applications that are already installed.
struct RawReadings {
    struct Reading {
        CategoryStat stat;          // every match
        QList<FileEntry> entries;   // the first `limit` matches, in input order
        bool operator==(const Reading&) const = default;
    };

    Reading oldDownloads;
    Reading screenRecordings;
    Reading installers;

    // Every installer is matched by its file name alone.
    bool installersGuessed() const { return installers.stat.count > 0; }

    static RawReadings empty() { return {}; }
    static const QSet<QString>& installerExtensions();
    // Lower-cased name prefixes of screen recordings.
    static const QStringList& screenRecordingPrefixes();

    // `now` and the entries' dates are seconds since 2001-01-01 UTC; days are local days.
    static RawReadings compute(const QList<FileEntry>& userSizable, const std::optional<QString>& downloads,
                               const InstalledAppsCatalog* installedApps, const IntelligenceThresholds& thresholds,
                               Instant now, int limit);

    bool operator==(const RawReadings&) const = default;
};

} // namespace qm
