#include "Core/IndexService/DashboardFeed.h"

#include "Core/Dashboard/DashboardScope.h"
#include "Core/Index/FileListStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"

#include <QDateTime>
#include <QTimer>

namespace qm {

DashboardFeed::~DashboardFeed()
{
    if (m_stop)
        m_stop->cancel();
}

void DashboardFeed::rebuild()
{
    ++m_generation;
    if (!m_inFlight) {
        start();
        return;
    }
    m_rebuildPending = true;
    if (!m_volume || *m_volume != m_index.selectedVolume()) {
        if (m_stop)
            m_stop->cancel();   // nobody looks at that volume any more
    }
}

DashboardBuildInputs DashboardFeed::gatherInputs()
{
    DashboardBuildInputs inputs;
    inputs.snapshot = m_index.m_snapshot;
    inputs.volume = m_index.selectedVolume();
    inputs.historyKey = DashboardScope::volumeKey(m_index.selectedVolume());
    const QDateTime now = m_index.clock().now();
    inputs.now = DayIndex::referenceSeconds(now);
    inputs.today = DayIndex::index(now);
    inputs.home = m_index.m_home;
    inputs.volumeInfo = m_index.selectedInfo();
    if (m_index.env().gatherDashboardInputs)
        m_index.env().gatherDashboardInputs(inputs);
    return inputs;
}

void DashboardFeed::start()
{
    const quint64 generation = m_generation;
    const DashboardBuildInputs inputs = gatherInputs();
    // The build reads the sources as they are now: a change noted before it needs nothing more.
    m_sourcesPending = false;
    m_volume = m_index.selectedVolume();
    m_inFlight = true;
    ++m_buildsStarted;
    CancelToken stop = makeCancelToken();
    m_stop = stop;
    const DashboardBuild build = m_index.env().buildDashboard;
    Mailbox::runThenPost<IndexDerived>(
        m_index.m_pool, m_index.m_mailbox,
        [build, inputs, stop] {
            // Without a dashboard builder the index publishes the empty dashboard.
            if (!build || stop->isCancelled())
                return IndexDerived::empty();
            IndexDerived result = build(inputs, stop);
            // The build read every record's lists: their mapped pages need not stay.
            FileListStore::letPagesGo();
            return stop->isCancelled() ? IndexDerived::empty() : result;
        },
        [this, generation](IndexDerived result) { finish(std::move(result), generation); });
}

bool DashboardFeed::canRefigure() const
{
    if (!m_index.env().refigureDashboard || !m_derived.isBuilt)
        return false;
    if (m_builtGeneration != m_generation || m_derived.volume != m_index.selectedVolume())
        return false;
    return m_derived.today == DayIndex::index(m_index.clock().now());
}

void DashboardFeed::refreshSources()
{
    // A build that waits reads them as it starts; a running one read them before they changed.
    if (m_rebuildPending)
        return;
    if (m_inFlight) {
        m_sourcesPending = true;
        return;
    }
    if (canRefigure())
        startRefigure();
    else
        rebuild();
}

void DashboardFeed::startRefigure()
{
    const quint64 generation = m_generation;
    const DashboardBuildInputs inputs = gatherInputs();
    m_sourcesPending = false;
    m_volume = m_derived.volume;
    m_inFlight = true;
    const auto refigure = m_index.env().refigureDashboard;
    const IndexDerived built = m_derived;
    Mailbox::runThenPost<IndexDerived>(
        m_index.m_pool, m_index.m_mailbox, [refigure, built, inputs] { return refigure(built, inputs); },
        [this, generation](IndexDerived result) { finish(std::move(result), generation); });
}

void DashboardFeed::finish(IndexDerived result, quint64 generation)
{
    m_inFlight = false;
    m_stop.reset();
    const bool current = generation == m_generation;
    if (current || (result.isBuilt && result.volume == m_index.selectedVolume())) {
        m_derived = std::move(result);
        m_builtGeneration = generation;
        // Only the newest build of a finished index may drop last-used records of paths it no
        // longer names: an older one may miss files a newer snapshot holds.
        const StorageSnapshot& snapshot = m_index.m_snapshot;
        const bool prune = snapshot.complete && snapshot.version == StorageSnapshot::currentVersion && current;
        // The sources are asked before the views hear of the record: what they ask for (the
        // last-used dates go in paced batches) then runs while the views lay the cards out, instead
        // of after them (a first start's cards take the main thread half a second). Their answers
        // come back through the mailbox, so none lands before the views have the record.
        if (m_index.env().dashboardPublished)
            m_index.env().dashboardPublished(m_derived, prune);
        Q_EMIT m_index.derivedChanged();
        refreshInsights();
    }
    if (m_rebuildPending) {
        m_rebuildPending = false;
        start();
    } else {
        rebuildIfStale();
        if (!m_inFlight && m_sourcesPending)
            refreshSources();
    }
    // An older build published here showed an older snapshot: the first scan's wait goes on for the newest.
    m_index.settleFirstScan(current && m_derived.isBuilt);
    // What reads every record once a dashboard is out (its views, the next builds) is done within
    // the pause: the mapped lists' pages go then.
    if (!m_letPagesGo)
        m_letPagesGo = m_index.singleShot([] { FileListStore::letPagesGo(); });
    m_letPagesGo->start(int(m_index.m_options.timing.listPagesQuiet.count()));
}

void DashboardFeed::refreshInsights()
{
    const QStringList insights = m_derived.isBuilt ? m_derived.insights : QStringList();
    if (insights != m_insights) {
        m_insights = insights;
        Q_EMIT m_index.insightsChanged();
    }
    if (m_derived.absentCards != m_absentCards) {
        m_absentCards = m_derived.absentCards;
        Q_EMIT m_index.absentCardsChanged();
    }
}

void DashboardFeed::rebuildIfStale()
{
    if (!m_index.m_dashboardOnScreen || !m_derived.isBuilt)
        return;
    const qint64 today = DayIndex::index(m_index.clock().now());
    if (m_derived.today != today || m_derived.volume != m_index.selectedVolume()
        || (m_derived.onDiskTotal == 0 && m_index.selectedInfo().total > 0))
        rebuild();
}

} // namespace qm
