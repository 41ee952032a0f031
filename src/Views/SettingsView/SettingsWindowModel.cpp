/*
 * Turns the stored pane, the typed query and figures read from shared services into the lists and
 * maps QML binds to. After construction, every pane change, whether from a row, a step or a chosen
 * search result, goes through select(), which also writes the stored name. The badges are pulled
 * rather than pushed: a signal from any followed service leads to a full recount, and
 * badgesChanged goes out only when the finished map differs from the last one.
 */
#include "SettingsWindowModel.h"

#include "SettingsSearch.h"

#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QDateTime>
#include <QTimer>

namespace qm {

const QList<PresentationRequest>& SettingsWindowModel::catalogue()
{
    using K = PresentationRequest::Kind;
    static const QList<PresentationRequest> requests = {
        {resetAll, K::question, 230, true},
        {clearIndex, K::question, 220, true},
        {clearHistory, K::question, 210, true},
    };
    return requests;
}

SettingsWindowModel::SettingsWindowModel(QObject* parent)
    : QObject(parent)
    , m_presenter(catalogue())
{
    // The stored name is read, never written back, until a pane is chosen.
    m_pane = SettingsPanes::fromRaw(AppSettings::shared().lastPane()).value_or(SettingsPane::general);
    follow();
    // The signals connected above report later changes only, so the first figures have to be read
    // here; without this the rows would have no second line until some service changed.
    refreshBadges();
}

// The services are shared and can outlive a window, so `this` is the receiver of each connection
// and Qt drops them all when the model is destroyed.
void SettingsWindowModel::follow()
{
    connect(&FileOperationQueue::shared(), &FileOperationQueue::historyChanged, this, &SettingsWindowModel::refreshBadges);
    connect(&AppSettings::shared(), &AppSettings::dashboardCardsChanged, this, &SettingsWindowModel::refreshBadges);
    HistoryStore& history = HistoryStore::shared();
    connect(&history, &HistoryStore::daysChanged, this, &SettingsWindowModel::refreshBadges);
    connect(&history, &HistoryStore::revisionChanged, this, &SettingsWindowModel::refreshBadges);
    // The index is made by the main window; a settings window shown without one counts no file.
    if (StorageIndex* index = StorageIndex::existing()) {
        connect(index, &StorageIndex::snapshotChanged, this, &SettingsWindowModel::refreshBadges);
        connect(index, &StorageIndex::selectedVolumeChanged, this, &SettingsWindowModel::refreshBadges);
    }
}

SettingsBadges::Figures SettingsWindowModel::currentFigures()
{
    SettingsBadges::Figures figures;
    figures.recentOperations = FileOperationQueue::shared().history().size();
    // The cards the Dashboard pane shows as on: the stored list, without the ones shown for a while.
    for (const QString& id : AppSettings::shared().dashboardCards())
        if (fromRaw<DashboardCard>(id))
            ++figures.visibleCards;
    // Stays empty both when the boot volume is selected and when there is no index, so the history
    // is asked for in the same way in both cases.
    QString volume;
    if (StorageIndex* index = StorageIndex::existing()) {
        figures.filesIndexed = index->snapshot().totalFiles();
        const VolumeIdentity& selected = index->selectedVolume();
        volume = selected.isBoot ? QString() : selected.id;
    }
    figures.daysRecorded = HistoryStore::shared().curve(365, volume, DayIndex::index(QDateTime::currentDateTime())).span;
    return figures;
}

void SettingsWindowModel::refreshBadges()
{
    const SettingsBadges::Figures figures = currentFigures();
    // Built from nothing each time, so a pane that no longer has a text loses its key instead of
    // keeping an old line.
    QVariantMap badges;
    for (const SettingsPaneInfo& info : SettingsPanes::all())
        if (const auto text = SettingsBadges::text(info.badge, figures))
            badges.insert(QString::fromLatin1(info.raw), *text);
    if (badges == m_badges)
        return;
    m_badges = badges;
    Q_EMIT badgesChanged();
}

QVariantList SettingsWindowModel::panes() const
{
    QVariantList list;
    for (const SettingsPaneInfo& info : SettingsPanes::all())
        list.append(QVariantMap{{QStringLiteral("raw"), QString::fromLatin1(info.raw)},
                                {QStringLiteral("label"), SettingsPanes::label(info.pane)},
                                {QStringLiteral("symbol"), QString::fromLatin1(info.symbol)},
                                {QStringLiteral("page"), QString::fromLatin1(info.page)}});
    return list;
}

void SettingsWindowModel::select(const QString& raw)
{
    const auto pane = SettingsPanes::fromRaw(raw);
    if (!pane || *pane == m_pane)
        return;
    // Set before the signal, so a slot that reads the pane, its label or its page already gets the
    // new one.
    m_pane = *pane;
    AppSettings::shared().setLastPane(raw);
    Q_EMIT paneChanged();
}

void SettingsWindowModel::step(int delta)
{
    // The enum value doubles as the row number, so the enumerators must run from 0 without gaps in
    // the order of SettingsPanes::all(). In a list of four panes, a step of 2 from row 2 gives 4,
    // clamped to 3; a step of -1 from row 0 stays at 0, which select() ignores as no change.
    const int count = int(SettingsPanes::all().size());
    const int to = std::clamp(int(m_pane) + delta, 0, count - 1);
    select(SettingsPanes::rawValue(SettingsPane(to)));
}

void SettingsWindowModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

bool SettingsWindowModel::searching() const { return SettingsSearch::searches(m_query); }

// The search runs anew on each read, with the default locale. The pointers refer to entries of the
// lasting catalogue, so nothing is freed here.
QVariantList SettingsWindowModel::results() const
{
    QVariantList list;
    for (const SettingsSearchEntry* entry : SettingsSearch::matches(m_query))
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(entry->id)},
                                {QStringLiteral("title"), SettingsSearch::title(*entry)},
                                {QStringLiteral("detail"), SettingsSearch::detail(*entry)},
                                {QStringLiteral("paneLabel"), SettingsPanes::label(entry->pane)},
                                {QStringLiteral("pane"), SettingsPanes::rawValue(entry->pane)}});
    return list;
}

QString SettingsWindowModel::nothingText() const { return SettingsSearch::nothingMatches(m_query); }

// Looks through the whole catalogue, not just the current results; an unknown id leaves pane and
// query alone. The pane changes before the query is cleared, so the old pane does not come back
// between the two signals. When the entry's pane is already shown, select() does nothing but the
// search still ends.
void SettingsWindowModel::choose(const QString& entryId)
{
    for (const SettingsSearchEntry& entry : SettingsSearch::all()) {
        if (entryId == QLatin1String(entry.id)) {
            select(SettingsPanes::rawValue(entry.pane));
            setQuery(QString());
            return;
        }
    }
}

} // namespace qm

#include "moc_SettingsWindowModel.cpp"
