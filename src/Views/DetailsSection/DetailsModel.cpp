/*
 * Follows the browser and the player to keep one shown item, and derives the rest from it. Signals
 * of either lead to refresh(), which rebuilds the rows whenever a fact differs but calls
 * keyChanged() only when the path does. That second step looks up the project at once and sends
 * the family search to a worker, whose result comes back through the mailbox. The getters compute
 * their values from the stored item, list and project, and the actions quietly do nothing when the
 * item or object they need is absent.
 */
#include "DetailsModel.h"

#include "Chrome/ChromeSources.h"
#include "Player/PlayerBarModel.h"
#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QDateTime>
#include <QThreadPool>

namespace qm {

namespace {

// Holds the replacement lookup for the whole process; it starts empty, which leaves the choice to
// the storage index.
DetailsModel::ProjectLookup& detailsModelProjectOverride()
{
    static DetailsModel::ProjectLookup lookup;
    return lookup;
}

} // namespace

DetailsModel::Sources DetailsModel::standardSources()
{
    Sources s;
    s.browser = &ChromeSources::browser();
    s.playing = &PlayerBarModel::defaultEngine();
    s.project = [](const QString& path) -> std::optional<DetectedProject> {
        // Asked on each lookup, so a replacement set after a model was made still applies to that
        // model's next item.
        if (const ProjectLookup& lookup = detailsModelProjectOverride())
            return lookup(path);
        if (StorageIndex* index = StorageIndex::existing())
            return index->project(path);
        return std::nullopt;
    };
    s.relatives = [](const FileItem& item, const QList<FileItem>& items, const CancelToken& cancel) {
        return MediaFamilyAnalyzer::relatives(item, items, cancel);
    };
    // Reads the play slot at the time of the call, so a player that is put there after this model
    // was made is still found.
    s.player = [] { return FolderViewServices::shared().play; };
    s.today = [] { return DayIndex::index(QDateTime::currentDateTime()); };
    return s;
}

void DetailsModel::setProjectLookup(ProjectLookup lookup)
{
    detailsModelProjectOverride() = std::move(lookup);
}

DetailsModel::DetailsModel(QObject* parent) : DetailsModel(standardSources(), parent) {}

// The browser pointer is taken from m_sources after the parameter was moved into it, so m_sources
// must stay declared before m_browser in the class.
DetailsModel::DetailsModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_browser(m_sources.browser)
    , m_mailbox(std::make_shared<Mailbox>(this))
{
    if (m_browser) {
        // These signals can come often and for other items; refresh() returns early when the shown
        // item is equal to the stored one.
        for (auto signal : {&Browser::selectionChanged, &Browser::shelfPickChanged, &Browser::itemsChanged,
                            &Browser::visibleItemsChanged, &Browser::probedChanged})
            connect(m_browser, signal, this, &DetailsModel::refresh);
        connect(m_browser, &Browser::favoritesChanged, this, &DetailsModel::favoriteChanged);
    }
    if (m_sources.playing)
        connect(m_sources.playing, &PlayerEngine::currentChanged, this, &DetailsModel::refresh);
    // Takes the item that is already selected or playing, since no signal will announce it.
    refresh();
}

DetailsModel::~DetailsModel()
{
    // The result handler captures this, so the mailbox is closed first, before any member goes.
    // The cancel then tells a running search that nobody waits for it.
    m_mailbox->close();
    if (m_search)
        m_search->cancel();
}

void DetailsModel::refresh()
{
    std::optional<FileItem> next = m_browser ? m_browser->selectedItem() : std::nullopt;
    if (!next && m_sources.playing)
        next = m_sources.playing->current();
    // Two empty items count as the same key, and the !next test keeps the path comparison from
    // reading an empty optional. When media facts arrive for the shown file, the path matches but
    // the items differ: rows are rebuilt and itemChanged is sent, without a new family search.
    const bool sameKey = (next.has_value() == m_item.has_value()) && (!next || next->path == m_item->path);
    if (sameKey && next == m_item)
        return;
    m_item = std::move(next);
    // The groups are rebuilt before itemChanged is sent, so that whoever reads them on the signal
    // gets rows of the new item.
    m_groups.clear();
    if (m_item) {
        for (const DetailGroup& group : DetailsRules::detailGroups(*m_item)) {
            QVariantList rows;
            for (const DetailRow& row : group)
                rows.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
            m_groups.append(QVariant(rows));
        }
    }
    Q_EMIT itemChanged();
    // Favourite state is looked up by path, so it needs announcing here only when the path
    // changed.
    if (!sameKey) {
        Q_EMIT favoriteChanged();
        keyChanged();
    }
}

void DetailsModel::keyChanged()
{
    if (m_search)
        m_search->cancel();
    // Raised even when no item follows, so that a late result of the cancelled search no longer
    // matches.
    ++m_generation;
    // Runs before the early return below, so that losing the item also clears the project.
    lookUpProject();
    if (!m_item) {
        m_search.reset();
        if (!m_relatives.isEmpty()) {
            m_relatives.clear();
            Q_EMIT familyChanged();
        }
        return;
    }
    if (m_browser)
        m_browser->ensureMetadata(*m_item);
    if (!m_sources.relatives)
        return;
    // The search walks the whole listing: a copy (shared, not duplicated) goes to a worker.
    m_search = makeCancelToken();
    // Captured by value for the result handler. If the search for one file starts at generation 7
    // and another file is then shown, the counter is 8 and the result carrying 7 is dropped, even
    // if the cancel came too late to stop it.
    const quint64 generation = m_generation;
    // The worker's closure owns copies of the search function, item, list and token, so it reads
    // no member of the model; only the second closure, which does, is posted back through the
    // mailbox.
    Mailbox::runThenPost<QList<MediaRelative>>(
        workPool(), m_mailbox,
        [search = m_sources.relatives, item = *m_item, items = m_browser ? m_browser->items() : QList<FileItem>(),
         cancel = m_search] { return search(item, items, cancel); },
        [this, generation](QList<MediaRelative> found) {
            if (generation != m_generation)
                return;   // another item is shown now
            m_relatives = std::move(found);
            Q_EMIT familyChanged();
        });
}

void DetailsModel::lookUpProject()
{
    std::optional<DetectedProject> found;
    if (m_item && m_sources.project)
        found = m_sources.project(m_item->path);
    // Two empty optionals are equal, so moving between files without a project, or within one
    // unchanged project, sends no signal.
    if (found == m_project)
        return;
    m_project = std::move(found);
    Q_EMIT projectChanged();
}

QString DetailsModel::title() const { return m_item ? DetailsRules::title(*m_item) : QString(); }

QString DetailsModel::subtitle() const { return m_item && m_item->media ? m_item->media->subtitleLine() : QString(); }

int DetailsModel::kindTone() const { return m_item ? DetailsRules::kindTone(m_item->kind) : 0; }

QStringList DetailsModel::chips() const { return m_item ? DetailsRules::factChips(*m_item) : QStringList(); }

QString DetailsModel::tempoFigure() const
{
    // No item and an item without media facts both pass nullopt, which the rules answer with a
    // dash.
    return DetailsRules::tempoFigure(m_item ? m_item->media.toOptional() : std::nullopt);
}

QString DetailsModel::tempoSource() const
{
    return DetailsRules::tempoSource(m_item ? m_item->media.toOptional() : std::nullopt);
}

bool DetailsModel::showsPlay() const
{
    // An empty player function converts to false, so both a missing source and an unfilled slot
    // hide the button.
    const bool player = m_sources.player && m_sources.player();
    return m_item && DetailsRules::actions(m_item->kind, player).play;
}

bool DetailsModel::isFavorite() const { return m_item && m_browser && m_browser->isFavorite(m_item->path); }

bool DetailsModel::familyShown() const { return m_item && DetailsRules::familyShown(m_relatives, m_item->path); }

// Rows keep the order of m_relatives, because pickRelative() takes a row's index and uses it
// directly in that list.
QVariantList DetailsModel::family() const
{
    QVariantList out;
    if (!familyShown())
        return out;
    for (const MediaRelative& r : m_relatives)
        out.append(QVariantMap{{QStringLiteral("name"), r.item.name},
                               {QStringLiteral("path"), r.item.path},
                               {QStringLiteral("role"), MediaFamilyAnalyzer::label(r.role)},
                               {QStringLiteral("symbol"), DetailsRules::roleSymbol(r.role)},
                               {QStringLiteral("tone"), DetailsRules::roleTone(r.role)},
                               {QStringLiteral("size"), sizeLabel(r.item)},
                               {QStringLiteral("current"), r.item.path == m_item->path}});
    return out;
}

QString DetailsModel::proxyNote() const
{
    return familyShown() ? MediaFamilyAnalyzer::proxyNote(m_relatives).value_or(QString()) : QString();
}

QString DetailsModel::projectSymbol() const { return m_project ? DetailsRules::projectSymbol(m_project->kind) : QString(); }

int DetailsModel::projectTone() const { return m_project ? DetailsRules::projectTone(m_project->kind) : 0; }

QString DetailsModel::projectSummary() const
{
    if (!m_project)
        return {};
    // Without a day source the activity text is worked out against day 0.
    return DetailsRules::projectSummary(*m_project, m_sources.today ? m_sources.today() : 0);
}

QString DetailsModel::projectSignals() const
{
    return m_project ? DetailsRules::projectSignals(*m_project).value_or(QString()) : QString();
}

void DetailsModel::play()
{
    // Fetched once and held for the whole call, so the function tested below is the one that is
    // called. The playable test repeats the button's rule, as this can be called from QML whether
    // or not the button shows.
    const Player player = m_sources.player ? m_sources.player() : Player();
    if (!m_item || !player || !m_item->kind.isPlayable())
        return;
    // Audio plays on through the folder's songs; a video plays alone.
    if (m_item->kind == FileKind::audio && m_browser)
        player(*m_item, m_browser->audioQueue());
    else
        player(*m_item, {*m_item});
}

void DetailsModel::preview()
{
    if (m_item)
        FileActions::shared().preview(*m_item);
}

void DetailsModel::toggleFavorite()
{
    if (m_item && m_browser)
        m_browser->toggleFavorite(m_item->path);
}

void DetailsModel::reveal()
{
    if (m_item)
        FileActions::shared().showInFiles(m_item->path);
}

void DetailsModel::reanalyze()
{
    if (m_item && m_browser)
        m_browser->reanalyzeBPM(*m_item);
}

void DetailsModel::pickRelative(int index)
{
    // The index comes from QML and may be out of range or belong to a list that is no longer
    // shown; either way nothing is picked.
    if (!m_browser || !familyShown() || index < 0 || index >= m_relatives.size())
        return;
    m_browser->pick(m_relatives[index].item);
}

void DetailsModel::openProject()
{
    if (m_project && m_browser)
        m_browser->navigate(m_project->path, true);
}

} // namespace qm

#include "moc_DetailsModel.cpp"
