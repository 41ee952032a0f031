#include "Platform/PropertyList.h"

#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringList>


#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qm {

namespace {

// Object markers of the format (high nibble, low nibble = size or count).
enum : std::uint8_t {
    MarkerFalse = 0x08,
    MarkerTrue = 0x09,
    MarkerInt = 0x10,
    MarkerReal = 0x20,
    MarkerDate = 0x33,
    MarkerData = 0x40,
    MarkerAscii = 0x50,
    MarkerUtf16 = 0x60,
    MarkerArray = 0xA0,
    MarkerDict = 0xD0,
};

constexpr int trailerSize = 32;
constexpr int headerSize = 8;

inline void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    char buf[8];
    for (int i = bytes - 1; i >= 0; --i) {
        buf[i] = char(value & 0xFF);
        value >>= 8;
    }
    out.append(buf, bytes);
}

inline std::uint64_t readBigEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline int bytesForUnsigned(std::uint64_t value)
{
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFFull) return 4;
    return 8;
}

inline int log2Size(int bytes)
{
    return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
}

// A marker with its count: counts of 15 and more follow as an integer object.
inline void appendMarker(QByteArray& out, std::uint8_t kind, std::uint64_t count)
{
    if (count < 15) {
        out.append(char(kind | std::uint8_t(count)));
        return;
    }
    out.append(char(kind | 0x0F));
    const int bytes = bytesForUnsigned(count);
    out.append(char(MarkerInt | log2Size(bytes)));
    appendBigEndian(out, count, bytes);
}

// QByteArray grows by exactly what an append needs; the writer appends millions of small objects,
// so it reserves geometrically itself.
inline void ensureRoom(QByteArray& out, qsizetype extra)
{
    const qsizetype need = out.size() + extra;
    if (need > out.capacity())
        out.reserve(std::max(need, out.capacity() * 2));
}

inline int markerSize(std::uint64_t count)
{
    return count < 15 ? 1 : 2 + bytesForUnsigned(count);
}

inline std::uint64_t hashBytes(const char* p, qsizetype n)
{
    // FNV-1a, 64 bit: fast enough for short keys and strings and well spread.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= std::uint8_t(p[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QDateTime referenceToDateTime(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    // Beyond what QDateTime can represent: clamp instead of wrapping.
    constexpr double limit = 8.0e15;
    const double clamped = std::clamp(ms, -limit, limit);
    return QDateTime::fromMSecsSinceEpoch(qint64(clamped) + qint64(PropertyList::unixToReferenceOffset) * 1000,
                                          Qt::UTC);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer
//
// Scalars go straight into `out` as they arrive. A container's object id is taken when it opens
// (so the root is object 0); its references are collected on a stack and, when it closes, moved to
// `refs` with a record in `containers`. finish() appends the container objects once the final
// object count fixes the reference size, then the offset table and the trailer.

namespace {

// A growing array kept in fixed blocks: appending never moves what is already stored, so a large
// document costs no copies (and no fresh pages) for regrowth.
template <typename T>
class BlockArray {
public:
    void push_back(T value)
    {
        if ((m_size >> shift) == m_blocks.size())
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(std::size_t(1) << shift));
        m_blocks[m_size >> shift][m_size & mask] = value;
        ++m_size;
    }
    T& operator[](std::size_t i) { return m_blocks[i >> shift][i & mask]; }
    const T& operator[](std::size_t i) const { return m_blocks[i >> shift][i & mask]; }
    std::size_t size() const { return m_size; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr int shift = 14;
    static constexpr std::size_t mask = (std::size_t(1) << shift) - 1;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace

struct PropertyListWriter::State {
    // The document's bytes not yet handed to the sink (all of them without a sink); `flushed` bytes
    // went before them, so an object's offset is `flushed + out.size()` when it is written.
    QByteArray out;
    QIODevice* sink = nullptr;
    std::uint64_t flushed = 0;
    static constexpr qsizetype flushAt = 1 << 20;
    // Object numbers are 32-bit: a document of four billion objects is far beyond any store, and
    // half-size references keep the writer's side buffers small.
    using ObjectId = std::uint32_t;
    static constexpr std::uint64_t maxObjects = 0xFFFFFFFFull;

    BlockArray<std::uint64_t> offsets;    // per object; containers' filled in finish()

    struct Frame {
        ObjectId object;
        bool dictionary;
        bool keyPending;
        std::size_t start;                // into `stack`
    };
    std::vector<Frame> frames;
    std::vector<ObjectId> stack;     // open containers' references (dict: key, value pairs)

    // Sixteen bytes per container: a document holds millions of them until finish().
    struct Closed {
        ObjectId object;
        std::uint32_t count;              // entries (pairs for a dictionary); below 2^32 as object numbers are
        std::uint64_t startAndKind;       // into `refs`, shifted left once; the low bit: a dictionary
        bool dictionary() const { return startAndKind & 1; }
        std::uint64_t start() const { return startAndKind >> 1; }
    };
    BlockArray<Closed> containers;
    BlockArray<ObjectId> refs;

    bool haveRoot = false;
    bool failed = false;

    // Deduplication of keys, short strings and booleans: open addressing over (hash, object),
    // comparing the candidate's encoding with the bytes already written at the object's offset.
    struct Slot {
        std::uint64_t hash;
        ObjectId object;                  // + 1; 0 = empty
        std::uint32_t length;
        std::uint64_t kept;               // with a sink: where its bytes are in `keptBytes`
    };
    std::vector<Slot> uniques;
    // With a sink, the bytes written may be gone from `out`: the shared objects' own bytes are kept
    // here to compare candidates with.
    std::string keptBytes;
    static constexpr qsizetype maxShared = 4096;   // longer keys are written each time
    std::size_t used = 0;
    QByteArray scratch;

    State()
    {
        out.reserve(4096);
        out.append("bplist00", headerSize);
        uniques.resize(1024);
    }

    std::uint64_t position() const { return flushed + std::uint64_t(out.size()); }

    // Hands the bytes gathered so far to the sink once there are enough of them (or `always`).
    void flush(bool always)
    {
        if (!sink || failed || out.isEmpty() || (!always && out.size() < flushAt))
            return;
        if (sink->write(out) != out.size()) {
            failed = true;
            return;
        }
        flushed += std::uint64_t(out.size());
        out.resize(0);   // keeps the buffer
    }

    // Returns the new object's number; marks the writer failed when numbers run out.
    ObjectId newObject(std::uint64_t offset)
    {
        if (offsets.size() >= maxObjects - 1)
            failed = true;
        offsets.push_back(std::uint64_t(offset));
        return ObjectId(offsets.size() - 1);
    }

    // Called before every value: checks the value has a place and records the reference.
    bool place(ObjectId object)
    {
        if (frames.empty()) {
            if (haveRoot) {
                failed = true;
                return false;
            }
            haveRoot = true;
            return true;
        }
        Frame& f = frames.back();
        if (f.dictionary) {
            if (!f.keyPending) {
                failed = true;
                return false;
            }
            f.keyPending = false;
        }
        stack.push_back(object);
        return true;
    }

    bool canPlace() const
    {
        if (failed)
            return false;
        if (frames.empty())
            return !haveRoot;
        const Frame& f = frames.back();
        return !f.dictionary || f.keyPending;
    }

    void grow()
    {
        std::vector<Slot> old(uniques.size() * 2);
        old.swap(uniques);
        const std::size_t mask = uniques.size() - 1;
        for (const Slot& s : old) {
            if (!s.object)
                continue;
            std::size_t i = s.hash & mask;
            while (uniques[i].object)
                i = (i + 1) & mask;
            uniques[i] = s;
        }
    }

    // Writes `scratch` as a scalar object, reusing an equal one already written when `dedupe`.
    ObjectId emitScratch(bool dedupe)
    {
        flush(false);
        ensureRoom(out, scratch.size());
        if (!dedupe || scratch.size() > maxShared) {
            const ObjectId object = newObject(position());
            out.append(scratch);
            return object;
        }
        const std::uint64_t h = hashBytes(scratch.constData(), scratch.size());
        const std::size_t mask = uniques.size() - 1;
        std::size_t i = h & mask;
        while (uniques[i].object) {
            const Slot& s = uniques[i];
            if (s.hash == h && s.length == std::uint32_t(scratch.size())) {
                const char* written = sink ? keptBytes.data() + s.kept
                                           : out.constData() + offsets[s.object - 1];
                if (std::memcmp(written, scratch.constData(), std::size_t(scratch.size())) == 0)
                    return s.object - 1;
            }
            i = (i + 1) & mask;
        }
        const ObjectId object = newObject(position());
        out.append(scratch);
        std::uint64_t kept = 0;
        if (sink) {
            kept = keptBytes.size();
            keptBytes.append(scratch.constData(), std::size_t(scratch.size()));
        }
        uniques[i] = Slot{h, object + 1, std::uint32_t(scratch.size()), kept};
        if (++used * 2 > uniques.size())
            grow();
        return object;
    }

    void encodeString(QStringView s)
    {
        scratch.resize(0);   // keeps the buffer; clear() would free it
        if (isAscii(s)) {
            appendMarker(scratch, MarkerAscii, std::uint64_t(s.size()));
            const qsizetype at = scratch.size();
            scratch.resize(at + s.size());
            char* p = scratch.data() + at;
            for (qsizetype i = 0; i < s.size(); ++i)
                p[i] = char(s[i].unicode());
        } else {
            appendMarker(scratch, MarkerUtf16, std::uint64_t(s.size()));
            const qsizetype at = scratch.size();
            scratch.resize(at + 2 * s.size());
            char* p = scratch.data() + at;
            for (qsizetype i = 0; i < s.size(); ++i) {
                const char16_t u = s[i].unicode();
                p[2 * i] = char(u >> 8);
                p[2 * i + 1] = char(u & 0xFF);
            }
        }
    }

    void encodeLatin1(QLatin1StringView s)
    {
        scratch.resize(0);   // keeps the buffer; clear() would free it
        bool ascii = true;
        for (char c : s)
            if (std::uint8_t(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            appendMarker(scratch, MarkerAscii, std::uint64_t(s.size()));
            scratch.append(s.data(), s.size());
        } else {
            appendMarker(scratch, MarkerUtf16, std::uint64_t(s.size()));
            for (char c : s) {
                scratch.append('\0');
                scratch.append(c);
            }
        }
    }

    void addKey()
    {
        // The key's object was just encoded into scratch.
        if (failed || frames.empty() || !frames.back().dictionary || frames.back().keyPending) {
            failed = true;
            return;
        }
        const ObjectId object = emitScratch(true);
        frames.back().keyPending = true;
        stack.push_back(object);
    }

    void scalar(bool dedupe)
    {
        if (!canPlace()) {
            failed = true;
            return;
        }
        place(emitScratch(dedupe));
    }

    void begin(bool dictionary)
    {
        // Deeper than the reader accepts would make a file that cannot be read back.
        if (!canPlace() || frames.size() >= std::size_t(PropertyListReader::maxDepth)) {
            failed = true;
            return;
        }
        const ObjectId object = newObject(0);
        place(object);
        frames.push_back(Frame{object, dictionary, false, stack.size()});
    }
};

PropertyListWriter::PropertyListWriter() : d(std::make_unique<State>()) {}

PropertyListWriter::PropertyListWriter(QIODevice* sink) : d(std::make_unique<State>())
{
    d->sink = sink;
}
PropertyListWriter::~PropertyListWriter() = default;

void PropertyListWriter::beginDictionary() { d->begin(true); }
void PropertyListWriter::beginArray() { d->begin(false); }

void PropertyListWriter::end()
{
    if (d->failed || d->frames.empty() || d->frames.back().keyPending) {
        d->failed = true;
        return;
    }
    const State::Frame f = d->frames.back();
    d->frames.pop_back();
    const std::size_t n = d->stack.size() - f.start;
    d->containers.push_back(State::Closed{f.object, std::uint32_t(f.dictionary ? n / 2 : n),
                                          (std::uint64_t(d->refs.size()) << 1) | (f.dictionary ? 1u : 0u)});
    for (std::size_t i = f.start; i < d->stack.size(); ++i)
        d->refs.push_back(d->stack[i]);
    d->stack.resize(f.start);
}

void PropertyListWriter::key(QStringView key)
{
    d->encodeString(key);
    d->addKey();
}

void PropertyListWriter::key(QLatin1StringView key)
{
    d->encodeLatin1(key);
    d->addKey();
}

void PropertyListWriter::writeString(QStringView value)
{
    d->encodeString(value);
    d->scalar(value.size() <= 64);
}

void PropertyListWriter::writeInteger(qint64 value)
{
    d->scratch.resize(0);   // keeps the buffer; clear() would free it
    const int bytes = value < 0 ? 8 : bytesForUnsigned(std::uint64_t(value));
    d->scratch.append(char(MarkerInt | log2Size(bytes)));
    appendBigEndian(d->scratch, std::uint64_t(value), bytes);
    d->scalar(bytes <= 2);
}

void PropertyListWriter::writeReal(double value)
{
    d->scratch.resize(0);   // keeps the buffer; clear() would free it
    d->scratch.append(char(MarkerReal | 3));
    appendBigEndian(d->scratch, std::bit_cast<std::uint64_t>(value), 8);
    d->scalar(false);
}

void PropertyListWriter::writeBool(bool value)
{
    d->scratch.resize(0);   // keeps the buffer; clear() would free it
    d->scratch.append(char(value ? MarkerTrue : MarkerFalse));
    d->scalar(true);
}

void PropertyListWriter::writeDate(double secondsSince2001)
{
    d->scratch.resize(0);   // keeps the buffer; clear() would free it
    d->scratch.append(char(MarkerDate));
    appendBigEndian(d->scratch, std::bit_cast<std::uint64_t>(secondsSince2001), 8);
    d->scalar(false);
}

void PropertyListWriter::writeDateTime(const QDateTime& value)
{
    const double unixSeconds = double(value.toMSecsSinceEpoch()) / 1000.0;
    writeDate(unixSeconds - PropertyList::unixToReferenceOffset);
}

void PropertyListWriter::writeData(QByteArrayView value)
{
    d->scratch.resize(0);   // keeps the buffer; clear() would free it
    appendMarker(d->scratch, MarkerData, std::uint64_t(value.size()));
    d->scratch.append(value.data(), value.size());
    d->scalar(false);
}

bool PropertyListWriter::writeVariant(const QVariant& value)
{
    if (d->failed)
        return false;
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        beginDictionary();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            key(it.key());
            if (!writeVariant(it.value()))
                return false;
        }
        end();
        return true;
    }
    case QMetaType::QVariantHash: {
        // Through a map, so that keys come sorted and equal hashes give equal files.
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return writeVariant(map);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        beginArray();
        for (const QVariant& v : list)
            if (!writeVariant(v))
                return false;
        end();
        return true;
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        beginArray();
        for (const QString& s : list)
            writeString(s);
        end();
        return true;
    }
    case QMetaType::QString:
        writeString(value.toString());
        return true;
    case QMetaType::Bool:
        writeBool(value.toBool());
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        writeInteger(value.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return d->failed = true, false;
        writeInteger(qint64(u));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        writeReal(value.toDouble());
        return true;
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid())
            return d->failed = true, false;
        writeDateTime(value.toDateTime());
        return true;
    case QMetaType::QByteArray:
        writeData(value.toByteArray());
        return true;
    default:
        d->failed = true;
        return false;
    }
}

QByteArray PropertyListWriter::finish()
{
    if (d->sink)
        return {};
    return finishDocument() ? std::exchange(d, std::make_unique<State>())->out : QByteArray();
}

bool PropertyListWriter::finishToSink()
{
    if (!d->sink)
        return false;
    QIODevice* sink = d->sink;
    const bool done = finishDocument();
    d = std::make_unique<State>();
    d->sink = sink;
    return done;
}

bool PropertyListWriter::finishDocument()
{
    State& s = *d;
    if (s.failed || !s.frames.empty() || !s.haveRoot)
        return false;
    const std::uint64_t count = s.offsets.size();
    const int refSize = bytesForUnsigned(count - 1);
    std::uint64_t containerBytes = 0;
    for (std::size_t k = 0; k < s.containers.size(); ++k)
        containerBytes += std::uint64_t(markerSize(s.containers[k].count))
            + (s.containers[k].dictionary() ? 2 : 1) * std::uint64_t(s.containers[k].count) * std::uint64_t(refSize);
    const std::uint64_t tableBound = s.position() + containerBytes;
    if (!s.sink)
        s.out.reserve(qsizetype(tableBound + count * std::uint64_t(bytesForUnsigned(tableBound)) + trailerSize));
    std::vector<State::Slot>().swap(s.uniques);
    std::string().swap(s.keptBytes);
    for (std::size_t k = 0; k < s.containers.size(); ++k) {
        const State::Closed& c = s.containers[k];
        s.flush(false);
        s.offsets[c.object] = s.position();
        appendMarker(s.out, c.dictionary() ? MarkerDict : MarkerArray, c.count);
        auto r = [&s, start = c.start()](std::uint64_t i) { return s.refs[start + i]; };
        if (c.dictionary()) {
            for (std::uint64_t i = 0; i < c.count; ++i)
                appendBigEndian(s.out, r(2 * i), refSize);
            for (std::uint64_t i = 0; i < c.count; ++i)
                appendBigEndian(s.out, r(2 * i + 1), refSize);
        } else {
            for (std::uint64_t i = 0; i < c.count; ++i)
                appendBigEndian(s.out, r(i), refSize);
        }
    }
    s.refs.clear();
    s.containers.clear();

    const std::uint64_t tableOffset = s.position();
    std::uint64_t maxOffset = 0;
    for (std::size_t i = 0; i < count; ++i)
        maxOffset = std::max(maxOffset, s.offsets[i]);
    const int offsetSize = bytesForUnsigned(maxOffset);
    for (std::size_t i = 0; i < count; ++i) {
        if ((i & 0xFFFF) == 0)
            s.flush(false);
        appendBigEndian(s.out, s.offsets[i], offsetSize);
    }

    // Trailer: 5 unused bytes, sort version, offset-int size, reference size, object count,
    // top object, offset-table offset.
    s.out.append(QByteArray(6, '\0'));
    s.out.append(char(offsetSize));
    s.out.append(char(refSize));
    appendBigEndian(s.out, count, 8);
    appendBigEndian(s.out, 0, 8);  // the root is always object 0
    appendBigEndian(s.out, tableOffset, 8);
    s.flush(true);
    return !s.failed;
}

// ---------------------------------------------------------------------------------------------
// Reader

struct PropertyListReader::State {
    QByteArray bytes;
    const std::uint8_t* base = nullptr;
    // The offset table is read where it lies in the document, not copied: a copy would cost eight
    // bytes per object beside the document itself.
    const std::uint8_t* table = nullptr;
    int offsetSize = 1;
    std::uint64_t objectCount = 0;
    std::uint64_t offset(std::uint64_t object) const
    {
        return readBigEndian(table + object * std::uint64_t(offsetSize), offsetSize);
    }
    int refSize = 1;
    std::uint64_t tableOffset = 0;
    std::uint64_t top = 0;
    bool ok = false;

    // The decoded head of an object: its marker and where and how long its body is.
    struct Head {
        std::uint8_t marker = 0;
        std::uint64_t count = 0;   // bytes, characters or entries, by kind
        std::uint64_t body = 0;    // offset of the body
    };

    // Only called for objects checked by open().
    Head head(std::uint64_t object) const
    {
        Head h;
        const std::uint64_t at = offset(object);
        h.marker = base[at];
        h.body = at + 1;
        const std::uint8_t high = h.marker & 0xF0;
        const std::uint8_t low = h.marker & 0x0F;
        switch (high) {
        case MarkerData:
        case MarkerAscii:
        case MarkerUtf16:
        case MarkerArray:
        case MarkerDict:
            if (low == 0x0F) {
                const int bytes = 1 << (base[at + 1] & 0x0F);
                h.count = readBigEndian(base + at + 2, bytes);
                h.body = at + 2 + std::uint64_t(bytes);
            } else {
                h.count = low;
            }
            break;
        default:
            break;
        }
        return h;
    }

    std::uint64_t ref(std::uint64_t at, std::uint64_t index) const
    {
        return readBigEndian(base + at + index * std::uint64_t(refSize), refSize);
    }

    // Validates the object's own bytes (not its children). Sets `h` on success.
    bool check(std::uint64_t object, Head& h, QString& error) const
    {
        const std::uint64_t at = offset(object);
        const std::uint64_t end = tableOffset;
        if (at < headerSize || at >= end) {
            error = QStringLiteral("object offset out of range");
            return false;
        }
        h.marker = base[at];
        h.body = at + 1;
        h.count = 0;
        const std::uint8_t high = h.marker & 0xF0;
        const std::uint8_t low = h.marker & 0x0F;
        std::uint64_t length = 0;
        switch (high) {
        case 0x00:
            if (h.marker != MarkerFalse && h.marker != MarkerTrue) {
                error = QStringLiteral("unsupported value kind");
                return false;
            }
            break;
        case MarkerInt:
            if (low > 4) {
                error = QStringLiteral("invalid integer size");
                return false;
            }
            length = std::uint64_t(1) << low;
            break;
        case MarkerReal:
            if (low != 2 && low != 3) {
                error = QStringLiteral("invalid real size");
                return false;
            }
            length = std::uint64_t(1) << low;
            break;
        case 0x30:
            if (h.marker != MarkerDate) {
                error = QStringLiteral("invalid date");
                return false;
            }
            length = 8;
            break;
        case MarkerData:
        case MarkerAscii:
        case MarkerUtf16:
        case MarkerArray:
        case MarkerDict: {
            if (low == 0x0F) {
                if (at + 2 > end) {
                    error = QStringLiteral("truncated object");
                    return false;
                }
                const std::uint8_t im = base[at + 1];
                if ((im & 0xF0) != MarkerInt || (im & 0x0F) > 3) {
                    error = QStringLiteral("invalid length");
                    return false;
                }
                const std::uint64_t bytes = std::uint64_t(1) << (im & 0x0F);
                if (at + 2 + bytes > end) {
                    error = QStringLiteral("truncated object");
                    return false;
                }
                h.count = readBigEndian(base + at + 2, int(bytes));
                h.body = at + 2 + bytes;
            } else {
                h.count = low;
            }
            // Every count is bounded by the file size before multiplying, so nothing overflows.
            if (h.count > end) {
                error = QStringLiteral("length out of range");
                return false;
            }
            const std::uint64_t unit = high == MarkerUtf16 ? 2
                : high == MarkerArray ? std::uint64_t(refSize)
                : high == MarkerDict ? 2 * std::uint64_t(refSize)
                                     : 1;
            length = h.count * unit;
            break;
        }
        default:
            error = QStringLiteral("unsupported value kind");
            return false;
        }
        if (h.body + length > end) {
            error = QStringLiteral("object runs past the end of the data");
            return false;
        }
        return true;
    }
};

PropertyListReader::PropertyListReader() : d(std::make_unique<State>()) {}
PropertyListReader::~PropertyListReader() = default;

bool PropertyListReader::open(QByteArray bytes, QString* errorOut)
{
    d = std::make_unique<State>();
    State& s = *d;
    QString error;
    auto fail = [&](const QString& message) {
        if (errorOut)
            *errorOut = message;
        d = std::make_unique<State>();
        return false;
    };

    s.bytes = std::move(bytes);
    const std::uint64_t size = std::uint64_t(s.bytes.size());
    if (size < headerSize + trailerSize + 2)
        return fail(QStringLiteral("too short for a property list"));
    if (std::memcmp(s.bytes.constData(), "bplist00", headerSize) != 0)
        return fail(QStringLiteral("not a binary property list"));
    s.base = reinterpret_cast<const std::uint8_t*>(s.bytes.constData());

    const std::uint8_t* t = s.base + size - trailerSize;
    const int offsetSize = t[6];
    s.offsetSize = offsetSize;
    s.refSize = t[7];
    const std::uint64_t count = readBigEndian(t + 8, 8);
    s.top = readBigEndian(t + 16, 8);
    s.tableOffset = readBigEndian(t + 24, 8);
    // Other writers use any width from 1 to 8 bytes (libplist writes 3-byte offsets).
    auto validSize = [](int n) { return n >= 1 && n <= 8; };
    if (!validSize(offsetSize) || !validSize(s.refSize))
        return fail(QStringLiteral("invalid trailer"));
    const std::uint64_t tableSpace = size - trailerSize;
    if (count == 0 || s.top >= count || s.tableOffset < headerSize + 1 || s.tableOffset > tableSpace
        || count > (tableSpace - s.tableOffset) / std::uint64_t(offsetSize))
        return fail(QStringLiteral("invalid trailer"));

    s.table = s.base + s.tableOffset;
    s.objectCount = count;

    // Depth-first walk from the root over an explicit stack. Scalars may be shared; a container
    // reached a second time (shared or cyclic) is refused, so that any walk of the document is
    // linear in its size.
    std::vector<std::uint8_t> seen(count, 0);
    struct Step {
        std::uint64_t object;
        std::uint64_t next;     // next reference to visit
        std::uint64_t total;    // references in the container
        std::uint64_t refs;     // offset of the references
    };
    std::vector<Step> path;
    auto visit = [&](std::uint64_t object) -> bool {
        if (object >= count) {
            error = QStringLiteral("reference out of range");
            return false;
        }
        if (seen[object] == 2)
            return true;   // a scalar already checked
        if (seen[object] == 1) {
            error = QStringLiteral("container referenced more than once");
            return false;
        }
        State::Head h;
        if (!s.check(object, h, error))
            return false;
        const std::uint8_t high = h.marker & 0xF0;
        if (high == MarkerArray || high == MarkerDict) {
            seen[object] = 1;
            if (path.size() >= std::size_t(maxDepth)) {
                error = QStringLiteral("nested too deeply");
                return false;
            }
            path.push_back(Step{object, 0, high == MarkerDict ? 2 * h.count : h.count, h.body});
        } else {
            seen[object] = 2;
        }
        return true;
    };
    if (!visit(s.top))
        return fail(error);
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.total) {
            path.pop_back();
            continue;
        }
        const std::uint64_t index = step.next++;
        const std::uint64_t child = s.ref(step.refs, index);
        // A dictionary's first half holds its keys, which must be strings.
        const bool isKey = (s.base[s.offset(step.object)] & 0xF0) == MarkerDict && index < step.total / 2;
        if (!visit(child))   // may grow `path`: `step` is not used after this
            return fail(error);
        if (isKey) {
            const std::uint8_t high = s.base[s.offset(child)] & 0xF0;
            if (high != MarkerAscii && high != MarkerUtf16)
                return fail(QStringLiteral("dictionary key is not a string"));
        }
    }
    s.ok = true;
    return true;
}

PlistNode PropertyListReader::root() const
{
    if (!d->ok)
        return {};
    return PlistNode(this, d->top);
}

// ---------------------------------------------------------------------------------------------
// Nodes

PlistNode::PlistNode(const PropertyListReader* reader, std::uint64_t object)
    : m_reader(reader), m_object(object)
{
}

PlistNode::Kind PlistNode::kind() const
{
    if (!m_reader)
        return Kind::Invalid;
    const auto& s = *m_reader->d;
    // A handle outliving a re-open of its reader must not read out of bounds.
    if (!s.ok || m_object >= s.objectCount)
        return Kind::Invalid;
    const std::uint8_t marker = s.base[s.offset(m_object)];
    switch (marker & 0xF0) {
    case 0x00: return Kind::Boolean;
    case MarkerInt: return Kind::Integer;
    case MarkerReal: return Kind::Real;
    case 0x30: return Kind::Date;
    case MarkerData: return Kind::Data;
    case MarkerAscii:
    case MarkerUtf16: return Kind::String;
    case MarkerArray: return Kind::Array;
    case MarkerDict: return Kind::Dictionary;
    default: return Kind::Invalid;
    }
}

namespace {

QString decodeString(const std::uint8_t* p, std::uint8_t marker, std::uint64_t count)
{
    if ((marker & 0xF0) == MarkerAscii)
        return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(count));
    QString out(qsizetype(count), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (std::uint64_t i = 0; i < count; ++i)
        o[i] = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
    return out;
}

} // namespace

std::optional<QString> PlistNode::string() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    return decodeString(s.base + h.body, h.marker, h.count);
}

std::optional<qint64> PlistNode::integer() const
{
    if (kind() != Kind::Integer)
        return std::nullopt;
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    const int low = h.marker & 0x0F;
    const std::uint8_t* p = s.base + h.body;
    if (low < 3)
        return qint64(readBigEndian(p, 1 << low));
    if (low == 3)
        return qint64(readBigEndian(p, 8));
    // 16 bytes: a value that fits in 64 bits signed (the high half is its sign extension).
    const std::uint64_t high = readBigEndian(p, 8);
    const std::uint64_t lowHalf = readBigEndian(p + 8, 8);
    const bool negative = lowHalf >> 63;
    if (high != (negative ? ~std::uint64_t(0) : 0))
        return std::nullopt;
    return qint64(lowHalf);
}

std::optional<double> PlistNode::real() const
{
    const Kind k = kind();
    if (k == Kind::Integer) {
        if (const auto i = integer())
            return double(*i);
        // Too large for 64 bits signed: an unsigned 64-bit value written in 16 bytes.
        const auto& s = *m_reader->d;
        const auto h = s.head(m_object);
        if (readBigEndian(s.base + h.body, 8) == 0)
            return double(readBigEndian(s.base + h.body + 8, 8));
        return std::nullopt;
    }
    if (k != Kind::Real)
        return std::nullopt;
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    if ((h.marker & 0x0F) == 2)
        return double(std::bit_cast<float>(std::uint32_t(readBigEndian(s.base + h.body, 4))));
    return std::bit_cast<double>(readBigEndian(s.base + h.body, 8));
}

std::optional<bool> PlistNode::boolean() const
{
    if (kind() != Kind::Boolean)
        return std::nullopt;
    const auto& s = *m_reader->d;
    return s.base[s.offset(m_object)] == MarkerTrue;
}

std::optional<double> PlistNode::dateSince2001() const
{
    if (kind() != Kind::Date)
        return std::nullopt;
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    return std::bit_cast<double>(readBigEndian(s.base + h.body, 8));
}

std::optional<QDateTime> PlistNode::dateTime() const
{
    const auto seconds = dateSince2001();
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    return referenceToDateTime(*seconds);
}

std::optional<QByteArray> PlistNode::data() const
{
    if (kind() != Kind::Data)
        return std::nullopt;
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    return QByteArray(reinterpret_cast<const char*>(s.base + h.body), qsizetype(h.count));
}

qsizetype PlistNode::count() const
{
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Dictionary)
        return 0;
    return qsizetype(m_reader->d->head(m_object).count);
}

PlistNode PlistNode::element(Kind container, qsizetype index, bool dictionaryValue) const
{
    if (kind() != container)
        return {};
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    if (index < 0 || std::uint64_t(index) >= h.count)
        return {};
    // A dictionary lists all its key references first, then all its value references.
    const std::uint64_t slot = (dictionaryValue ? h.count : 0) + std::uint64_t(index);
    return PlistNode(m_reader, s.ref(h.body, slot));
}

PlistNode PlistNode::at(qsizetype index) const
{
    return element(Kind::Array, index, false);
}

QString PlistNode::keyAt(qsizetype index) const
{
    return element(Kind::Dictionary, index, false).string().value_or(QString());
}

PlistNode PlistNode::valueAt(qsizetype index) const
{
    return element(Kind::Dictionary, index, true);
}

namespace {

// Compares a string object with `key` without building a QString for plain ASCII keys.
template <typename Unit>
bool keyEquals(const std::uint8_t* p, std::uint8_t marker, std::uint64_t count, const Unit* key,
               qsizetype size)
{
    if ((marker & 0xF0) == MarkerUtf16) {
        if (count != std::uint64_t(size))
            return false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
            if (u != char16_t(key[i]))
                return false;
        }
        return true;
    }
    for (std::uint64_t i = 0; i < count; ++i)
        if (p[i] >= 0x80) {
            // Not plain ASCII: compare the decoded text.
            const QString text = decodeString(p, marker, count);
            if (text.size() != size)
                return false;
            for (qsizetype j = 0; j < size; ++j)
                if (text[j].unicode() != char16_t(key[j]))
                    return false;
            return true;
        }
    if (count != std::uint64_t(size))
        return false;
    for (qsizetype i = 0; i < size; ++i)
        if (char16_t(p[i]) != char16_t(key[i]))
            return false;
    return true;
}

} // namespace

template <typename Unit>
PlistNode PlistNode::lookup(const Unit* key, qsizetype size) const
{
    if (kind() != Kind::Dictionary)
        return {};
    const auto& s = *m_reader->d;
    const auto h = s.head(m_object);
    for (std::uint64_t i = 0; i < h.count; ++i) {
        const auto kh = s.head(s.ref(h.body, i));   // open() made sure every key is a string
        if (keyEquals(s.base + kh.body, kh.marker, kh.count, key, size))
            return PlistNode(m_reader, s.ref(h.body, h.count + i));
    }
    return {};
}

PlistNode PlistNode::value(QStringView key) const
{
    return lookup(key.utf16(), key.size());
}

PlistNode PlistNode::value(QLatin1StringView key) const
{
    return lookup(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

// Keys decoded once per document: records repeat the same few keys, and shared QStrings save
// both the allocations and the memory of the result.
struct PlistNode::VariantCache {
    std::unordered_map<std::uint64_t, QString> keys;
};

QVariant PlistNode::toVariant() const
{
    VariantCache cache;
    return toVariant(cache);
}

QVariant PlistNode::toVariant(VariantCache& cache) const
{
    switch (kind()) {
    case Kind::Invalid:
        return {};
    case Kind::Dictionary: {
        const auto& s = *m_reader->d;
        const auto h = s.head(m_object);
        QVariantMap map;
        for (std::uint64_t i = 0; i < h.count; ++i) {
            const std::uint64_t keyObject = s.ref(h.body, i);
            auto it = cache.keys.find(keyObject);
            if (it == cache.keys.end())
                it = cache.keys.emplace(keyObject, PlistNode(m_reader, keyObject).string().value_or(QString())).first;
            // Keys mostly come sorted (our writer sorts them): the end is the right place to insert.
            map.insert(map.cend(), it->second, PlistNode(m_reader, s.ref(h.body, h.count + i)).toVariant(cache));
        }
        return map;
    }
    case Kind::Array: {
        QVariantList list;
        const qsizetype n = count();
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            list.append(at(i).toVariant(cache));
        return list;
    }
    case Kind::String:
        return *string();
    case Kind::Integer:
        if (const auto i = integer())
            return QVariant::fromValue(qlonglong(*i));
        return QVariant::fromValue(*real());
    case Kind::Real:
        return *real();
    case Kind::Boolean:
        return *boolean();
    case Kind::Date:
        if (const auto dt = dateTime())
            return *dt;
        return {};
    case Kind::Data:
        return *data();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Whole documents

QByteArray PropertyList::encode(const QVariant& value)
{
    PropertyListWriter writer;
    if (!writer.writeVariant(value))
        return {};
    return writer.finish();
}

QVariant PropertyList::decode(const QByteArray& bytes, QString* error)
{
    PropertyListReader reader;
    if (!reader.open(bytes, error))
        return {};
    return reader.root().toVariant();
}

bool PropertyList::writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The write is buffered: a full disk shows only when the buffer goes out, and a commit does not
    // notice a failed flush of its own (it would put a truncated file in place of the good one).
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm
