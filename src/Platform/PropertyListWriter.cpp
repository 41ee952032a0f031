#include "Platform/PropertyListFormat.h"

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

using namespace plist;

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

} // namespace qm
