#pragma once

// The table of contents of a ZIP archive, read by our own parser of the end-of-central-directory
// record, the zip64 records and the central directory (no archive library: the plausibility limits
// below are ours and are checked before anything is believed). Entry data is not read here; the
// extractor asks `dataOffset` per entry, right before writing it.
//
// Limits: a central directory of at most 256 MiB, at most 200,000 entries, declared expansion at most
// compressed × 1032 + 4096 for stored and deflated entries, declared sizes capped at 2^50. One refused
// entry refuses the archive. Blocking; run off the main thread. Failures are `ArchiveError`s.

#include "Core/Archive/ArchiveError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qm {

struct ZipEntry {
    QString rawName;            // decoded, not yet made safe
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::int64_t headerOffset = 0;
    // When it last changed: the extended-timestamp field's UTC seconds when the entry has one, else
    // the DOS date and time in the writing machine's local time (date 0: none). Turning a DOS stamp into
    // a date asks the time zone, so the extractor does it once per distinct stamp.
    std::optional<std::int64_t> unixModified;
    std::uint16_t dosDate = 0;
    std::uint16_t dosTime = 0;
    std::optional<std::uint16_t> posixMode; // made on a Unix host
    bool isEncrypted = false;

    bool isDirectory() const;
    bool isSymlink() const;
    bool operator==(const ZipEntry&) const = default;
};

struct ZipSummary {
    QList<ZipEntry> entries;
    std::int64_t fileCount = 0;
    std::int64_t directoryCount = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    QStringList topLevelNames;
    bool hasSingleTopLevelDirectory = false;
    bool isEncrypted = false;
    QStringList unsupportedMethods;
};

struct ZipMethod {
    // "bzip2", "LZMA", ... or "method N".
    static QString name(int method);
};

struct ZipArchive {
    QString path;
    ZipSummary summary;

    static constexpr std::int64_t smallestArchive = 22;
    static constexpr std::int64_t tailSearched = 65536 + 1024;
    static constexpr std::int64_t largestDirectory = 268435456;
    static constexpr std::int64_t mostEntries = 200000;
    static constexpr std::int64_t reservedEntries = 100000;
    static constexpr std::int64_t sizeCap = std::int64_t(1) << 50;
    static constexpr std::int64_t ratio = 1032;
    static constexpr std::int64_t ratioSlack = 4096;

    // Reads the archive's table of contents.
    static ArchiveResult<ZipArchive> read(const QString& path);

    // --- the pieces, for the extractor and the tests; these throw ArchiveError
    // Reads exactly `count` bytes at `offset` of the open descriptor.
    static QByteArray readAt(int fd, std::int64_t offset, std::int64_t count);
    static std::optional<qsizetype> findEndOfCentralDirectory(const QByteArray& tail);
    static QList<ZipEntry> parseDirectory(const QByteArray& directory, std::int64_t expected, std::int64_t fileSize);
    static QString decodeName(QByteArrayView bytes, bool preferUTF8);
    static std::optional<QDateTime> dosDate(std::uint16_t date, std::uint16_t time);
    static ZipSummary summarise(const QList<ZipEntry>& entries);
    // The file offset of the entry's first data byte, from its local header.
    static std::int64_t dataOffset(const ZipEntry& entry, int fd, std::int64_t fileSize);
    // The same from the local header's first `localHeaderSize` bytes, already read.
    static constexpr std::int64_t localHeaderSize = 30;
    static std::int64_t dataOffset(const ZipEntry& entry, const char* header, std::int64_t fileSize);
};

} // namespace qm
