#pragma once

// One storage reading of one volume on one local day, as the history keeps it.

#include "Core/Index/IndexRecords.h"

#include <QMap>
#include <QString>

#include <optional>

namespace qm {

class PlistNode;
class PropertyListWriter;

enum class ReadingKind { daily, reindex, legacy };
QString readingKindRawValue(ReadingKind kind);

struct StorageDay {
    qint64 dayIndex = 0;
    Instant recordedAt = 0;
    qint64 volumeUsed = 0;
    qint64 volumeFree = 0;
    qint64 indexedBytes = 0;
    qint64 indexedFiles = 0;
    QMap<QString, qint64> byKind;      // kind raw value -> bytes
    QMap<QString, qint64> kindCounts;  // kind raw value -> files
    QString volume;                    // volume key: empty for the startup volume
    qint64 indexVersion = 4;
    ReadingKind reading = ReadingKind::legacy;

    // The volume key, "|" and the day number.
    QString id() const;

    // Writes the row as a dictionary holding all eleven keys.
    void write(PropertyListWriter& writer) const;
    // Reads one stored row. Only "dayIndex" is required; a present key of the wrong type fails the
    // row, except "reading", which reads as daily when it is not one of the known texts.
    static std::optional<StorageDay> decode(const PlistNode& node);

    bool operator==(const StorageDay&) const = default;
};

// Order of the stored rows: day, then volume key.
bool storageDayLess(const StorageDay& a, const StorageDay& b);

} // namespace qm
