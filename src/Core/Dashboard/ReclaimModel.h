#pragma once

// The reclaim model: the space a person could free on one volume, as seven rows (duplicates, build
// output, the Trash, old downloads, installers already installed, screen captures, empty items).
// ReclaimableBuilder fills one ReclaimableSnapshot per dashboard build, off the main thread; after
// that every value here is immutable and copied freely between threads. Nothing here fails: a row
// without a figure says why in its status.

#include "Core/Index/IndexRecords.h"
#include "Core/Index/ScreenCapture.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qm {

// The kinds of rebuildable build output (kept here: reclaim items name them as their evidence).
enum class RebuildableKind {
    derivedData, simulatorCaches, nodeModules, swiftBuild, pods, gradle, pycache, cargoTarget, next, nuxt,
    dartTool, terraform, venv, buildFolder, other
};

enum class ReclaimCategory { duplicates, rebuildable, trash, oldDownloads, installers, screenRecordings, emptyItems };

namespace ReclaimCategories {
inline constexpr std::array<ReclaimCategory, 7> all = {
    ReclaimCategory::duplicates,   ReclaimCategory::rebuildable, ReclaimCategory::trash,
    ReclaimCategory::oldDownloads, ReclaimCategory::installers,  ReclaimCategory::screenRecordings,
    ReclaimCategory::emptyItems,
};
QString rawValue(ReclaimCategory category);
std::optional<ReclaimCategory> fromRawValue(const QString& raw);
} // namespace ReclaimCategories

enum class ReclaimStatus { measured, notScanned, noDownloadsFolder, needsAccess, notMeasured };
QString reclaimStatusRawValue(ReclaimStatus status);

// Why an item belongs to its row, beyond the row's own rule.
struct ReclaimEvidence {
    enum class Kind { installedApp, buildOutput, capture };
    Kind kind = Kind::installedApp;
    QString app;                                          // installedApp
    RebuildableKind buildKind = RebuildableKind::other;   // buildOutput
    ScreenCapture::Kind capture = ScreenCapture::Kind::screenshot;   // capture

    static ReclaimEvidence installedApp(const QString& name) { return {Kind::installedApp, name, {}, {}}; }
    static ReclaimEvidence buildOutput(RebuildableKind k) { return {Kind::buildOutput, {}, k, {}}; }
    static ReclaimEvidence ofCapture(ScreenCapture::Kind k) { return {Kind::capture, {}, RebuildableKind::other, k}; }
    bool operator==(const ReclaimEvidence& o) const
    {
        if (kind != o.kind)
            return false;
        switch (kind) {
        case Kind::installedApp: return app == o.app;
        case Kind::buildOutput: return buildKind == o.buildKind;
        case Kind::capture: return capture == o.capture;
        }
        return true;
    }
};

// One file or folder of a row; its identity in lists is its path.
struct ReclaimItem {
    QString path;
    qint64 bytes = 0;
    Instant touched = distantPast;
    bool isFolder = false;
    Confidence confidence = Confidence::exact;
    std::optional<ReclaimEvidence> evidence;

    const QString& id() const { return path; }
    bool operator==(const ReclaimItem&) const = default;
};

struct ReclaimNote {
    enum class Kind { asOf, matched, captures, largestListed, olderInOldDownloads, files, atLeast };
    Kind kind = Kind::atLeast;
    Instant date = distantPast;   // asOf
    qint64 first = 0;             // matched: exact; captures: recordings; largestListed, olderInOldDownloads; files: files
    qint64 second = 0;            // matched: guessed; captures: screenshots; files: folders

    static ReclaimNote asOf(Instant d) { return {Kind::asOf, d, 0, 0}; }
    static ReclaimNote matched(qint64 exact, qint64 guessed) { return {Kind::matched, distantPast, exact, guessed}; }
    static ReclaimNote captures(qint64 recordings, qint64 screenshots)
    {
        return {Kind::captures, distantPast, recordings, screenshots};
    }
    static ReclaimNote largestListed(qint64 n) { return {Kind::largestListed, distantPast, n, 0}; }
    static ReclaimNote olderInOldDownloads(qint64 n) { return {Kind::olderInOldDownloads, distantPast, n, 0}; }
    static ReclaimNote files(qint64 files, qint64 folders) { return {Kind::files, distantPast, files, folders}; }
    static ReclaimNote atLeast() { return {Kind::atLeast, distantPast, 0, 0}; }
    bool operator==(const ReclaimNote&) const = default;
};

struct ReclaimRow {
    ReclaimCategory category = ReclaimCategory::duplicates;
    ReclaimStatus status = ReclaimStatus::notMeasured;
    CategoryStat stat;
    Confidence confidence = Confidence::exact;
    QList<ReclaimItem> items;   // at most 500
    QList<ReclaimNote> notes;
    bool isOutOfDate = false;
    std::optional<Instant> scannedAt;

    // A row of `status` with no figure.
    static ReclaimRow plain(ReclaimCategory category, ReclaimStatus status)
    {
        ReclaimRow row;
        row.category = category;
        row.status = status;
        return row;
    }
    bool operator==(const ReclaimRow&) const = default;
};

struct ReclaimableSnapshot {
    QList<ReclaimRow> rows;
    CategoryStat total;
    Confidence confidence = Confidence::computed;
    Confidence weakest = Confidence::exact;
    qint64 oldDownloadDays = 30;
    qint64 screenRecordingDays = 14;

    static ReclaimableSnapshot empty() { return {}; }
    // The first row of `category`, or a `notMeasured` placeholder when the snapshot holds none.
    ReclaimRow row(ReclaimCategory category) const;
    bool operator==(const ReclaimableSnapshot&) const = default;
};

// Confidence from most to least certain: exact 5, computed 4, observed 3, inferred 2, estimated 1,
// guessed 0.
int confidenceStrength(Confidence confidence);

} // namespace qm
