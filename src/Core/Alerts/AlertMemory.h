#pragma once

// When each storage alert was armed or last said, and which files and folders were announced: a
// map of text keys to moments (seconds since 1970), stored whole under "QVR.alerts.memory". Loading
// drops entries older than 60 days (the "armed:" ones excepted) and any entry that is not a number,
// one by one: one bad entry never costs the others. The process keeps one loaded copy (loaded()),
// read from the alert environment's store at first use. Main thread only.

#include "Core/Alerts/AlertKind.h"

#include <QHash>
#include <QString>

#include <optional>

namespace qm {

class Defaults;

class AlertMemory {
public:
    static constexpr const char* storeKey = "QVR.alerts.memory";
    static constexpr double keepSeconds = 5'184'000;

    // The stored memory as of `nowUnix`.
    static AlertMemory load(const Defaults& defaults, double nowUnix);
    void save(Defaults& defaults) const;

    std::optional<double> value(const QString& key) const;
    void set(const QString& key, double moment) { m_entries.insert(key, moment); }
    bool contains(const QString& key) const { return m_entries.contains(key); }
    const QHash<QString, double>& entries() const { return m_entries; }
    // Whether `kind` may be said at `nowUnix`: it was last said `window` seconds or more before, or
    // never. When it may, that moment is kept as its last.
    bool sayIfDue(AlertKind kind, double window, double nowUnix);

    // The process's memory, loaded from AlertEnvironment::current()'s store at first use;
    // forgetLoaded() drops it, so that the next use loads the store again.
    static AlertMemory& loaded();
    static void forgetLoaded();

private:
    QHash<QString, double> m_entries;
};

} // namespace qm
