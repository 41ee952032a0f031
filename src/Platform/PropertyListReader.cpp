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

} // namespace qm
