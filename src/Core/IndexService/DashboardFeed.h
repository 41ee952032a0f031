#pragma once

// The storage index's side of the dashboard: after every publication (and when the selected volume,
// its reading or the day changed while the dashboard shows) it gathers the build's inputs, runs the
// environment's build off the main thread and keeps the newest published record, with the insight
// sentences and absent cards the interface reads. One build runs at a time; a request while one runs
// starts one more build after it, and a build for a volume nobody looks at any more is stopped.
//
// Part of StorageIndex, which owns it and whose signals it emits; main thread only. A stopped build,
// or none at all (no build in the environment), publishes the empty record.

#include "Core/Dashboard/DashboardHandOff.h"
#include "Platform/CancelToken.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

namespace qm {

class StorageIndex;

class DashboardFeed {
public:
    explicit DashboardFeed(StorageIndex& index) : m_index(index) {}
    ~DashboardFeed();   // stops a running build

    const IndexDerived& derived() const { return m_derived; }
    const QStringList& insights() const { return m_insights; }
    const QSet<QString>& absentCards() const { return m_absentCards; }

    void rebuild();
    void rebuildIfStale();
    // A build runs or its result waits to be applied.
    bool isBuilding() const { return m_inFlight; }
    // The insight sentences and absent cards follow the record (and the readings).
    void refreshInsights();

private:
    void start();
    void finish(IndexDerived result, quint64 generation);

    StorageIndex& m_index;
    IndexDerived m_derived;
    QStringList m_insights;
    QSet<QString> m_absentCards{QStringLiteral("versions")};
    bool m_inFlight = false;
    CancelToken m_stop;
    quint64 m_generation = 0;
    std::optional<VolumeIdentity> m_volume;   // of the running build
    bool m_rebuildPending = false;
    QTimer* m_letPagesGo = nullptr;   // once publications pause
};

} // namespace qm
