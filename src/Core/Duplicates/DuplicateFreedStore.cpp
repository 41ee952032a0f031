/*
 * Holds a map from day index to bytes freed, read from a property list on construction and written
 * back whole. record() and giveBack() edit a copy of the map and pass it to store(), which puts it
 * in place, signals a change and queues the write on the store's own writer; flush() drains that
 * queue. With an empty path the store lives in memory alone. cumulative() turns the map into
 * running totals, on which hasFreed() rests.
 */
#include "Core/Duplicates/DuplicateFreedStore.h"

#include "Core/Duplicates/StoreFiles.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Time/DayIndex.h"
#include "Platform/PropertyList.h"

#include <QVariant>

namespace qm {

namespace {
DuplicateFreedStore* g_duplicateFreedStore = nullptr;

// Real numbers and numeric text are turned away, which makes decode() refuse the data.
bool isInteger(const QVariant& v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }
} // namespace

DuplicateFreedStore::DuplicateFreedStore(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_writer(std::make_unique<SerialWriter>(QStringLiteral("duplicate-freed")))
{
    if (m_path.isEmpty())
        return;
    if (auto loaded = DuplicateStoreFiles::load<QMap<qint64, qint64>>(m_path, &DuplicateFreedStore::decode))
        m_byDay = std::move(*loaded);
}

DuplicateFreedStore::~DuplicateFreedStore() = default;

DuplicateFreedStore& DuplicateFreedStore::shared()
{
    if (!g_duplicateFreedStore)
        g_duplicateFreedStore = new DuplicateFreedStore(DuplicateStoreFiles::supportPath(QString::fromLatin1(fileName)));
    return *g_duplicateFreedStore;
}

DuplicateFreedStore* DuplicateFreedStore::existing() { return g_duplicateFreedStore; }

// The pointer is cleared before the object is destroyed, so existing() returns null during the
// destructor.
void DuplicateFreedStore::resetShared() { delete std::exchange(g_duplicateFreedStore, nullptr); }

// All or nothing: one malformed element rejects the whole list, so a partial map is never returned
// as if it were complete.
std::optional<QMap<qint64, qint64>> DuplicateFreedStore::decode(const QByteArray& bytes)
{
    const QVariant root = PropertyList::decode(bytes);
    if (root.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QMap<qint64, qint64> map;
    for (const QVariant& element : root.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap entry = element.toMap();
        const QVariant day = entry.value(QStringLiteral("day"));
        const QVariant freed = entry.value(QStringLiteral("bytes"));
        if (!isInteger(day) || !isInteger(freed))
            return std::nullopt;
        // Entries for the same day add up: 100 and 50 give 150.
        map[day.toLongLong()] += freed.toLongLong();
    }
    return map;
}

QByteArray DuplicateFreedStore::encode(const QMap<qint64, qint64>& byDay)
{
    PropertyListWriter w;
    w.beginArray();
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        w.beginDictionary();
        w.key(QLatin1StringView("day"));
        w.writeInteger(it.key());
        w.key(QLatin1StringView("bytes"));
        w.writeInteger(it.value());
        w.end();
    }
    w.end();
    return w.finish();
}

void DuplicateFreedStore::record(qint64 bytes, const QDateTime& on)
{
    if (bytes < 1)
        return;
    const qint64 day = DayIndex::index(on);
    QMap<qint64, qint64> next = m_byDay;
    next[day] += bytes;
    for (auto it = next.begin(); it != next.end();) {
        // Counts back from the day being recorded, not from today. Recording on day 1000 drops
        // days below 600 and keeps 600 itself.
        if (it.key() < day - keptDays)
            it = next.erase(it);
        else
            ++it;
    }
    store(std::move(next));
}

void DuplicateFreedStore::giveBack(qint64 bytes, const QDateTime& on)
{
    const qint64 day = DayIndex::index(on);
    const auto at = m_byDay.constFind(day);
    // A day without a record has nothing to give back, so no negative entry can arise here.
    if (bytes < 1 || at == m_byDay.constEnd())
        return;
    QMap<qint64, qint64> next = m_byDay;
    // With 300 recorded, giving back 100 leaves 200, while 300 or 500 removes the day altogether.
    if (*at <= bytes)
        next.remove(day);
    else
        next[day] -= bytes;
    store(std::move(next));
}

void DuplicateFreedStore::store(QMap<qint64, qint64> next)
{
    if (next != m_byDay) {
        m_byDay = std::move(next);
        Q_EMIT byDayChanged();
    }
    if (m_path.isEmpty())
        return;
    // The job owns copies of the path and the map, so later changes on the main thread do not
    // reach a write still in the queue.
    m_writer->run([path = m_path, map = m_byDay] { DuplicateStoreFiles::write(path, encode(map)); });
}

QList<double> DuplicateFreedStore::cumulative(const QMap<qint64, qint64>& byDay, int days, qint64 finalDay)
{
    QList<double> out;
    if (days <= 0)
        return out;
    double total = 0;
    // The window includes the final day: 3 days ending on day 10 cover 8 to 10. With 5 bytes on
    // day 8 and 2 on day 10 the result is 5, 5, 7.
    for (qint64 d = finalDay - days + 1; d <= finalDay; ++d) {
        total += double(byDay.value(d, 0));
        out.append(total);
    }
    return out;
}

bool DuplicateFreedStore::hasFreed(int days, const QDateTime& endingOn) const
{
    const QList<double> totals = cumulative(m_byDay, days, DayIndex::index(endingOn));
    return !totals.isEmpty() && totals.last() > 0;
}

void DuplicateFreedStore::flush() { m_writer->drain(); }

} // namespace qm

#include "moc_DuplicateFreedStore.cpp"
