#include "Platform/PropertyListFormat.h"

#include <QFileInfo>
#include <QDir>
#include <QStringList>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace qm {

using namespace plist;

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
        const std::uint8_t* p = table + object * std::uint64_t(offsetSize);
        // The common widths read in one go.
        switch (offsetSize) {
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return qFromBigEndian(v);
        }
        case 8: {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return qFromBigEndian(v);
        }
        default:
            return readBigEndian(p, offsetSize);
        }
    }
    int refSize = 1;
    std::uint64_t tableOffset = 0;
    std::uint64_t top = 0;
    std::uint32_t generation = 0;
    bool ok = false;
    bool lazy = false;

    // Check::onAccess: the first damage met, and the containers claimed (a bit per object).
    std::atomic<const char*> damage{nullptr};
    std::unique_ptr<std::atomic<std::uint64_t>[]> claimed;

    void markDamaged(const char* what) const
    {
        const char* none = nullptr;
        const_cast<std::atomic<const char*>&>(damage).compare_exchange_strong(none, what, std::memory_order_relaxed);
    }

    // The decoded head of an object: its marker and where and how long its body is.
    struct Head {
        std::uint8_t marker = 0;
        std::uint64_t count = 0;   // bytes, characters or entries, by kind
        std::uint64_t body = 0;    // offset of the body
    };

    std::uint64_t ref(std::uint64_t at, std::uint64_t index) const
    {
        const std::uint8_t* p = base + at + index * std::uint64_t(refSize);
        switch (refSize) {
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return qFromBigEndian(v);
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return qFromBigEndian(v);
        }
        default:
            return readBigEndian(p, refSize);
        }
    }

    // Validates the object's own bytes (not its children). Sets `h` on success. `object` is below
    // objectCount.
    bool check(std::uint64_t object, Head& h, const char*& error) const
    {
        const std::uint64_t at = offset(object);
        const std::uint64_t end = tableOffset;
        if (at < headerSize || at >= end) {
            error = "object offset out of range";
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
                error = "unsupported value kind";
                return false;
            }
            break;
        case MarkerInt:
            if (low > 4) {
                error = "invalid integer size";
                return false;
            }
            length = std::uint64_t(1) << low;
            break;
        case MarkerReal:
            if (low != 2 && low != 3) {
                error = "invalid real size";
                return false;
            }
            length = std::uint64_t(1) << low;
            break;
        case 0x30:
            if (h.marker != MarkerDate) {
                error = "invalid date";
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
                    error = "truncated object";
                    return false;
                }
                const std::uint8_t im = base[at + 1];
                if ((im & 0xF0) != MarkerInt || (im & 0x0F) > 3) {
                    error = "invalid length";
                    return false;
                }
                const std::uint64_t bytes = std::uint64_t(1) << (im & 0x0F);
                if (at + 2 + bytes > end) {
                    error = "truncated object";
                    return false;
                }
                h.count = readBigEndian(base + at + 2, int(bytes));
                h.body = at + 2 + bytes;
            } else {
                h.count = low;
            }
            // Every count is bounded by the file size before multiplying, so nothing overflows.
            if (h.count > end) {
                error = "length out of range";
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
            error = "unsupported value kind";
            return false;
        }
        if (h.body + length > end) {
            error = "object runs past the end of the data";
            return false;
        }
        return true;
    }
};

namespace {

// Every open takes a new number, so that a handle made before a re-open reads as invalid.
std::atomic<std::uint32_t> openings{0};

} // namespace

PropertyListReader::PropertyListReader() : d(std::make_unique<State>()) {}
PropertyListReader::~PropertyListReader() = default;

bool PropertyListReader::open(QByteArray bytes, QString* errorOut, Check checking)
{
    d = std::make_unique<State>();
    m_generation = 0;
    State& s = *d;
    const char* error = nullptr;
    auto fail = [&](const char* message) {
        if (errorOut)
            *errorOut = QString::fromLatin1(message);
        d = std::make_unique<State>();
        m_generation = 0;
        return false;
    };

    s.bytes = std::move(bytes);
    const std::uint64_t size = std::uint64_t(s.bytes.size());
    if (size < headerSize + trailerSize + 2)
        return fail("too short for a property list");
    if (std::memcmp(s.bytes.constData(), "bplist00", headerSize) != 0)
        return fail("not a binary property list");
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
        return fail("invalid trailer");
    const std::uint64_t tableSpace = size - trailerSize;
    if (count == 0 || s.top >= count || s.tableOffset < headerSize + 1 || s.tableOffset > tableSpace
        || count > (tableSpace - s.tableOffset) / std::uint64_t(offsetSize))
        return fail("invalid trailer");

    s.table = s.base + s.tableOffset;
    s.objectCount = count;
    s.generation = ++openings;
    if (s.generation == 0)
        s.generation = ++openings;   // 0 belongs to handles of no document

    if (checking == Check::onAccess) {
        s.lazy = true;
        const std::size_t words = std::size_t((count + 63) / 64);
        s.claimed = std::make_unique<std::atomic<std::uint64_t>[]>(words);
        s.ok = true;
        m_generation = s.generation;
        return true;
    }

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
            error = "reference out of range";
            return false;
        }
        if (seen[object] == 2)
            return true;   // a scalar already checked
        if (seen[object] == 1) {
            error = "container referenced more than once";
            return false;
        }
        State::Head h;
        if (!s.check(object, h, error))
            return false;
        const std::uint8_t high = h.marker & 0xF0;
        if (high == MarkerArray || high == MarkerDict) {
            seen[object] = 1;
            if (path.size() >= std::size_t(maxDepth)) {
                error = "nested too deeply";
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
                return fail("dictionary key is not a string");
        }
    }
    s.ok = true;
    m_generation = s.generation;
    return true;
}

PlistNode PropertyListReader::root() const
{
    if (!d->ok)
        return {};
    return PlistNode(this, d->top);
}

PlistNode PropertyListReader::node(std::uint64_t object) const
{
    if (!d->ok)
        return {};
    return PlistNode(this, object);
}

bool PropertyListReader::damaged() const
{
    return d->damage.load(std::memory_order_relaxed) != nullptr;
}

QString PropertyListReader::damage() const
{
    const char* what = d->damage.load(std::memory_order_relaxed);
    return what ? QString::fromLatin1(what) : QString();
}

// ---------------------------------------------------------------------------------------------
// Nodes

PlistNode::PlistNode(const PropertyListReader* reader, std::uint64_t object)
{
    const auto& s = *reader->d;
    if (!s.ok)
        return;
    if (object >= s.objectCount) {
        s.markDamaged("reference out of range");
        return;
    }
    // Checked again here even after a whole check: it is what finding the body costs anyway.
    PropertyListReader::State::Head h;
    const char* error = nullptr;
    if (!s.check(object, h, error)) {
        s.markDamaged(error);
        return;
    }
    m_reader = reader;
    m_object = object;
    m_body = h.body;
    m_count = h.count;
    m_generation = s.generation;
    m_marker = h.marker;
}

namespace {

void decodeStringInto(const std::uint8_t* p, std::uint8_t marker, std::uint64_t count, QString& out)
{
    if ((marker & 0xF0) == MarkerAscii) {
        // Plain ASCII (nearly always) widens byte by byte; anything else is read as UTF-8.
        const qsizetype n = qsizetype(count);
        std::uint64_t high = 0;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            high |= word;
        }
        for (; i < n; ++i)
            high |= p[i];
        if (!(high & 0x8080808080808080ull)) {
            const QLatin1StringView text(reinterpret_cast<const char*>(p), n);
            // Into the room `out` has already (Qt widens Latin-1 with vector instructions); else into
            // a block of its exact size: appending to an empty string rounds its block up for growth,
            // and a loaded index keeps a few hundred thousand of these (its folders' paths and names).
            if (n == 0 || (out.isDetached() && out.capacity() >= n)) {
                out.resize(0);
                out.append(text);
            } else {
                out = QString(text);
            }
            return;
        }
        out = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
        return;
    }
    if (out.isDetached() && out.capacity() >= qsizetype(count))
        out.resize(qsizetype(count));
    else
        out = QString(qsizetype(count), Qt::Uninitialized);   // its exact size, as above
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (std::uint64_t i = 0; i < count; ++i)
        o[i] = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
}

QString decodeString(const std::uint8_t* p, std::uint8_t marker, std::uint64_t count)
{
    QString out;
    decodeStringInto(p, marker, count, out);
    return out;
}

} // namespace

std::optional<QString> PlistNode::string() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    return decodeString(m_reader->d->base + m_body, m_marker, m_count);
}

bool PlistNode::stringInto(QString& out) const
{
    if (kind() != Kind::String)
        return false;
    decodeStringInto(m_reader->d->base + m_body, m_marker, m_count, out);
    return true;
}

std::optional<qint64> PlistNode::integer() const
{
    if (kind() != Kind::Integer)
        return std::nullopt;
    const int low = m_marker & 0x0F;
    const std::uint8_t* p = m_reader->d->base + m_body;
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
    const std::uint8_t* p = k == Kind::Invalid ? nullptr : m_reader->d->base + m_body;
    if (k == Kind::Integer) {
        if (const auto i = integer())
            return double(*i);
        // Too large for 64 bits signed: an unsigned 64-bit value written in 16 bytes, or beyond
        // (read as the nearest real rather than not at all).
        const std::uint64_t high = readBigEndian(p, 8);
        const double low = double(readBigEndian(p + 8, 8));
        return high == 0 ? low : double(qint64(high)) * 18446744073709551616.0 + low;
    }
    if (k != Kind::Real)
        return std::nullopt;
    if ((m_marker & 0x0F) == 2)
        return double(std::bit_cast<float>(std::uint32_t(readBigEndian(p, 4))));
    return std::bit_cast<double>(readBigEndian(p, 8));
}

std::optional<bool> PlistNode::boolean() const
{
    if (kind() != Kind::Boolean)
        return std::nullopt;
    return m_marker == MarkerTrue;
}

std::optional<double> PlistNode::dateSince2001() const
{
    if (kind() != Kind::Date)
        return std::nullopt;
    return std::bit_cast<double>(readBigEndian(m_reader->d->base + m_body, 8));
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
    return QByteArray(reinterpret_cast<const char*>(m_reader->d->base + m_body), qsizetype(m_count));
}

qsizetype PlistNode::count() const
{
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Dictionary)
        return 0;
    return qsizetype(m_count);
}

PlistNode PlistNode::element(Kind container, qsizetype index, bool dictionaryValue) const
{
    if (kind() != container)
        return {};
    if (index < 0 || std::uint64_t(index) >= m_count)
        return {};
    const auto& s = *m_reader->d;
    // A dictionary lists all its key references first, then all its value references.
    const std::uint64_t slot = (dictionaryValue ? m_count : 0) + std::uint64_t(index);
    PlistNode node(m_reader, s.ref(m_body, slot));
    if (container == Kind::Dictionary && !dictionaryValue && node.isValid() && node.kind() != Kind::String) {
        s.markDamaged("dictionary key is not a string");
        return {};
    }
    return node;
}

PlistNode PlistNode::at(qsizetype index) const
{
    return element(Kind::Array, index, false);
}

QString PlistNode::keyAt(qsizetype index) const
{
    return element(Kind::Dictionary, index, false).string().value_or(QString());
}

PlistNode PlistNode::keyNodeAt(qsizetype index) const
{
    return element(Kind::Dictionary, index, false);
}

PlistNode PlistNode::valueAt(qsizetype index) const
{
    return element(Kind::Dictionary, index, true);
}

std::uint64_t PlistNode::refAt(Kind container, qsizetype index, std::uint64_t skip) const
{
    if (kind() != container || index < 0 || std::uint64_t(index) >= m_count)
        return noObject;
    return m_reader->d->ref(m_body, skip + std::uint64_t(index));
}

void PlistNode::entryIds(std::uint64_t* keys, std::uint64_t* values) const
{
    if (kind() != Kind::Dictionary)
        return;
    const auto& s = *m_reader->d;
    for (std::uint64_t i = 0; i < m_count; ++i) {
        keys[i] = s.ref(m_body, i);
        values[i] = s.ref(m_body, m_count + i);
    }
}

PlistNode::Place PlistNode::place() const
{
    if (!current())
        return {};
    const auto& s = *m_reader->d;
    return Place{s.offset(m_object), s.tableOffset + m_object * std::uint64_t(s.offsetSize)};
}

bool PlistNode::claim() const
{
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Dictionary)
        return false;
    const auto& s = *m_reader->d;
    if (!s.lazy)
        return true;   // the whole check refused shared containers already
    const std::uint64_t bit = std::uint64_t(1) << (m_object & 63);
    if (s.claimed[std::size_t(m_object / 64)].fetch_or(bit, std::memory_order_relaxed) & bit) {
        s.markDamaged("container referenced more than once");
        return false;
    }
    return true;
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

bool PlistNode::hasText(QLatin1StringView text) const
{
    if (kind() != Kind::String)
        return false;
    return keyEquals(m_reader->d->base + m_body, m_marker, m_count,
                     reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

template <typename Unit>
PlistNode PlistNode::lookup(const Unit* key, qsizetype size) const
{
    if (kind() != Kind::Dictionary)
        return {};
    const auto& s = *m_reader->d;
    for (std::uint64_t i = 0; i < m_count; ++i) {
        const PlistNode k = element(Kind::Dictionary, qsizetype(i), false);
        if (k.kind() != Kind::String)
            continue;   // damage, marked by element()
        if (keyEquals(s.base + k.m_body, k.m_marker, k.m_count, key, size))
            return element(Kind::Dictionary, qsizetype(i), true);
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
// both the allocations and the memory of the result. For a document checked on access, the
// containers on the way down are remembered, so that a cycle or a shared container ends the walk.
struct PlistNode::VariantCache {
    std::unordered_map<std::uint64_t, QString> keys;
    std::unordered_set<std::uint64_t> entered;
    bool failed = false;
};

QVariant PlistNode::toVariant() const
{
    VariantCache cache;
    QVariant out = toVariant(cache, 0);
    if (cache.failed || (current() && m_reader->damaged()))
        return {};
    return out;
}

QVariant PlistNode::toVariant(VariantCache& cache, int depth) const
{
    const Kind k = kind();
    if ((k == Kind::Dictionary || k == Kind::Array) && m_reader->d->lazy) {
        if (depth >= PropertyListReader::maxDepth || !cache.entered.insert(m_object).second) {
            cache.failed = true;
            return {};
        }
    }
    if (cache.failed)
        return {};
    switch (k) {
    case Kind::Invalid:
        return {};
    case Kind::Dictionary: {
        QVariantMap map;
        for (std::uint64_t i = 0; i < m_count && !cache.failed; ++i) {
            const PlistNode key = element(Kind::Dictionary, qsizetype(i), false);
            auto it = cache.keys.find(key.m_object);
            if (it == cache.keys.end())
                it = cache.keys.emplace(key.m_object, key.string().value_or(QString())).first;
            // Keys mostly come sorted (our writer sorts them): the end is the right place to insert.
            map.insert(map.cend(), it->second, valueAt(qsizetype(i)).toVariant(cache, depth + 1));
        }
        return map;
    }
    case Kind::Array: {
        QVariantList list;
        const qsizetype n = count();
        list.reserve(n);
        for (qsizetype i = 0; i < n && !cache.failed; ++i)
            list.append(at(i).toVariant(cache, depth + 1));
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

} // namespace qm
