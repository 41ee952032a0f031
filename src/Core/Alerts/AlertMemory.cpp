/*
 * Holds the process's one copy of the alert moments, filled from the settings store at first use.
 * sayIfDue() changes only that copy, so a caller that gets true has to call save() as well, or the
 * repeat window is forgotten at the next launch.
 */
#include "Core/Alerts/AlertMemory.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Platform/Defaults.h"

#include <QVariantMap>

#include <cmath>
#include <optional>

namespace qm {

namespace {

std::optional<AlertMemory> g_alertMemoryLoaded;

} // namespace

AlertMemory& AlertMemory::loaded()
{
    if (!g_alertMemoryLoaded) {
        const AlertEnvironment& env = AlertEnvironment::current();
        g_alertMemoryLoaded = load(env.store(), double(env.currentTime().toMSecsSinceEpoch()) / 1000.0);
    }
    return *g_alertMemoryLoaded;
}

void AlertMemory::forgetLoaded()
{
    g_alertMemoryLoaded.reset();
}

bool AlertMemory::sayIfDue(AlertKind kind, double window, double nowUnix)
{
    const QString key = QStringLiteral("said:") + alertKindRawValue(kind);
    // With a window of 604800 s, an alert said at 1000 is refused at 605799 and allowed at 605800.
    if (const auto said = value(key); said && nowUnix - *said < window)
        return false;
    set(key, nowUnix);
    return true;
}

AlertMemory AlertMemory::load(const Defaults& defaults, double nowUnix)
{
    AlertMemory memory;
    const auto stored = defaults.dictionaryValue(QString::fromLatin1(storeKey));
    if (!stored)
        return memory;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const int type = it->typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::LongLong
            || type == QMetaType::Int || type == QMetaType::ULongLong || type == QMetaType::UInt;
        if (!number)
            continue;
        const double moment = it->toDouble();
        if (!std::isfinite(moment))
            continue;
        // An "armed:" entry is kept at any age: without "armed:large" the large file rule would
        // take the next pass for its first and announce nothing in it.
        if (moment > nowUnix - keepSeconds || it.key().startsWith(QLatin1String("armed:")))
            memory.m_entries.insert(it.key(), moment);
    }
    return memory;
}

void AlertMemory::save(Defaults& defaults) const
{
    QVariantMap map;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        map.insert(it.key(), it.value());
    defaults.setValue(QString::fromLatin1(storeKey), map);
}

std::optional<double> AlertMemory::value(const QString& key) const
{
    auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

} // namespace qm
