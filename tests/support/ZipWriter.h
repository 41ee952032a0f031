#pragma once

// A raw ZIP writer for tests and benchmarks: it writes exactly the records it is told, including the
// lies a hostile archive tells (sizes, CRCs, counts and offsets that do not match the data, two
// directory headers on one local header, bytes after the comment). Deflate comes from zlib.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace qmtest {

struct ZipWriter {
    struct Entry {
        QByteArray name;
        QByteArray data;                       // the uncompressed content
        std::uint16_t method = 0;              // 0 stored, 8 deflated (by zlib); others store `data` as is
        std::optional<QByteArray> payload;     // the bytes written as the entry's data instead
        std::optional<std::uint32_t> crc;      // declared CRC (default: of `data`)
        std::optional<std::int64_t> size;      // declared uncompressed size (default: data's)
        std::optional<std::int64_t> packed;    // declared compressed size (default: payload's)
        std::int64_t sparseZeros = 0;          // stored: this many zero bytes follow `data` (a hole)
        std::uint16_t flags = 0;
        std::uint16_t madeBy = 0x031E;         // Unix host
        std::optional<std::uint16_t> mode;     // high half of the external attributes
        int sharesLocalOf = -1;                // index of an earlier entry whose local header it names
        std::uint16_t dosTime = 0;
        std::uint16_t dosDate = 0x5A21;        // 2025-01-01
        std::optional<std::int32_t> unixTime;  // extended-timestamp extra field
        bool zip64 = false;                    // sizes and offset through the zip64 extra field

        static Entry file(const QByteArray& name, const QByteArray& data, std::uint16_t method = 0)
        {
            Entry e;
            e.name = name;
            e.data = data;
            e.method = method;
            return e;
        }
        static Entry folder(const QByteArray& name)
        {
            Entry e;
            e.name = name;
            e.mode = 040755;
            return e;
        }
        static Entry link(const QByteArray& name, const QByteArray& target)
        {
            Entry e = file(name, target);
            e.mode = 0120777;
            return e;
        }
    };

    QList<Entry> entries;
    QByteArray comment;
    QByteArray trailing;                        // bytes after the end record's comment
    std::optional<std::int64_t> zip64Count;     // write zip64 end records declaring this count

    // The archive's bytes. Entries with `sparseZeros` cannot be built in memory: use write().
    QByteArray build() const;
    // Writes the archive; sparse zeros become a hole in the file.
    bool write(const QString& path) const;

    static std::uint32_t crcOf(const QByteArray& data);
    static QByteArray deflate(const QByteArray& data);
};

} // namespace qmtest
