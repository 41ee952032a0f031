/*
 * Finds the end record in the last bytes of a ZIP file, follows it (through the zip64 records when
 * needed) to the central directory, and turns that into a list of entries with totals. `read` owns
 * the descriptor and calls `readOpen`, which passes what `parseDirectory` returns to `summarise`.
 * The steps share no state: each works from its arguments and reports a bad archive by throwing,
 * which `read` turns into a result. `dataOffset` stands apart from that path and serves later
 * reads of an entry's data, using sizes and offsets `parseDirectory` has already bounded.
 */
#include "Core/Archive/ZipArchive.h"

#include "Core/Archive/SafePath.h"

#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Little-endian fields over a buffer. A read past the end gives 0 and does not move: the callers
// enforce every bound that matters.
struct ByteReader {
    // Only borrowed: the buffer behind it must outlive the reader.
    QByteArrayView data;
    // Callers also set this directly to jump to a field.
    std::int64_t offset = 0;

    std::uint8_t byte()
    {
        if (offset < 0 || offset >= data.size())
            return 0;
        return std::uint8_t(data[qsizetype(offset++)]);
    }
    std::uint16_t u16()
    {
        // The low byte goes into a local first because C++ leaves the order of evaluating the two
        // sides of `|` open. Bytes 50 4B give 0x4B50.
        const std::uint16_t low = byte();
        return std::uint16_t(low | (std::uint16_t(byte()) << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }
    std::uint64_t u64()
    {
        const std::uint64_t low = u32();
        return low | (std::uint64_t(u32()) << 32);
    }
    std::int64_t remaining() const { return std::max<std::int64_t>(0, data.size() - offset); }
    // A view into the reader's bytes (no copy): valid while they are.
    std::optional<QByteArrayView> bytes(std::int64_t count)
    {
        if (count < 0 || count > remaining())
            return std::nullopt;
        const QByteArrayView out = data.sliced(qsizetype(offset), qsizetype(count));
        offset += count;
        return out;
    }
};

// Adds two sizes, stopping at the largest value instead of overflowing. Neither may be negative,
// or the subtraction itself could overflow; `parseDirectory` refuses negative sizes.
std::int64_t saturating(std::int64_t a, std::int64_t b)
{
    return a > int64Max - b ? int64Max : a + b;
}

// The upper half of IBM code page 437.
const char16_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Strict check, since `decodeName` picks the encoding by it: overlong forms, surrogates and values
// past 0x10FFFF fail, and an empty name passes. C3 A9 gives cp = 3, then (3 << 6) | 0x29 = 0xE9.
bool validUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        // C0 and C1 could only begin overlong forms of ASCII, so starting at C2 spares two-byte
        // sequences the range check below.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return false;
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // E0 80 80 decodes to 0, which needs no three bytes, and ED A0 80 to the surrogate 0xD800;
        // both are refused here.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Walks the extra area's records (id, size, body) and overwrites an output only when its value is
// found, so the caller's 32-bit values stand otherwise. The `wide` flags tell which of those were
// all ones and so have their real value in the zip64 record.
void parseExtra(QByteArrayView extra, std::int64_t& uncompressed, std::int64_t& compressed,
                std::int64_t& headerOffset, std::optional<std::int64_t>& modified,
                bool wideUncompressed, bool wideCompressed, bool wideOffset)
{
    ByteReader r{extra};
    while (r.remaining() >= 4) {
        const std::uint16_t id = r.u16();
        const std::uint16_t size = r.u16();
        // A record claiming more than is left ends the walk; what earlier records gave is kept.
        if (r.remaining() < size)
            break;
        const std::int64_t end = r.offset + size;
        if (id == 0x5455 && size >= 1) {
            const std::uint8_t flags = r.byte();
            // The stamp is signed, so going through 32 signed bits keeps times before 1970:
            // 0xFFFFFFFF becomes -1.
            if ((flags & 1) && r.offset + 4 <= end)
                modified = std::int32_t(r.u32());
        } else if (id == 0x0001) {
            // The zip64 record holds just the values that did not fit, in this fixed order. When
            // only the offset is wide, its first eight bytes are the offset, so reading a size
            // that is not wide would take the wrong bytes.
            if (wideUncompressed && r.offset + 8 <= end)
                uncompressed = std::int64_t(r.u64());
            if (wideCompressed && r.offset + 8 <= end)
                compressed = std::int64_t(r.u64());
            if (wideOffset && r.offset + 8 <= end)
                headerOffset = std::int64_t(r.u64());
        }
        // Jumps over whatever was not read of this record, such as further timestamps; otherwise
        // the rest of the body would be taken for the next record's id and size.
        r.offset = std::min<std::int64_t>(end, extra.size());
    }
}

} // namespace

// Either sign is enough: the trailing slash, or a Unix mode of the folder type (040755 is 0x41ED,
// whose top four bits are 0x4000). Entries from other hosts have no mode and go by the name alone.
bool ZipEntry::isDirectory() const
{
    return rawName.endsWith(QLatin1Char('/')) || (posixMode && (*posixMode & 0xF000) == 0x4000);
}

// A link's mode 0120777 is 0xA1FF. A name ending in a slash can make this and `isDirectory` both
// true; the extractor then treats the entry as a folder.
bool ZipEntry::isSymlink() const
{
    return posixMode && (*posixMode & 0xF000) == 0xA000;
}

QString ZipMethod::name(int method)
{
    if (method >= 1 && method <= 6)
        return QStringLiteral("shrink/reduce/implode");
    switch (method) {
    case 9: return QStringLiteral("deflate64");
    case 12: return QStringLiteral("bzip2");
    case 14: return QStringLiteral("LZMA");
    case 20:
    case 93: return QStringLiteral("zstd");
    case 95: return QStringLiteral("XZ");
    case 96: return QStringLiteral("JPEG");
    case 98: return QStringLiteral("PPMd");
    case 99: return QStringLiteral("AES");
    default: return QStringLiteral("method %1").arg(method);
    }
}

// Gives the full count or throws, never a short buffer. `pread` leaves the descriptor's own
// position alone, so calls do not depend on each other.
QByteArray ZipArchive::readAt(int fd, std::int64_t offset, std::int64_t count)
{
    if (count < 0)
        throw ArchiveError::corrupted(QStringLiteral("negative read"));
    if (count == 0)
        return {};
    if (count > std::int64_t(std::numeric_limits<qsizetype>::max() / 2))
        throw ArchiveError::corrupted(QStringLiteral("archive ends earlier than its own table of contents says"));
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    std::int64_t done = 0;
    const std::int64_t start = std::max<std::int64_t>(offset, 0);
    while (done < count) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(count - done), off_t(start + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ArchiveError::unknownError(QString::fromLocal8Bit(std::strerror(errno)));
        }
        // End of file before the count was met, for instance because the file shrank after its
        // size was taken.
        if (n == 0)
            throw ArchiveError::corrupted(QStringLiteral("archive ends earlier than its own table of contents says"));
        done += n;
    }
    return out;
}

// Searches backwards and returns a position within `tail`, not within the file. A signature counts
// only if its comment ends exactly where the tail does, so the same four bytes inside a comment
// are normally passed over. In a tail of 1000 bytes, a record at 973 with a 5-byte comment fits:
// 973 + 22 + 5 = 1000.
std::optional<qsizetype> ZipArchive::findEndOfCentralDirectory(const QByteArray& tail)
{
    if (tail.size() < 22)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(tail.constData());
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (p[at] == 0x50 && p[at + 1] == 0x4B && p[at + 2] == 0x05 && p[at + 3] == 0x06) {
            const qsizetype comment = p[at + 20] | (p[at + 21] << 8);
            if (at + 22 + comment == tail.size())
                return at;
        }
    }
    return std::nullopt;
}

QString ZipArchive::decodeName(QByteArrayView bytes, bool preferUTF8)
{
    // Bytes that are valid UTF-8 are taken as such even without the flag. Only the rest fall to
    // code page 437: a lone 0x82 is not UTF-8 and becomes cp437High[2], U+00E9.
    if (validUtf8(bytes) || preferUTF8)
        return QString::fromUtf8(bytes); // invalid sequences become U+FFFD
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b < 0x80 ? QChar(b) : QChar(cp437High[b - 0x80]));
    }
    return out;
}

// Unpacks the date (7 bits of years since 1980, 4 of month, 5 of day) and the time (5 bits of
// hour, 6 of minute, 5 of two-second steps) as local time. Date 0x5A21 is 45, 1, 1: 1 January
// 2025.
std::optional<QDateTime> ZipArchive::dosDate(std::uint16_t date, std::uint16_t time)
{
    if (date == 0)
        return std::nullopt;
    const int year = 1980 + (date >> 9);
    const int month = (date >> 5) & 0x0F;
    const int day = date & 0x1F;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    // Days past the month's end and hours past 23 roll over, as a calendar composing components does.
    const QDateTime start(first, QTime(0, 0), QTimeZone::systemTimeZone());
    // Time 0x6C20 is hour 13, minute 33, step 0: 46800 + 1980 = 48780 seconds.
    const std::int64_t seconds = std::int64_t(time >> 11) * 3600 + std::int64_t((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
    // Counting from the first of the month lets a day the month lacks roll over: 31 February 2025
    // is 1 February plus 30 days, 3 March.
    const QDateTime out = start.addDays(day - 1).addSecs(seconds);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

// Reads headers for as long as their signature matches, and returns at least one entry or throws.
// `expected` only sizes the reservation; it does not decide how many entries are read.
QList<ZipEntry> ZipArchive::parseDirectory(const QByteArray& directory, std::int64_t expected, std::int64_t fileSize)
{
    QList<ZipEntry> entries;
    // The claimed count is capped so that a false one cannot reserve a huge list up front.
    if (expected >= 1)
        entries.reserve(qsizetype(std::min(expected, reservedEntries)));
    ByteReader r{directory};
    // 46 bytes is a header's fixed part; fewer left over cannot hold another entry.
    while (r.remaining() >= 46) {
        if (r.u32() != 0x02014b50)
            break;
        if (entries.size() >= mostEntries)
            throw ArchiveError::corrupted(QStringLiteral("archive holds more than 200000 entries"));
        const std::uint16_t madeBy = r.u16();
        r.u16(); // version needed
        const std::uint16_t flags = r.u16();
        const std::uint16_t method = r.u16();
        const std::uint16_t time = r.u16();
        const std::uint16_t date = r.u16();
        const std::uint32_t crc = r.u32();
        const std::uint32_t compressed32 = r.u32();
        const std::uint32_t uncompressed32 = r.u32();
        const std::uint16_t nameLength = r.u16();
        const std::uint16_t extraLength = r.u16();
        const std::uint16_t commentLength = r.u16();
        r.u16(); // disk
        r.u16(); // internal attributes
        r.u16(); // external attributes, low half
        // Unix hosts keep the file's mode in this upper half.
        const std::uint16_t externalHigh = r.u16();
        const std::uint32_t offset32 = r.u32();
        const std::optional<QByteArrayView> nameBytes = r.bytes(nameLength);
        if (!nameBytes)
            throw ArchiveError::corrupted(QStringLiteral("truncated central directory"));
        const QByteArrayView extra = r.bytes(extraLength).value_or(QByteArrayView());
        // A comment cut off by the end of the directory costs nothing needed: moving to the end
        // keeps this entry and stops the loop.
        if (!r.bytes(commentLength))
            r.offset = directory.size();

        ZipEntry e;
        // Flag bit 11 declares the name to be UTF-8.
        e.rawName = decodeName(*nameBytes, flags & 0x0800);
        std::int64_t uncompressed = uncompressed32;
        std::int64_t compressed = compressed32;
        std::int64_t headerOffset = offset32;
        std::optional<std::int64_t> modified;
        // All ones in a 32-bit field is the format's sign that the zip64 record has the value.
        parseExtra(extra, uncompressed, compressed, headerOffset, modified,
                   uncompressed32 == 0xFFFFFFFFu, compressed32 == 0xFFFFFFFFu, offset32 == 0xFFFFFFFFu);
        // A 64-bit value past the signed range arrives negative and is refused here too.
        // `dataOffset` relies on this bound to add to the offset without overflow.
        if (headerOffset < 0 || headerOffset >= fileSize)
            throw ArchiveError::corrupted(QStringLiteral("entry header outside the file"));
        // Compressed data must lie in the file, so the file's size bounds it; the expanded size
        // may rightly be larger.
        if (compressed < 0 || uncompressed < 0 || compressed > fileSize)
            throw ArchiveError::corrupted(QStringLiteral("entry size outside the file"));
        // The first comparison keeps the multiplication from overflowing. With 10 compressed bytes
        // the limit is 10 × 1032 + 4096 = 14416, so a stated size of 14417 is refused.
        if ((method == 0 || method == 8) && compressed <= (int64Max - ratioSlack) / ratio
            && compressed * ratio + ratioSlack < uncompressed)
            throw ArchiveError::corrupted(QStringLiteral("implausible compression ratio for ") + e.rawName);
        // The high byte names the host system, 3 being Unix; elsewhere the attributes are no mode,
        // so `posixMode` stays empty.
        if ((madeBy >> 8) == 3)
            e.posixMode = externalHigh;
        e.method = method;
        e.crc32 = crc;
        e.compressedSize = compressed;
        e.uncompressedSize = std::min(uncompressed, sizeCap);
        e.headerOffset = headerOffset;
        e.unixModified = modified;
        e.dosDate = date;
        e.dosTime = time;
        // Bits 0 and 6 mark encryption and strong encryption, and method 99 stands for AES. One
        // such entry marks the whole summary, and the extractor then refuses the archive.
        e.isEncrypted = (flags & 0x0041) != 0 || method == 99;
        entries.append(std::move(e));
    }
    if (entries.isEmpty())
        throw ArchiveError::invalid();
    return entries;
}

ZipSummary ZipArchive::summarise(const QList<ZipEntry>& entries)
{
    ZipSummary s;
    s.entries = entries;
    QSet<QString> unsupported;
    QSet<QString> seen;
    QSet<QString> directories;
    QString lastTop;
    for (const ZipEntry& e : entries) {
        const bool directory = e.isDirectory();
        // Folders and empty files have no data to decode, so their method is not reported.
        if (e.method != 0 && e.method != 8 && !directory && e.uncompressedSize > 0)
            unsupported.insert(ZipMethod::name(e.method));
        if (directory) {
            ++s.directoryCount;
        } else {
            ++s.fileCount;
            // Capped sizes can still overflow a sum: 8192 entries of 2^50 make 2^63. Hence the
            // saturating addition.
            s.compressedSize = saturating(s.compressedSize, e.compressedSize);
            s.uncompressedSize = saturating(s.uncompressedSize, e.uncompressedSize);
        }
        s.isEncrypted = s.isEncrypted || e.isEncrypted;
        const QString& name = e.rawName;
        // These names are left out of the top-level list only; the counts and totals above already
        // include them.
        if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(QLatin1Char('/')))
            continue;
        // The name's components as SafePath::components has them, walked in place: an archive of
        // 200,000 entries would otherwise build 200,000 lists.
        QStringView first;
        qsizetype count = 0;
        bool leaves = false;
        for (QStringView piece : QStringView(name).tokenize(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (piece == QLatin1String("."))
                continue;
            // One ".." anywhere rules the name out, even where it would lead back inside, as in
            // "a/../b".
            leaves = leaves || piece == QLatin1String("..");
            if (count++ == 0)
                first = piece;
        }
        if (count == 0 || leaves || first == QLatin1String("__MACOSX"))
            continue;
        if (first != lastTop) {   // neighbours mostly share their first folder
            lastTop = first.toString();
            if (!seen.contains(lastTop)) {
                seen.insert(lastTop);
                s.topLevelNames.append(lastTop);
            }
        }
        // `lastTop` equals `first` here. "a/b.txt" (two pieces) and "a/" (a folder of one piece)
        // both prove that "a" is a folder; a plain file "a" does not.
        if ((!directory && count > 1) || (directory && count == 1))
            directories.insert(lastTop);
    }
    s.hasSingleTopLevelDirectory = s.topLevelNames.size() == 1 && directories.contains(s.topLevelNames.first());
    s.unsupportedMethods = QStringList(unsupported.begin(), unsupported.end());
    // A set has no fixed order; sorting gives the same list for the same archive.
    s.unsupportedMethods.sort();
    return s;
}

std::int64_t ZipArchive::dataOffset(const ZipEntry& entry, int fd, std::int64_t fileSize)
{
    const QByteArray header = readAt(fd, entry.headerOffset, localHeaderSize);
    return dataOffset(entry, header.constData(), fileSize);
}

// The local header has to be asked because its name and extra lengths may differ from the central
// directory's. An entry at 100 with a 5-byte name and 28 extra bytes starts at 100 + 30 + 5 + 28 =
// 163. `header` must hold `localHeaderSize` bytes; they are not copied.
std::int64_t ZipArchive::dataOffset(const ZipEntry& entry, const char* header, std::int64_t fileSize)
{
    const QByteArray bytes = QByteArray::fromRawData(header, localHeaderSize);
    ByteReader r{bytes};
    if (r.u32() != 0x04034b50)
        throw ArchiveError::corrupted(QStringLiteral("local header missing for ") + entry.rawName);
    r.offset = 26;
    const std::int64_t nameLength = r.u16();
    const std::int64_t extraLength = r.u16();
    const std::int64_t start = entry.headerOffset + 30 + nameLength + extraLength; // headerOffset < fileSize: no overflow
    // Compared by subtraction, after the size is known to be within the file, so nothing can
    // overflow.
    if (start < 0 || entry.compressedSize < 0 || entry.compressedSize > fileSize || start > fileSize - entry.compressedSize)
        throw ArchiveError::corrupted(QStringLiteral("entry data outside the file"));
    return start;
}

namespace {

// Works on a descriptor the caller opened and closes, also when this throws.
ZipArchive readOpen(const QString& path, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ArchiveError::invalid();
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || end < ZipArchive::smallestArchive)
        throw ArchiveError::invalid();
    const std::int64_t size = end;
    // The longest comment (65535) and the end record (22) take 65557 of these 66560 bytes, leaving
    // room for the zip64 locator just before them.
    const std::int64_t tailSize = std::min(size, ZipArchive::tailSearched);
    const QByteArray tail = ZipArchive::readAt(fd, size - tailSize, tailSize);
    const std::optional<qsizetype> found = ZipArchive::findEndOfCentralDirectory(tail);
    if (!found)
        throw ArchiveError::invalid();
    // Offset 10 is the total entry count, followed by the directory's size and offset.
    ByteReader r{tail, *found + 10};
    std::int64_t count = r.u16();
    std::int64_t dirSize = r.u32();
    std::int64_t dirOffset = r.u32();
    // A field at its limit points to zip64, but may also be the true value: 65535 entries without
    // a locator are read as they stand.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        ByteReader locator{tail, *found - 20};
        // The locator takes the 20 bytes right before the end record. The position is tested
        // first, as with fewer bytes the reader would start below zero.
        if (*found >= 20 && locator.u32() == 0x07064b50) {
            locator.offset = *found - 20 + 8;
            const std::int64_t at = std::int64_t(locator.u64());
            // 56 bytes is the record's fixed part. In a file shorter than that the bound is
            // negative, so no position passes.
            if (at < 0 || at > size - 56)
                throw ArchiveError::corrupted(QStringLiteral("zip64 end record outside the file"));
            const QByteArray record = ZipArchive::readAt(fd, at, 56);
            ByteReader z{record};
            if (z.u32() != 0x06064b50)
                throw ArchiveError::corrupted(QStringLiteral("zip64 end record missing"));
            // Offset 32 holds the total entry count, then the directory's size and offset, eight
            // bytes each.
            z.offset = 32;
            count = std::int64_t(z.u64());
            dirSize = std::int64_t(z.u64());
            dirOffset = std::int64_t(z.u64());
            if (count < 0 || count > ZipArchive::mostEntries)
                throw ArchiveError::corrupted(QStringLiteral("archive holds more than 200000 entries"));
        }
    }
    if (dirOffset < 0 || dirSize < 0 || dirSize > size || dirOffset > size - dirSize)
        throw ArchiveError::corrupted(QStringLiteral("central directory outside the file"));
    // Checked before the read below, which allocates the whole directory at once.
    if (dirSize > ZipArchive::largestDirectory)
        throw ArchiveError::corrupted(QStringLiteral("central directory is implausibly large"));
    const QByteArray directory = ZipArchive::readAt(fd, dirOffset, dirSize);
    return ZipArchive{path, ZipArchive::summarise(ZipArchive::parseDirectory(directory, count, size))};
}

} // namespace

ArchiveResult<ZipArchive> ZipArchive::read(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; `readOpen` then
    // refuses it as not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return ArchiveError::permission(path);
        return ArchiveError::unknownError(QString::fromLocal8Bit(std::strerror(error)));
    }
    ArchiveResult<ZipArchive> out = ArchiveError::invalid();
    // Caught here so that the descriptor is closed on these failures as well.
    try {
        out = readOpen(path, fd);
    } catch (const ArchiveError& error) {
        out = error;
    } catch (const std::bad_alloc&) {
        out = ArchiveError::unknownError(QStringLiteral("out of memory"));
    }
    ::close(fd);
    return out;
}

} // namespace qm
