#pragma once

// A burst of many file arrivals in one folder tree within a short window.

#include "Core/Index/IndexRecords.h"

#include <QString>

#include <array>
#include <optional>

namespace qm {

class PlistNode;
class PropertyListWriter;

enum class BulkKind { unpackedArchive, copiedFolder, repository, packageInstall, unknown };

namespace BulkKinds {
inline constexpr std::array<BulkKind, 5> all = {BulkKind::unpackedArchive, BulkKind::copiedFolder,
                                                BulkKind::repository, BulkKind::packageInstall,
                                                BulkKind::unknown};
QString rawValue(BulkKind kind);
// Any other text reads as unknown.
BulkKind fromRawValue(const QString& raw);
QString label(BulkKind kind);
} // namespace BulkKinds

struct BulkEvent {
    static constexpr qint64 slotSeconds = 600;

    QString id;          // directory, "|" and the first slot number
    QString directory;
    QString volume;      // volume key: empty for the startup volume
    Instant startedAt = 0;
    Instant endedAt = 0;
    qint64 day = 0;
    int hour = 0;
    qint64 files = 0;
    qint64 bytes = 0;
    BulkKind kind = BulkKind::unknown;

    static qint64 slotOf(Instant at);
    static QString makeId(const QString& directory, qint64 firstSlot);

    void write(PropertyListWriter& writer) const;
    // "directory" and "startedAt" are required; other absent keys take their defaults; a present key
    // of the wrong type fails the element, except "kind", which reads as unknown.
    static std::optional<BulkEvent> decode(const PlistNode& node);

    bool operator==(const BulkEvent&) const = default;
};

} // namespace qm
