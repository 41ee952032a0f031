/*
 * Builds zip archives byte by byte, in memory or straight into a file, with header values a test
 * may override so that they disagree with the data. build and write each hand a Writer to
 * writeArchive, which lays out local headers with their payloads, then the central directory, then
 * the end records. The Writer's position ties these together: offsets noted while the entries are
 * written go into the directory, and the directory's own start goes into the end records. Long
 * runs of zeros can follow an entry's data without being held in memory when the target is a file.
 */
#include "support/ZipWriter.h"

#include <QFile>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

namespace qmtest {

namespace {

// Zip numbers are little-endian: put32 of 0x04034b50 gives the bytes 50 4b 03 04. Higher bits than
// the field holds are dropped.
void put16(QByteArray& out, std::uint64_t v) { out.append(char(v & 0xFF)); out.append(char((v >> 8) & 0xFF)); }
void put32(QByteArray& out, std::uint64_t v) { put16(out, v & 0xFFFF); put16(out, (v >> 16) & 0xFFFF); }
void put64(QByteArray& out, std::uint64_t v) { put32(out, v & 0xFFFFFFFFu); put32(out, v >> 32); }

// The checksum of data followed by that many zeros, fed in blocks of 1 MiB so a huge run needs no
// buffer of its size: 2.5 MiB takes two full blocks and a half one.
std::uint32_t crcWithZeros(const QByteArray& data, std::int64_t zeros)
{
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    static const QByteArray block(1 << 20, '\0');
    while (zeros > 0) {
        const std::int64_t n = std::min<std::int64_t>(zeros, block.size());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n));
        zeros -= n;
    }
    return std::uint32_t(crc);
}

struct Writer {
    int fd = -1;           // writing to a file
    QByteArray memory;     // or building in memory
    // Bytes laid out so far, kept in both modes, as every offset in the archive is read from it.
    std::int64_t position = 0;

    void append(const QByteArray& bytes)
    {
        if (fd >= 0)
            (void)::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(position));
        else
            memory.append(bytes);
        position += bytes.size();
    }
    void skip(std::int64_t zeros)
    {
        // In a file only the position moves: the gap is never written and reads back as zeros. In
        // memory the zeros are really allocated, so very large runs belong in write, not build.
        if (fd >= 0)
            position += zeros;
        else
            memory.append(QByteArray(qsizetype(zeros), '\0')), position += zeros;
    }
};

// The zip64 sizes (and, in the directory, the offset) and the extended timestamp of an entry.
QByteArray extraOf(const ZipWriter::Entry& e, std::int64_t size, std::int64_t packed, std::optional<std::int64_t> offset)
{
    QByteArray extra;
    if (e.zip64) {
        put16(extra, 1);
        // Two 8-byte sizes make 16, and the offset, known to the directory only, makes 24.
        put16(extra, offset ? 24 : 16);
        put64(extra, std::uint64_t(size));
        put64(extra, std::uint64_t(packed));
        if (offset)
            put64(extra, std::uint64_t(*offset));
    }
    if (e.unixTime) {
        put16(extra, 0x5455);
        // Five bytes follow: one flag byte saying that only the modification time is present, and
        // the time in 32 bits.
        put16(extra, 5);
        extra.append(char(1));
        put32(extra, std::uint32_t(*e.unixTime));
    }
    return extra;
}

void writeArchive(const ZipWriter& zip, Writer& w)
{
    struct Placed {
        std::int64_t offset;
        std::int64_t packed;
        std::int64_t size;
        std::uint32_t crc;
    };
    QList<Placed> placed;
    for (const ZipWriter::Entry& e : zip.entries) {
        // An explicit payload wins over the method; otherwise method 8 deflates the data and any
        // other stores it as it is.
        const QByteArray payload = e.payload ? *e.payload : e.method == 8 ? ZipWriter::deflate(e.data) : e.data;
        Placed p;
        // The zeros count in the checksum and both sizes: 3 stored bytes with 5 zeros give 8 and
        // 8. value_or computes its fallback even when an override is set, so a long run costs time
        // regardless.
        p.crc = e.crc.value_or(crcWithZeros(e.data, e.sparseZeros));
        p.size = e.size.value_or(e.data.size() + e.sparseZeros);
        p.packed = e.packed.value_or(payload.size() + e.sparseZeros);
        // Such an entry gets a directory record pointing at an earlier entry's local header and
        // writes nothing here. The index must name an entry before this one, since placed is
        // filled in order; appending keeps placed in step with zip.entries for the directory loop.
        if (e.sharesLocalOf >= 0) {
            p.offset = placed[e.sharesLocalOf].offset;
            placed.append(p);
            continue;
        }
        p.offset = w.position;
        QByteArray local;
        put32(local, 0x04034b50);
        put16(local, e.zip64 ? 45 : 20);
        put16(local, e.flags);
        put16(local, e.method);
        put16(local, e.dosTime);
        put16(local, e.dosDate);
        put32(local, p.crc);
        // All ones in a 32-bit size sends the reader to the zip64 extra field for the real value.
        put32(local, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(p.packed));
        put32(local, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(p.size));
        put16(local, e.name.size());
        QByteArray extra = extraOf(e, p.size, p.packed, std::nullopt);
        put16(local, extra.size());
        local.append(e.name);
        local.append(extra);
        w.append(local);
        w.append(payload);
        w.skip(e.sparseZeros);
        placed.append(p);
    }
    // Taken before the directory is written, because the end records must name where it begins.
    const std::int64_t directoryStart = w.position;
    QByteArray directory;
    for (qsizetype i = 0; i < zip.entries.size(); ++i) {
        const ZipWriter::Entry& e = zip.entries[i];
        const Placed& p = placed[i];
        const QByteArray extra = extraOf(e, p.size, p.packed, p.offset);
        put32(directory, 0x02014b50);
        put16(directory, e.madeBy);
        put16(directory, e.zip64 ? 45 : 20);
        put16(directory, e.flags);
        put16(directory, e.method);
        put16(directory, e.dosTime);
        put16(directory, e.dosDate);
        put32(directory, p.crc);
        put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(p.packed));
        put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(p.size));
        put16(directory, e.name.size());
        put16(directory, extra.size());
        // No entry comment, first disk, no internal attributes.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes: a plain file's
        // 0100644 is 0x81A4 and is stored as 0x81A40000. A name ending in a slash defaults to a
        // folder's mode.
        put32(directory, std::uint32_t(e.mode.value_or(e.name.endsWith('/') ? 040755 : 0100644)) << 16);
        put32(directory, e.zip64 ? 0xFFFFFFFFu : std::uint32_t(p.offset));
        directory.append(e.name);
        directory.append(extra);
    }
    w.append(directory);
    // The override can claim a count other than the real one, and setting it also brings in the
    // zip64 end records, however small the archive.
    const std::int64_t count = zip.zip64Count.value_or(zip.entries.size());
    QByteArray end;
    if (zip.zip64Count) {
        const std::int64_t recordAt = w.position;
        put32(end, 0x06064b50);
        // The record's length after this field: 2 + 2 + 4 + 4 bytes and four 8-byte values.
        put64(end, 44);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, std::uint64_t(count));
        put64(end, std::uint64_t(count));
        put64(end, std::uint64_t(directory.size()));
        put64(end, std::uint64_t(directoryStart));
        // The locator, which leads a reader from the classic end record back to the zip64 one at
        // recordAt.
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, std::uint64_t(recordAt));
        put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // Without the override the count is capped: 70000 entries are written as 65535.
    put16(end, zip.zip64Count ? 0xFFFF : std::min<std::int64_t>(count, 0xFFFF));
    put16(end, zip.zip64Count ? 0xFFFF : std::min<std::int64_t>(count, 0xFFFF));
    put32(end, directory.size());
    put32(end, zip.zip64Count ? 0xFFFFFFFFu : std::uint32_t(directoryStart));
    put16(end, zip.comment.size());
    end.append(zip.comment);
    // Not counted in the comment length, so these bytes lie beyond the archive's declared end.
    end.append(zip.trailing);
    w.append(end);
}

} // namespace

std::uint32_t ZipWriter::crcOf(const QByteArray& data)
{
    return crcWithZeros(data, 0);
}

QByteArray ZipWriter::deflate(const QByteArray& data)
{
    z_stream s{};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, as zip
    // entries hold it.
    deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so a single call with Z_FINISH can complete the stream; the resize
    // then cuts it to the bytes produced.
    QByteArray out(qsizetype(deflateBound(&s, uLong(data.size()))) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    ::deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

QByteArray ZipWriter::build() const
{
    Writer w;
    writeArchive(*this, w);
    return w.memory;
}

bool ZipWriter::write(const QString& path) const
{
    Writer w;
    w.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (w.fd < 0)
        return false;
    writeArchive(*this, w);
    const bool ok = ::ftruncate(w.fd, off_t(w.position)) == 0;
    ::close(w.fd);
    return ok;
}

} // namespace qmtest
