/*
 * Stores many files compactly: a list is one block holding either open items with their names
 * behind them, or packed rows whose columns are just as wide as their values need. Appending fills
 * an open block, squeeze packs it, and reads decode either form. Copies share a block by reference
 * count, with mapped blocks counted by FileListStore, so changes go through makeRoom, which first
 * gives the list an open block of its own. Kinds are kept as numbers into a process-wide table,
 * and a selection refers to files by list and position.
 */
#include "Core/Index/FileList.h"

#include "Core/Index/FileListStore.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

// ---- FileEntry

QString FileEntry::name() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

size_t qHash(const FileEntry& e, size_t seed)
{
    return qHashMulti(seed, e.path, e.bytes, e.modified, e.arrived, e.kind, e.isPackage);
}

// ---- FileKinds

namespace {

// Numbers are handed out under a lock; texts are read without one: a chunk, once published, never
// moves or changes.
struct KindTable {
    static constexpr int chunkSize = 256;
    // 256 chunks of 256 texts give 65,536 numbers, exactly the range of quint16.
    static constexpr int chunkCount = 256;
    std::array<std::atomic<QString*>, chunkCount> chunks{};
    std::mutex lock;
    QHash<QString, quint16> numbers;
    int used = 0;

    // "other" takes number 0, which a full table and a file without a kind also fall back on.
    KindTable() { numberLocked(QStringLiteral("other")); }

    // The caller must hold the lock; the constructor needs none because no other thread has the
    // table yet.
    quint16 numberLocked(const QString& kind)
    {
        auto it = numbers.constFind(kind);
        if (it != numbers.constEnd())
            return *it;
        if (used >= chunkSize * chunkCount)
            return 0;   // "other"
        const int n = used++;
        QString* chunk = chunks[std::size_t(n / chunkSize)].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new QString[chunkSize];
            // Pairs with the acquire load in FileKinds::text: a reader that sees the pointer also
            // sees the constructed strings. The slot's own text is written before its number is
            // handed out.
            chunks[std::size_t(n / chunkSize)].store(chunk, std::memory_order_release);
        }
        chunk[n % chunkSize] = QString(kind.constData(), kind.size());   // a copy of its own
        numbers.insert(chunk[n % chunkSize], quint16(n));
        return quint16(n);
    }
};

KindTable& kindTable()
{
    static KindTable* table = new KindTable;   // lives to the end: lists may be read at exit
    return *table;
}

} // namespace

quint16 FileKinds::number(const QString& kind)
{
    // The walk names a handful of kinds over and over: the last few are remembered per thread, so
    // that a number mostly costs no lock and no hashing.
    struct Recent {
        QString text;
        quint16 number = 0;
    };
    // A ring of 16 per thread: next is the slot to overwrite, filled the number of slots in use.
    thread_local std::array<Recent, 16> recent{};
    thread_local std::size_t next = 0;
    thread_local std::size_t filled = 0;
    // The walk hands the same per-thread kind strings in every time: their characters' address
    // answers before any comparison (a kept copy holds them, so the address is never another's).
    for (std::size_t i = 0; i < filled; ++i)
        if (recent[i].text.constData() == kind.constData() && recent[i].text.size() == kind.size())
            return recent[i].number;
    for (std::size_t i = 0; i < filled; ++i)
        if (recent[i].text == kind)
            return recent[i].number;
    KindTable& table = kindTable();
    quint16 n;
    {
        std::lock_guard guard(table.lock);
        n = table.numberLocked(kind);
    }
    QString alias = kind;   // shares the caller's characters, unless they are raw data
    // Raw data may change or vanish under the string, and its address could then match another
    // text. The table's copy is kept instead.
    if (!alias.data_ptr().d_ptr())
        alias = FileKinds::text(n);
    recent[next] = Recent{std::move(alias), n};
    next = (next + 1) % recent.size();
    // After the third entry next is 3 and so is filled; the sixteenth wraps next to 0 and sets
    // filled to 16, where it stays.
    filled = std::max(filled, next == 0 ? recent.size() : next);
    return n;
}

// The number must come from FileKinds::number, as a chunk not yet made is a null pointer. The
// reference stays valid because chunks are not freed.
const QString& FileKinds::text(quint16 number)
{
    KindTable& table = kindTable();
    const QString* chunk = table.chunks[number / KindTable::chunkSize].load(std::memory_order_acquire);
    return chunk[number % KindTable::chunkSize];
}

// ---- FileList

namespace {

// Four characters a word at a time: every file a walk lists asks, and most names are a dozen or more.
bool fitsLatin1(QStringView text)
{
    const char16_t* at = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    quint64 high = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, at + i, 8);
        // Gathers the bits of all words, so that one test after the loop finds a character above
        // 0xff anywhere among them.
        high |= word;
    }
    if (high & 0xff00ff00ff00ff00ull)
        return false;
    for (; i < n; ++i)
        if (at[i] > 0xff)
            return false;
    return true;
}

// The low bytes of characters that fit Latin-1.
void copyLatin1(char* out, QStringView text)
{
    const char16_t* at = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, at + i, 8);
        // Squeezes out each character's high byte: the characters 0x41 and 0x42 arrive as
        // 0x00420041 and leave as 0x4241. The text must have passed fitsLatin1, or high bytes
        // would be lost.
        const auto bytes = quint32((word & 0xff) | (word >> 8 & 0xff00) | (word >> 16 & 0xff0000) | (word >> 24 & 0xff000000));
        std::memcpy(out + i, &bytes, 4);
    }
    for (; i < n; ++i)
        out[i] = char(at[i]);
}

// The part of `path` below `folder`, or an empty view when the path is not below it.
QStringView relativeTo(QStringView path, const QString& folder)
{
    if (folder.isEmpty() || path.size() <= folder.size() || !path.startsWith(folder))
        return {};
    if (folder.endsWith(u'/'))
        return path.mid(folder.size());
    // The slash test keeps "/a/bc" from counting as below "/a/b". The folder with a bare trailing
    // slash names no file and also gives an empty view.
    if (path[folder.size()] != u'/' || path.size() == folder.size() + 1)
        return {};
    return path.mid(folder.size() + 1);
}

} // namespace

namespace {

quint32 lengthBytes(quint32 n)
{
    // Seven bits of the length go in each byte: 127 needs one byte, 128 two, 16,384 three. The
    // count must agree with the loop in add that writes the prefix.
    quint32 bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Names, sizes and counts of a list stay under 2 GiB.
constexpr std::size_t maxNameBytes = 0x7fffffff;

static_assert(std::endian::native == std::endian::little, "packed rows are read as little-endian words");

// The bytes a row needs for values up to `v`.
unsigned widthFor(quint64 v) { return unsigned(std::bit_width(v) + 7) / 8; }

quint64 readField(const uchar* at, unsigned width)
{
    // Each width spelled out, so that the copies are plain loads rather than a call.
    quint64 v = 0;
    // Width 0 means that the column is zero in each row and takes no space. Narrower copies fill
    // the low bytes and leave the rest of v zero.
    switch (width) {
    case 0: break;
    case 1: v = at[0]; break;
    case 2: std::memcpy(&v, at, 2); break;
    case 3: std::memcpy(&v, at, 3); break;
    case 4: std::memcpy(&v, at, 4); break;
    case 5: std::memcpy(&v, at, 5); break;
    case 6: std::memcpy(&v, at, 6); break;
    case 7: std::memcpy(&v, at, 7); break;
    default: std::memcpy(&v, at, 8); break;
    }
    return v;
}

// A date as a count of 2^-30 s, where that count is exact and fits: the seconds (within 2^33 of the
// reference date, 272 years) and a fraction that is a multiple of 2^-30 s. Whatever fits comes back
// bit for bit; the walk's dates (whole seconds and nanoseconds, in a double) do from 2001-02-19 on.
constexpr int fractionBits = 30;

Instant dateFromSteps(qint64 q)
{
    // The shift rounds down and the masked fraction is never negative, so dates before the
    // reference work too: q = -1 gives -1 + (1 - 2^-30), which is -2^-30.
    return double(q >> fractionBits) + double(q & ((qint64(1) << fractionBits) - 1)) * 0x1p-30;
}

// Scaling by a power of two is exact, so the count is the scaled date itself when that is a whole
// number within range (NaN and the infinities fail the range test); the count's date is then the
// date again, bit for bit, but for -0.0. Asked for every date of every list a walk packs: no call
// into the maths library.
std::optional<qint64> dateSteps(Instant date)
{
    const double scaled = date * 0x1p30;
    if (!(scaled >= -0x1p63 && scaled < 0x1p63))
        return std::nullopt;
    const auto q = qint64(scaled);
    if (double(q) != scaled || (q == 0 && std::signbit(date)))
        return std::nullopt;
    return q;
}

} // namespace

unsigned FileList::Layout::offset(int column) const
{
    unsigned at = 0;
    for (int c = 0; c < column; ++c)
        at += width(c);
    return at;
}

quint64 FileList::Data::field(qsizetype i, int column) const
{
    return readField(rows() + std::size_t(i) * layout.stride() + layout.offset(column), layout.width(column));
}

Instant FileList::Data::date(qsizetype i, int column) const
{
    // Undoes what pack did: with a lowest date of 1000 steps and a shift of 3, a stored 5 means
    // 1000 + 40. The sum is unsigned because the distance may exceed the signed range.
    const quint64 steps = field(i, column) << layout.dateShift(column);
    return dateFromSteps(qint64(quint64(dateBases()[column - modifiedColumn]) + steps));
}

FileList::Data* FileList::allocate(const QString& folder, quint32 itemRoom, quint32 nameRoom)
{
    // Header, items and names share one allocation, so a block is freed as a whole. The caller
    // receives the single reference.
    void* p = std::malloc(sizeof(Data) + std::size_t(itemRoom) * sizeof(Item) + nameRoom);
    if (!p)
        throw std::bad_alloc();
    Data* data = new (p) Data;
    data->ref.store(1, std::memory_order_relaxed);
    data->room = Room{itemRoom, nameRoom};
    data->folder = folder;
    return data;
}

void FileList::release(Data* data)
{
    if (!data)
        return;
    if (data->isMapped()) {
        // Mapped blocks are counted by the store, so the count in the block is left alone.
        FileListStore::leave(data);
        return;
    }
    // fetch_sub returns the count before the decrease; 1 means that this was the last holder.
    if (data->ref.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Must be worked out before the destructor runs. A packed block with live 0 lies in a chunk. A
    // packed heap block cannot look like that: squeeze packs no empty list, and each name takes at
    // least its length byte.
    const bool inChunk = data->packed && data->live == 0;
    data->~Data();
    if (inChunk)
        FileListStore::dropFromChunk(data);
    else
        std::free(data);
}

FileList::FileList(const FileList& other) : d(other.d)
{
    if (d && d->isMapped())
        FileListStore::join(d);
    else if (d)
        d->ref.fetch_add(1, std::memory_order_relaxed);
}

FileList& FileList::operator=(const FileList& other)
{
    // The copy takes its reference before the old block is let go, so assigning a list to itself
    // keeps the block. The old one is released when the copy goes out of scope.
    FileList copy(other);
    std::swap(d, copy.d);
    return *this;
}

FileList::~FileList() { release(d); }

FileList::FileList(std::initializer_list<FileEntry> entries)
{
    reserve(qsizetype(entries.size()));
    for (const FileEntry& e : entries)
        append(e);
}

FileList::FileList(const QList<FileEntry>& entries)
{
    reserve(entries.size());
    for (const FileEntry& e : entries)
        append(e);
}

// Afterwards d is an open block that no other list shares, with room for the given additions.
// makeRoom(0, 0) is thus the step before any change in place. It needs an existing block and may
// replace it, so pointers and references into the old one must be fetched again.
void FileList::makeRoom(quint32 items, std::size_t nameBytes)
{
    const quint32 count = d->count;
    const std::size_t namesNeeded = std::size_t(d->namesUsed) + nameBytes;
    // The limit also keeps the 32-bit sums and doublings below from overflowing.
    if (namesNeeded > maxNameBytes || std::size_t(count) + items > maxNameBytes)
        throw std::length_error("a file list of more than 2 GB of names");
    if (d->packed) {
        unpack(items, nameBytes);
        return;
    }
    const bool shared = d->ref.load(std::memory_order_acquire) != 1;
    const bool itemsFit = count + items <= d->room.items;
    const bool namesFit = namesNeeded <= d->room.names;
    if (!shared && itemsFit && namesFit)
        return;
    // Doubling keeps repeated appends cheap: a full block of 8 items asked for one more gets room
    // for 16. Whichever part still fits keeps its room, so a shared block is copied with its spare
    // room.
    const quint32 itemRoom = itemsFit ? d->room.items : std::max({count + items, count * 2, 2u});
    const quint32 nameRoom =
        namesFit ? d->room.names
                 : quint32(std::min<std::size_t>(std::max<std::size_t>({namesNeeded, std::size_t(d->namesUsed) * 2, 32}),
                                                 maxNameBytes));
    // unpack expects the room beyond what is in use, hence the subtractions.
    unpack(itemRoom - count, nameRoom - d->namesUsed);
}

// Moves the files into a block of this list's own, unpacked, with room for `items` more files and
// `nameBytes` more bytes of names.
void FileList::unpack(quint32 items, std::size_t nameBytes)
{
    const quint32 count = d->count;
    Data* open = allocate(d->ownFolder(), count + items, quint32(d->namesUsed + nameBytes));
    for (quint32 i = 0; i < count; ++i)
        open->items()[i] = itemAt(i);
    // Copied whole, including names of dropped files, so that the items' name offsets stay valid.
    std::memcpy(open->names(), d->names(), d->namesUsed);
    open->count = count;
    open->namesUsed = d->namesUsed;
    open->live = d->packed ? d->namesUsed : d->live;   // a packed list's names are all live
    // The old block is released last, since items, names and folder are read from it above.
    release(d);
    d = open;
}

// Takes two passes: the first finds the range of each column and so its width, the second writes
// the rows. The block must be open and not empty. False, for a negative size or a date that is no
// exact count of steps, leaves the list as it was.
bool FileList::pack()
{
    const quint32 count = d->count;
    const Item* items = d->items();
    quint64 bytesBits = 0;
    qint64 lowest[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    qint64 highest[2] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()};
    quint64 dateBits[2] = {0, 0};
    quint32 tagLowest = std::numeric_limits<quint32>::max();
    quint32 tagHighest = 0;
    std::size_t names = 0;
    std::size_t lastNameAt = 0;
    // Each date's steps, worked out once for both passes.
    thread_local std::vector<qint64> steps;
    steps.resize(std::size_t(count) * 2);
    for (quint32 i = 0; i < count; ++i) {
        const Item& item = items[i];
        if (item.bytes < 0)
            return false;
        // A width depends on the highest set bit alone, so combining the values serves as well as
        // finding the largest: 5 | 8 is 13, which needs four bits just as 8 does.
        bytesBits |= quint64(item.bytes);
        const Instant dates[2] = {item.modified, item.arrived};
        for (int k = 0; k < 2; ++k) {
            const std::optional<qint64> q = dateSteps(dates[k]);
            if (!q)
                return false;
            steps[std::size_t(i) * 2 + std::size_t(k)] = *q;
            lowest[k] = std::min(lowest[k], *q);
            highest[k] = std::max(highest[k], *q);
            dateBits[k] |= quint64(*q);
        }
        // Kind in the low 16 bits, flags above. Rows store the distance from the lowest tag, so a
        // list with one kind and the same flags throughout spends no bytes on this column.
        const quint32 tag = item.kind | quint32(item.flags) << 16;
        tagLowest = std::min(tagLowest, tag);
        tagHighest = std::max(tagHighest, tag);
        // Names are written in item order, so the last one's start is the largest offset the name
        // column must hold.
        lastNameAt = names;
        names += nameOf(item).stored;
    }
    Layout layout{0, tagLowest};
    unsigned shifts[2];
    const unsigned widths[columnCount] = {
        widthFor(bytesBits),
        0,
        0,
        widthFor(tagHighest - tagLowest),
        widthFor(lastNameAt),
    };
    // Each of the five widths, at most 8, takes four bits of the shape; the two date shifts, at
    // most 63, take six bits each from bit 20 on. The date columns are added in the loop below.
    layout.shape = widths[bytesColumn] | widths[tagColumn] << (4 * tagColumn) | widths[nameColumn] << (4 * nameColumn);
    for (int k = 0; k < 2; ++k) {
        // Every date is a multiple of the steps: the lowest bit any of them has set.
        shifts[k] = dateBits[k] ? unsigned(std::countr_zero(dateBits[k])) : 0;
        // The lowest date is a multiple of the step as well, so the shift loses nothing. Whole
        // seconds have at least 30 low zero bits: a list spanning one day, 86,400 seconds, fits in
        // 3 bytes per date.
        const quint64 span = (quint64(highest[k]) - quint64(lowest[k])) >> shifts[k];
        layout.shape |= widthFor(span) << (4 * (modifiedColumn + k)) | shifts[k] << (20 + 6 * k);
    }
    const unsigned stride = layout.stride();
    const std::size_t bytes = sizeof(Data) + 2 * sizeof(qint64) + std::size_t(count) * stride + names;
    // The store may have no space to offer; the block then comes from the heap.
    void* p = FileListStore::chunkSpace(bytes);
    const bool inChunk = p != nullptr;
    if (!p)
        p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    Data* packed = new (p) Data;
    packed->ref.store(1, std::memory_order_relaxed);
    packed->count = count;
    packed->namesUsed = quint32(names);
    // Zero marks a block inside a chunk; release relies on it to choose how to give the memory
    // back.
    packed->live = inChunk ? 0 : quint32(names);
    packed->packed = 1;
    packed->layout = layout;
    packed->folder = d->folder;
    // The two lowest dates follow the header, then come the rows, then the names. dateBases is
    // where the readers find these values again.
    std::memcpy(reinterpret_cast<char*>(packed + 1), lowest, sizeof lowest);
    uchar* row = reinterpret_cast<uchar*>(packed + 1) + sizeof lowest;
    char* nameOut = reinterpret_cast<char*>(row) + std::size_t(count) * stride;
    quint32 nameAt = 0;
    for (quint32 i = 0; i < count; ++i) {
        const Item& item = items[i];
        const quint64 dates[2] = {quint64(steps[std::size_t(i) * 2]), quint64(steps[std::size_t(i) * 2 + 1])};
        const quint64 values[columnCount] = {
            quint64(item.bytes),
            (dates[0] - quint64(lowest[0])) >> shifts[0],
            (dates[1] - quint64(lowest[1])) >> shifts[1],
            (item.kind | quint64(item.flags) << 16) - tagLowest,
            nameAt,
        };
        // The row is laid out in whole words first (each word's bytes past its column's width are
        // overwritten by the next column, or fall beyond the stride), then copied once.
        std::array<uchar, columnCount * 8> laid;
        // At most four columns of 8 bytes come before the last one, so its full word still ends
        // within the 40 bytes.
        unsigned at = 0;
        for (int c = 0; c < columnCount; ++c) {
            std::memcpy(laid.data() + at, &values[c], 8);
            at += layout.width(c);
        }
        std::memcpy(row, laid.data(), stride);
        row += stride;
        const Name name = nameOf(item);
        // Copies the length prefix along with the characters. Names of dropped files are not
        // reached from any item and stay behind.
        std::memcpy(nameOut + nameAt, d->names() + item.nameAt, name.stored);
        nameAt += name.stored;
    }
    // Only now may the old block go: items and names were read from it until here.
    release(d);
    d = packed;
    return true;
}

FileList::Item FileList::itemAt(qsizetype i) const
{
    if (!d->packed)
        return d->items()[i];
    // The row's fields in one pass, each column's place following from the widths before it.
    const Layout layout = d->layout;
    quint64 field[columnCount];
    unsigned widths[columnCount];
    unsigned stride = 0;
    for (int c = 0; c < columnCount; ++c) {
        widths[c] = layout.width(c);
        stride += widths[c];
    }
    const uchar* at = d->rows() + std::size_t(i) * stride;
    for (int c = 0; c < columnCount; ++c) {
        // Rows follow each other without alignment, which is why fields are copied out rather than
        // read through a typed pointer.
        field[c] = readField(at, widths[c]);
        at += widths[c];
    }
    const auto date = [&](int column) {
        const quint64 steps = field[column] << layout.dateShift(column);
        return dateFromSteps(qint64(quint64(d->dateBases()[column - modifiedColumn]) + steps));
    };
    const quint32 tag = layout.tagBase + quint32(field[tagColumn]);
    // The narrowing casts split the tag again: the low 16 bits are the kind, the next 8 the flags.
    return Item{qint64(field[bytesColumn]), date(modifiedColumn), date(arrivedColumn), quint32(field[nameColumn]),
                quint16(tag), quint8(tag >> 16)};
}

qint64 FileList::bytesAt(qsizetype i) const
{
    // Reads one column without decoding the row or its name, which suits the comparisons in
    // largest and newest.
    return d->packed ? qint64(d->field(i, bytesColumn)) : d->items()[i].bytes;
}

Instant FileList::modifiedAt(qsizetype i) const
{
    return d->packed ? d->date(i, modifiedColumn) : d->items()[i].modified;
}

Instant FileList::arrivedAt(qsizetype i) const
{
    return d->packed ? d->date(i, arrivedColumn) : d->items()[i].arrived;
}

// The block must exist already. Text is either the part below the list's folder or, with whole
// set, a full path to which pathInto adds no folder.
void FileList::add(QStringView text, bool whole, qint64 bytes, Instant modified, Instant arrived, quint16 kind,
                   bool isPackage)
{
    const bool latin1 = fitsLatin1(text);
    const quint32 size = quint32(text.size());
    // "a.txt" takes 1 + 5 bytes; five characters with one outside Latin-1 take 1 + 10, as the
    // entire name is then stored in UTF-16.
    const std::size_t stored = lengthBytes(size) + std::size_t(size) * (latin1 ? 1 : 2);
    makeRoom(1, stored);
    // Taken after makeRoom, which may have put another block in place.
    Data& data = *d;
    Item item{bytes, modified, arrived, data.namesUsed, kind, 0};
    if (whole)
        item.flags |= Item::whole;
    if (isPackage)
        item.flags |= Item::package;
    if (!latin1)
        item.flags |= Item::wide;
    char* out = data.names() + data.namesUsed;
    // Low seven bits first, with the top bit set while more follow: a length of 300 is written as
    // 0xAC 0x02.
    for (quint32 n = size; ; n >>= 7) {
        *out++ = char((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
        if (n < 0x80)
            break;
    }
    if (latin1) {
        copyLatin1(out, text);
    } else {
        std::memcpy(out, text.utf16(), std::size_t(size) * 2);
    }
    data.namesUsed += quint32(stored);
    data.live += quint32(stored);
    data.items()[data.count++] = item;
}

FileList::Name FileList::nameOf(const Item& item) const
{
    const char* at = d->names() + item.nameAt;
    quint32 size = 0;
    quint32 shift = 0;
    quint32 prefix = 0;
    for (;;) {
        const auto byte = quint8(at[prefix++]);
        size |= quint32(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
    }
    // The size counts UTF-16 units, while stored counts bytes including the prefix, which is what
    // copying a name needs.
    return Name{at + prefix, size, prefix + size * ((item.flags & Item::wide) ? 2u : 1u)};
}

FileList::Data& FileList::writable(const QString& folder)
{
    // The folder counts only when the block is made; later calls keep the list's first folder. The
    // block returned may still be shared, so it is for reading until add has made room.
    if (!d)
        d = allocate(folder, 0, 0);
    return *d;
}

void FileList::append(const FileEntry& entry, const QString& folder)
{
    Data& data = writable(folder);
    const QStringView relative = relativeTo(entry.path, data.folderText());
    const bool whole = relative.isEmpty();
    // A path outside the list's folder is stored in full, so one list can hold files from several
    // folders.
    add(whole ? QStringView(entry.path) : relative, whole, entry.bytes, entry.modified, entry.arrived,
        FileKinds::number(entry.kind), entry.isPackage);
}

void FileList::append(const FileFacts& file, const QString& folder)
{
    Data& data = writable(folder);
    const quint16 kind = file.kind ? FileKinds::number(*file.kind) : 0;
    // A walk's lists are made for the folder's own path: the same characters answer at once.
    const bool sameFolder = !folder.isEmpty()
                            && (data.isMapped() ? data.folderText() == folder
                                                : (data.folder.constData() == folder.constData()
                                                   && data.folder.size() == folder.size())
                                                      || data.folder == folder);
    if (sameFolder) {
        // The name goes in as it is, without building a path first.
        add(file.name, false, file.bytes, file.modified, file.arrived, kind, file.isPackage);
        return;
    }
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += file.name;
    // The path is cut against the list's own folder: for a list of "/a", the file "x" in "/a/b" is
    // stored as "b/x".
    const QStringView relative = relativeTo(path, data.folderText());
    const bool whole = relative.isEmpty();
    add(whole ? QStringView(path) : relative, whole, file.bytes, file.modified, file.arrived, kind, file.isPackage);
}

void FileList::append(const FileList& other)
{
    if (other.isEmpty())
        return;
    // An empty list takes over the other's block, and with it the other's folder, without copying
    // any file.
    if (isEmpty()) {
        *this = other;
        return;
    }
    reserve(size() + other.size());
    for (const FileEntry& e : other)
        append(e);
}

void FileList::insert(qsizetype at, const FileFacts& file, const QString& folder)
{
    append(file, folder);
    // Moves the new last item into place: x inserted at 1 into a, b, c gives a, x, b, c. Names
    // stay where they are, as items carry their offsets. The position must lie between 0 and the
    // old count.
    std::rotate(d->items() + at, d->items() + d->count - 1, d->items() + d->count);
}

void FileList::insert(qsizetype at, const FileEntry& entry, const QString& folder)
{
    append(entry, folder);
    std::rotate(d->items() + at, d->items() + d->count - 1, d->items() + d->count);
}

// Names laid out again in item order, those of dropped files left out.
void FileList::compactNames()
{
    // Built aside because sorting or inserting may have put items in another order than their
    // names, and writing in place could overwrite a name still to be read. The block must be open
    // and unshared.
    std::string names;
    names.reserve(d->live);
    for (quint32 i = 0; i < d->count; ++i) {
        Item& item = d->items()[i];
        const Name name = nameOf(item);
        const quint32 at = quint32(names.size());
        names.append(d->names() + item.nameAt, name.stored);
        item.nameAt = at;
    }
    std::memcpy(d->names(), names.data(), names.size());
    d->namesUsed = quint32(names.size());
}

// Names of dropped files stay in the block until they are more than half of its names.
void FileList::compactIfSparse()
{
    // With 600 bytes in use, 250 live ones lead to compaction and 300 do not. Below 256 bytes the
    // work is not done at all.
    if (d->namesUsed >= 256 && d->namesUsed > 2 * d->live)
        compactNames();
}

void FileList::removeLast()
{
    if (isEmpty())
        return;
    // Copies on write: other lists sharing the block keep their last file.
    makeRoom(0, 0);
    dropName(d->items()[d->count - 1]);
    --d->count;
    compactIfSparse();
}

void FileList::truncate(qsizetype n)
{
    if (n >= size())
        return;
    if (n <= 0) {
        // Lets the whole block go, and the remembered folder with it.
        clear();
        return;
    }
    makeRoom(0, 0);
    for (quint32 i = quint32(n); i < d->count; ++i)
        dropName(d->items()[i]);
    d->count = quint32(n);
    compactIfSparse();
}

void FileList::reserve(qsizetype n)
{
    if (n <= 0 || !d)
        return;   // the first file added says which folder the list is of
    if (n > size())
        makeRoom(quint32(n - size()), 0);
}

void FileList::reserveFor(const QString& folder, qsizetype files, std::size_t nameBytes)
{
    if (files <= 0)
        return;
    if (!d) {
        if (nameBytes > maxNameBytes || std::size_t(files) > maxNameBytes)
            throw std::length_error("a file list of more than 2 GB of names");
        // Exact room for the announced files. If nameBytes is the sum of storedNameBytes over the
        // names as stored, appending them needs no further allocation.
        d = allocate(folder, quint32(files), quint32(nameBytes));
        return;
    }
    makeRoom(quint32(files), nameBytes);
}

std::size_t FileList::storedNameBytes(QStringView name)
{
    const quint32 size = quint32(name.size());
    // Must stay the same sum as in add, or reserved room would not match what is written.
    return lengthBytes(size) + std::size_t(size) * (fitsLatin1(name) ? 1 : 2);
}

void FileList::clear()
{
    release(d);
    // With no block there is no folder either; the next file added sets it anew.
    d = nullptr;
}

void FileList::squeeze()
{
    // A list that packs is finished here. One that cannot be packed stays open and is trimmed to
    // size below.
    if (!d || d->packed || d->count == 0 || pack())
        return;
    if (d->room.items == d->count && d->room.names == d->namesUsed)
        return;
    // Names of dropped files go first, so that the final copy has room for live names alone.
    if (d->namesUsed > d->live) {
        makeRoom(0, 0);
        compactNames();
    }
    unpack(0, 0);
}

std::size_t FileList::heldBytes() const
{
    if (!d)
        return 0;
    if (d->packed)
        return d->usedBytes();
    // Counts the room allocated, not just the part in use.
    return sizeof(Data) + std::size_t(d->room.items) * sizeof(Item) + d->room.names;
}

Instant FileList::touchAt(qsizetype i) const
{
    const Instant modified = modifiedAt(i);
    const Instant arrived = arrivedAt(i);
    return arrived >= modified ? arrived : modified;
}

void FileList::pathInto(qsizetype i, QString& out) const { pathInto(itemAt(i), out); }

FileList::Figures FileList::figuresInto(qsizetype i, QString& path) const
{
    const Item item = itemAt(i);
    pathInto(item, path);
    // The pointer to the kind's text outlives the list, since the table's texts stay for the whole
    // run.
    return Figures{item.bytes, item.modified, item.arrived, &FileKinds::text(item.kind), bool(item.flags & Item::package)};
}

void FileList::pathInto(const Item& item, QString& out) const
{
    // Keeps the string's capacity, so a loop over many files can reuse one buffer.
    out.resize(0);
    if (!(item.flags & Item::whole)) {
        const QString folder = d->folderText();
        out += folder;
        if (!folder.endsWith(u'/'))
            out += u'/';
    }
    const Name name = nameOf(item);
    if (item.flags & Item::wide) {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(name.size));
        // The characters may start at an odd address behind the prefix, so they are copied as
        // bytes.
        std::memcpy(out.data() + at, name.chars, std::size_t(name.size) * 2);
    } else {
        out += QLatin1StringView(name.chars, qsizetype(name.size));
    }
}

FileEntry FileList::at(qsizetype i) const
{
    const Item item = itemAt(i);
    FileEntry e;
    const bool whole = item.flags & Item::whole;
    e.path.reserve((whole ? 0 : d->folderText().size() + 1) + qsizetype(nameOf(item).size));
    pathInto(item, e.path);
    e.bytes = item.bytes;
    e.modified = item.modified;
    e.arrived = item.arrived;
    e.kind = FileKinds::text(item.kind);
    e.isPackage = item.flags & Item::package;
    return e;
}

QList<FileEntry> FileList::toList() const
{
    QList<FileEntry> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

void FileList::sortLargestFirst()
{
    if (size() < 2)
        return;
    // Sorting moves items in place, which needs an open block of the list's own. The list stays
    // unpacked until squeeze is called again.
    makeRoom(0, 0);
    // Stable, so files of equal size keep their order.
    std::stable_sort(d->items(), d->items() + d->count, [](const Item& a, const Item& b) { return a.bytes > b.bytes; });
}

void FileList::sortNewestFirst()
{
    if (size() < 2)
        return;
    makeRoom(0, 0);
    std::stable_sort(d->items(), d->items() + d->count,
                     [](const Item& a, const Item& b) { return a.modified > b.modified; });
}

FileList FileList::picked(std::vector<std::size_t> order, qsizetype n) const
{
    FileList out;
    if (isEmpty() || n <= 0)
        return out;
    order.resize(std::min(order.size(), std::size_t(n)));
    std::size_t nameBytes = 0;
    // A first pass adds up the name bytes, so the new block is allocated once at its exact size.
    for (std::size_t k : order)
        nameBytes += nameOf(itemAt(qsizetype(k))).stored;
    out.d = allocate(d->ownFolder(), quint32(order.size()), quint32(nameBytes));
    for (std::size_t k : order) {
        Item item = itemAt(qsizetype(k));
        const Name name = nameOf(item);
        // Stored bytes are copied without decoding. The new list has the same folder, so the flags
        // for whole and wide names still hold; just the name offset changes.
        std::memcpy(out.d->names() + out.d->namesUsed, d->names() + item.nameAt, name.stored);
        item.nameAt = out.d->namesUsed;
        out.d->namesUsed += name.stored;
        out.d->items()[out.d->count++] = item;
    }
    out.d->live = out.d->namesUsed;
    return out;
}

FileList FileList::largest(qsizetype n) const
{
    // Positions are sorted instead of items, so this list is left unchanged and a packed one stays
    // packed. An n beyond the size gives all files.
    std::vector<std::size_t> order(static_cast<std::size_t>(size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return bytesAt(qsizetype(a)) > bytesAt(qsizetype(b)); });
    return picked(std::move(order), n);
}

FileList FileList::newest(qsizetype n) const
{
    std::vector<std::size_t> order(static_cast<std::size_t>(size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable like the sort in largest: files modified at the same time keep their list order.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return modifiedAt(qsizetype(a)) > modifiedAt(qsizetype(b));
    });
    return picked(std::move(order), n);
}

bool operator==(const FileList& a, const FileList& b)
{
    if (a.size() != b.size())
        return false;
    // Copies that still share a block are equal without looking at a file.
    if (a.d == b.d)
        return true;
    QString pa, pb;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const FileList::Item x = a.itemAt(i);
        const FileList::Item y = b.itemAt(i);
        // Figures come first because they are cheaper than building two paths. Comparing kind
        // numbers will do, as both lists use the same table.
        if (x.bytes != y.bytes || x.modified != y.modified || x.arrived != y.arrived || x.kind != y.kind
            || (x.flags & FileList::Item::package) != (y.flags & FileList::Item::package))
            return false;
        // Full paths are compared, not stored names, so lists with different folders can still be
        // equal.
        a.pathInto(i, pa);
        b.pathInto(i, pb);
        if (pa != pb)
            return false;
    }
    return true;
}


// ---- FileSelection

FileSelection::FileSelection(const FileList& list)
{
    m_places.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        append(list, i);
}

FileSelection::FileSelection(const QList<FileEntry>& entries)
{
    for (const FileEntry& e : entries)
        append(e);
}

// Only the last list is checked, so files taken in turn from A, B and A add three lists. Each list
// kept is a copy that shares its block and holds it alive.
void FileSelection::append(const FileList& list, qsizetype at)
{
    // Lists are told apart by their shared block: equal contents in two blocks are two lists.
    if (m_lists.isEmpty() || m_lists.constLast().d != list.d)
        m_lists.push_back(list);
    m_places.push_back(Place{quint32(m_lists.size() - 1), quint32(at)});
}

void FileSelection::append(const FileEntry& entry)
{
    // A loose entry gets a list of one file, so that each place refers to a list in the same way.
    FileList one;
    one.append(entry);
    append(one, 0);
}

QList<FileEntry> FileSelection::toList() const { return QList<FileEntry>(begin(), end()); }

bool operator==(const FileSelection& a, const FileSelection& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

} // namespace qm
