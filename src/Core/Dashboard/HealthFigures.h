#pragma once

// File-health plates and version families: the health card's figures and the version analyser's
// answer, which the dashboard build fills in.

#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qm {

enum class HealthReading { untouched2y, zeroByte, emptyFolders, hugeFiles, screenRecordings, oldDownloads, installers, trash };

namespace HealthReadings {
inline constexpr std::array<HealthReading, 8> all = {
    HealthReading::untouched2y, HealthReading::zeroByte,        HealthReading::emptyFolders,
    HealthReading::hugeFiles,   HealthReading::screenRecordings, HealthReading::oldDownloads,
    HealthReading::installers,  HealthReading::trash,
};
QString rawValue(HealthReading reading);
std::optional<HealthReading> fromRawValue(const QString& raw);
QString label(HealthReading reading, const IntelligenceThresholds& thresholds);
} // namespace HealthReadings

struct HealthPlate {
    HealthReading reading = HealthReading::untouched2y;
    std::optional<CategoryStat> stat;
    Confidence confidence = Confidence::exact;
    bool needsPermission = false;
    bool isPartial = false;
    bool operator==(const HealthPlate&) const = default;
};

struct FileHealth {
    QList<HealthPlate> plates;
    CategoryStat stale;
    qint64 emptyFiles = 0;
    qint64 emptyFolders = 0;
    CategoryStat huge;
    CategoryStat screenRecordings;
    CategoryStat oldDownloads;
    CategoryStat installers;
    std::optional<CategoryStat> trash;

    // Display order: most bytes first, plates without a stat last, equal bytes by count (stable).
    static QList<HealthPlate> ordered(QList<HealthPlate> plates);
    bool operator==(const FileHealth&) const = default;
};

struct VersionFamily {
    QString id;
    QString stem;
    QString directory;
    QList<FileEntry> entries;
    FileEntry newest;
    qint64 bytes = 0;
    qint64 couldFree = 0;
    bool operator==(const VersionFamily&) const = default;
};

// Pure functions of names, sizes and dates, run on the dashboard build's thread; never open a file.
namespace VersionAnalyzer {
struct Reduced {
    QString stem;
    bool isVersioned = false;
};
// "Essay v3 final copy.pages" -> "essay", versioned; nothing when the name has no version ending.
std::optional<Reduced> reduce(const QString& fileName);
// Members sorted oldest first, the newest kept, the rest what could be freed.
VersionFamily family(const QString& id, const QString& stem, const QString& directory, QList<FileEntry> entries);
QList<VersionFamily> families(const QList<FileEntry>& files);
} // namespace VersionAnalyzer

} // namespace qm
