#pragma once

// The values of planning an extraction: where it goes (`ExtractionDestination`), what one archive's
// directory says (`ArchiveInspection`), what one extraction will do (`ExtractionPlan`), an extraction
// waiting for the user's answer about items in the way (`ExtractionConflict`) and that answer. Plain
// values; nothing here touches the disk.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm {

struct ExtractionDestination {
    enum class Kind {
        folder,   // into `folder`; into a new folder named after the archive when `wrapped`
        beside,   // what the settings name (settled before use), else next to the archive, wrapped
        here,     // next to the archive, not wrapped
    };
    Kind kind = Kind::beside;
    QString folder;
    bool wrapped = false;

    static ExtractionDestination into(const QString& folder, bool wrapped) { return {Kind::folder, folder, wrapped}; }
    static ExtractionDestination besideArchive() { return {Kind::beside, {}, false}; }
    static ExtractionDestination hereBeside() { return {Kind::here, {}, false}; }
    bool operator==(const ExtractionDestination&) const = default;
};

struct ArchiveInspection {
    QString archive;
    std::int64_t fileCount = 0;
    std::int64_t directoryCount = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    QStringList topLevelNames;
    bool hasSingleTopLevelDirectory = false;
    QStringList unsupportedMethods;
    bool operator==(const ArchiveInspection&) const = default;
};

struct ExtractionPlan {
    QString archive;
    QString destinationRoot;          // the new wrapping folder, or the container itself
    QString container;                // the existing folder that holds the extraction
    QHash<QString, QString> renames;  // top-level names given free names by Keep Both
    bool createdDestination = false;  // the extraction creates destinationRoot
    std::int64_t fileCount = 0;
    std::int64_t uncompressedBytes = 0;
    QStringList conflicts;            // existing items in the way; empty once submitted
    bool operator==(const ExtractionPlan&) const = default;
};

enum class ConflictResolution { merge, replace, keepBoth };

struct ExtractionConflict {
    ExtractionPlan plan;
    QStringList remaining;            // the request's archives still to handle, in order
    ExtractionDestination destination;
    bool operator==(const ExtractionConflict&) const = default;
};

} // namespace qm
