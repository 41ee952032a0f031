#pragma once

// The storage index's side of the dashboard: after every publication (and when the selected volume,
// its reading or the day changed while the dashboard shows) it gathers the build's inputs, runs the
// environment's build off the main thread and keeps the newest published record, with the insight
// sentences and absent cards the interface reads. One build runs at a time; a request while one runs
// starts one more build after it, and a build for a volume nobody looks at any more is stopped.
// A change of the Trash readings or the last-used dates alone makes the published record's figures
// of those again (the environment's refigure, much less than a build) instead of building; such
// changes while a build runs or waits are taken by the build that waits, else by one refigure after.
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
    // The Trash readings or last-used dates changed.
    void refreshSources();
    // Whole builds started so far (a refigure is not one).
    int buildsStarted() const { return m_buildsStarted; }
    // A build runs or its result waits to be applied.
    bool isBuilding() const { return m_inFlight; }
    // The insight sentences and absent cards follow the record (and the readings).
    void refreshInsights();

private:
    void start();
    void startRefigure();
    void finish(IndexDerived result, quint64 generation);
    DashboardBuildInputs gatherInputs();
    // Whether the published record is the build of the current snapshot for the volume and day on
    // screen, so that new sources can be figured into it.
    bool canRefigure() const;

    StorageIndex& m_index;
    IndexDerived m_derived;
    QStringList m_insights;
    QSet<QString> m_absentCards{QStringLiteral("versions")};
    bool m_inFlight = false;
    CancelToken m_stop;
    quint64 m_generation = 0;
    std::optional<VolumeIdentity> m_volume;   // of the running build
    bool m_rebuildPending = false;
    bool m_sourcesPending = false;     // refigure once the running work ends
    quint64 m_builtGeneration = 0;     // the generation the published record was built for
    int m_buildsStarted = 0;
    QTimer* m_letPagesGo = nullptr;   // once publications pause
};

} // namespace qm
