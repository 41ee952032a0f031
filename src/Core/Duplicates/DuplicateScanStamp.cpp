/*
 * Condenses a finished duplicate scan into a small stamp and keeps it on disk as a property list.
 * A live scan goes through make() to record(), which holds the stamp in memory, signals the change
 * and hands the encoded bytes to the writer; at construction the store reads them back through
 * decode(). encode() and decode() must agree on every key and value type, since one value of the
 * wrong type makes decode() refuse the whole stamp. A store with an empty path works in memory
 * alone.
 */
#include "Core/Duplicates/DuplicateScanStamp.h"

#include "Core/Duplicates/StoreFiles.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Time/DayIndex.h"
#include "Platform/NativePath.h"
#include "Platform/PropertyList.h"

#include <QVariant>

#include <algorithm>

#include <sys/stat.h>

namespace qm {

namespace {

DuplicateScanStampStore* g_duplicateScanStamp = nullptr;

// A missing key gives 0 when optional and nullopt when required, while a value of another type
// gives nullopt either way. So an absent "floor" reads as 0, but a "floor" stored as text or as a
// real fails the stamp.
std::optional<qint64> integerOf(const QVariantMap& map, const QString& key, bool required)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return required ? std::nullopt : std::optional<qint64>(0);
    if (it->typeId() != QMetaType::LongLong && it->typeId() != QMetaType::Int)
        return std::nullopt;
    return it->toLongLong();
}

} // namespace

DuplicateScanStamp DuplicateScanStamp::make(const LiveDuplicateScan& live)
{
    DuplicateScanStamp s;
    s.finishedAt = live.finishedAt;
    s.duration = live.duration;
    s.reclaimable = live.reclaimable;
    s.groupCount = live.groupCount;
    s.extraFiles = live.extraFiles;
    s.candidates = live.candidates;
    s.floor = live.floor;
    s.filesAtScan = live.filesAtScan;
    QList<ExtraCopy> all;
    all.reserve(live.extraCopies.size());
    for (auto it = live.extraCopies.cbegin(); it != live.extraCopies.cend(); ++it)
        all.append({it.key(), it.value()});
    // Largest first, ties by path: 5 at "/b", 9 at "/c" and 5 at "/a" become "/c", "/a", "/b". The
    // hash has no fixed iteration order, so without the tie-break the same scan could give lists
    // that compare unequal in record(), or cut off different copies.
    const auto order = [](const ExtraCopy& a, const ExtraCopy& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
    };
    if (all.size() > maxExtraCopies) {
        // Only the first maxExtraCopies places need to be in order, as the resize drops the rest.
        // The counts and byte totals above still cover the full scan; the flag tells readers that
        // just the list was cut.
        std::partial_sort(all.begin(), all.begin() + maxExtraCopies, all.end(), order);
        all.resize(maxExtraCopies);
        s.extraCopiesTruncated = true;
    } else {
        std::sort(all.begin(), all.end(), order);
    }
    s.extraCopies = std::move(all);
    return s;
}

QByteArray DuplicateScanStamp::encode() const
{
    PropertyListWriter w;
    w.beginDictionary();
    w.key(QLatin1StringView("finishedAt"));
    w.writeDate(finishedAt);
    w.key(QLatin1StringView("duration"));
    w.writeReal(duration);
    const auto integer = [&w](const char* key, qint64 value) {
        w.key(QLatin1StringView(key));
        w.writeInteger(value);
    };
    integer("reclaimable", reclaimable);
    integer("groupCount", groupCount);
    integer("extraFiles", extraFiles);
    integer("candidates", candidates);
    integer("floor", floor);
    integer("filesAtScan", filesAtScan);
    w.key(QLatin1StringView("extraCopies"));
    w.beginArray();
    for (const ExtraCopy& copy : extraCopies) {
        w.beginDictionary();
        w.key(QLatin1StringView("path"));
        w.writeString(copy.path);
        w.key(QLatin1StringView("bytes"));
        w.writeInteger(copy.bytes);
        w.end();
    }
    // Closes the array; the end() inside the loop closed one copy's dictionary, and the next one
    // closes the root.
    w.end();
    w.key(QLatin1StringView("extraCopiesTruncated"));
    w.writeBool(extraCopiesTruncated);
    w.end();
    return w.finish();
}

// Only finishedAt is required. Other absent keys keep their default or become 0, and unknown keys
// are ignored.
std::optional<DuplicateScanStamp> DuplicateScanStamp::decode(const QByteArray& bytes)
{
    const QVariant root = PropertyList::decode(bytes);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = root.toMap();
    const QVariant finished = map.value(QStringLiteral("finishedAt"));
    if (finished.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    DuplicateScanStamp s;
    s.finishedAt = DayIndex::referenceSeconds(finished.toDateTime());
    if (const auto it = map.constFind(QStringLiteral("duration")); it != map.constEnd()) {
        // A whole number is accepted as well as a real.
        if (it->typeId() != QMetaType::Double && it->typeId() != QMetaType::LongLong)
            return std::nullopt;
        s.duration = it->toDouble();
    }
    const std::pair<const char*, qint64*> integers[] = {
        {"reclaimable", &s.reclaimable}, {"groupCount", &s.groupCount}, {"extraFiles", &s.extraFiles},
        {"candidates", &s.candidates},   {"floor", &s.floor},           {"filesAtScan", &s.filesAtScan},
    };
    for (const auto& [key, field] : integers) {
        const std::optional<qint64> value = integerOf(map, QString::fromLatin1(key), false);
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    if (const auto it = map.constFind(QStringLiteral("extraCopies")); it != map.constEnd()) {
        if (it->typeId() != QMetaType::QVariantList)
            return std::nullopt;
        for (const QVariant& element : it->toList()) {
            if (element.typeId() != QMetaType::QVariantMap)
                return std::nullopt;
            const QVariantMap copy = element.toMap();
            const QVariant path = copy.value(QStringLiteral("path"));
            // Within a copy both path and bytes are required: a copy without a size refuses the
            // stamp instead of counting as 0 bytes.
            const std::optional<qint64> size = integerOf(copy, QStringLiteral("bytes"), true);
            if (path.typeId() != QMetaType::QString || !size)
                return std::nullopt;
            s.extraCopies.append({path.toString(), *size});
        }
    }
    if (const auto it = map.constFind(QStringLiteral("extraCopiesTruncated")); it != map.constEnd()) {
        if (it->typeId() != QMetaType::Bool)
            return std::nullopt;
        s.extraCopiesTruncated = it->toBool();
    }
    return s;
}

DuplicateScanStampStore::DuplicateScanStampStore(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_writer(std::make_unique<SerialWriter>(QStringLiteral("duplicate-stamp")))
{
    if (m_path.isEmpty())
        return;
    m_stamp = DuplicateStoreFiles::load<DuplicateScanStamp>(m_path, &DuplicateScanStamp::decode);
    // What was just loaded counts as written, so recording the same stamp again causes no write.
    m_lastWritten = m_stamp;
}

DuplicateScanStampStore::~DuplicateScanStampStore() = default;

// Created on first use without a lock, so calls must not race. The reference is valid until
// resetShared().
DuplicateScanStampStore& DuplicateScanStampStore::shared()
{
    if (!g_duplicateScanStamp)
        g_duplicateScanStamp = new DuplicateScanStampStore(DuplicateStoreFiles::supportPath(QString::fromLatin1(fileName)));
    return *g_duplicateScanStamp;
}

DuplicateScanStampStore* DuplicateScanStampStore::existing() { return g_duplicateScanStamp; }

// The pointer is cleared before the destructor runs, so existing() gives null from then on and the
// next shared() loads the file afresh.
void DuplicateScanStampStore::resetShared() { delete std::exchange(g_duplicateScanStamp, nullptr); }

void DuplicateScanStampStore::record(const DuplicateScanStamp& stamp)
{
    if (m_stamp == stamp)
        return;
    // Set before the signal, so that a slot reading the store already sees the new stamp.
    m_stamp = stamp;
    Q_EMIT stampChanged();
    if (m_path.isEmpty() || m_lastWritten == stamp)
        return;
    m_lastWritten = stamp;
    write(stamp);
}

void DuplicateScanStampStore::clear()
{
    const bool had = m_stamp.has_value();
    m_stamp.reset();
    // Forgotten too, so that recording the same stamp after a clear writes the file again.
    m_lastWritten.reset();
    if (had)
        Q_EMIT stampChanged();
    // Runs even when no stamp was held, so a file that gave none at loading is removed as well.
    if (!m_path.isEmpty())
        write(std::nullopt);
}

void DuplicateScanStampStore::write(std::optional<DuplicateScanStamp> stamp)
{
    // Path and stamp are captured by value, so the job reads no member of the store and a later
    // record() cannot change what it writes.
    m_writer->run([path = m_path, stamp = std::move(stamp)] {
        if (stamp)
            DuplicateStoreFiles::write(path, stamp->encode());
        else
            DuplicateStoreFiles::remove(path);
    });
}

void DuplicateScanStampStore::flush() { m_writer->drain(); }

qint64 DuplicateScanStampStore::sizeOnDisk() const
{
    if (m_path.isEmpty())
        return 0;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at the path counts as 0, as does a missing
    // file or a folder.
    if (::lstat(NativePath::encode(m_path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return qint64(st.st_size);
}

} // namespace qm

#include "moc_DuplicateScanStamp.cpp"
