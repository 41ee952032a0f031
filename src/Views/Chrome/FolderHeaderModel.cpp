/*
 * Turns the browser's state into the header's texts, symbols and chips. Nothing is cached here:
 * the getters read their sources at each call, and static functions working on plain values make
 * the larger choices. Changes from several sources end in one changed() signal, after which the
 * view reads the properties again. Actions go the other way, to the collection store or the
 * browser, whose own signals then refresh the header.
 */
#include "FolderHeaderModel.h"

#include "Core/Format/CountText.h"
#include "Theme/KindStyle.h"

#include "ChromeSources.h"
#include "PaneToolbarModel.h"
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Git/GitStatus.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Stores/StorePrompter.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace qm {

FolderHeaderModel::FolderHeaderModel(QObject* parent) : FolderHeaderModel(&ChromeSources::browser(), parent) {}

FolderHeaderModel::FolderHeaderModel(Browser* browser, QObject* parent) : QObject(parent), m_browser(browser)
{
    const auto update = [this] { Q_EMIT changed(); };
    if (m_browser) {
        // The loop works because all six signals have the same member pointer type; one with other
        // parameters needs its own connect.
        for (auto signal : {&Browser::locationChanged, &Browser::activeCollectionChanged,
                            &Browser::isFavoritesViewChanged, &Browser::deepResultsChanged,
                            &Browser::kindFilterChanged, &Browser::statsChanged})
            connect(m_browser, signal, this, update);
        connect(m_browser, &Browser::coverCandidatesChanged, this, &FolderHeaderModel::coverCandidatesChanged);
    }
    connect(&CollectionStore::shared(), &CollectionStore::collectionsChanged, this, update);
    // This connects to the index that is the source at this moment, so setIndex has to come before
    // the model is built for its changes to be heard.
    connect(&ChromeSources::index(), &StorageIndex::derivedChanged, this, update);
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, update);
    for (auto signal : {&GitStatus::rootChanged, &GitStatus::branchChanged, &GitStatus::changeCountChanged})
        connect(&GitStatus::shared(), signal, this, update);
}

// An active collection is recorded twice: its name only when the store still has it, its id flag
// in either case. With an id that no longer resolves, the title falls through to the favourites or
// the folder, while projectChipFor still shows no project.
FolderHeaderModel::Inputs FolderHeaderModel::inputsOf(const Browser& browser)
{
    Inputs in;
    if (const auto c = resolvedCollection(browser)) {
        in.collectionName = c->name;
        in.collectionSymbol = c->symbol;
    }
    in.collectionIdSet = browser.activeCollection().has_value();
    in.isFavorites = browser.isFavoritesView();
    in.hasDeepResults = browser.deepResults().has_value();
    in.kindFilter = browser.kindFilter();
    in.location = browser.location();
    return in;
}

// Gives none in three cases: no active collection, an id that does not parse as a UUID, and an id
// the store does not know. The result is a copy, so callers may keep using it after the store
// changes.
std::optional<FileCollection> FolderHeaderModel::resolvedCollection(const Browser& browser)
{
    const auto& id = browser.activeCollection();
    if (!id)
        return std::nullopt;
    const auto uuid = StoreFormat::parseUuid(*id);
    return uuid ? CollectionStore::shared().collection(*uuid) : std::nullopt;
}

QString FolderHeaderModel::title() const
{
    return m_browser ? heroTitle(inputsOf(*m_browser), PaneToolbarModel::rootName()) : QString();
}

int FolderHeaderModel::titleSize() const { return titleSize(title().size()); }
QString FolderHeaderModel::symbol() const { return m_browser ? heroSymbol(inputsOf(*m_browser)) : QString(); }
QString FolderHeaderModel::kicker() const { return m_browser ? heroKicker(inputsOf(*m_browser)) : QString(); }

QString FolderHeaderModel::statLine() const
{
    return m_browser ? statLine(m_browser->stats(), AppSettings::shared().sizeUnits()) : QString();
}

bool FolderHeaderModel::isCollection() const { return m_browser && resolvedCollection(*m_browser).has_value(); }

QString FolderHeaderModel::note() const
{
    if (!m_browser)
        return {};
    const auto c = resolvedCollection(*m_browser);
    return c && c->note ? *c->note : QString();
}

QString FolderHeaderModel::collectionId() const
{
    const auto c = m_browser ? resolvedCollection(*m_browser) : std::nullopt;
    return c ? c->id.toString(QUuid::WithoutBraces) : QString();
}

QString FolderHeaderModel::collectionSymbol() const
{
    const auto c = m_browser ? resolvedCollection(*m_browser) : std::nullopt;
    return c ? c->symbol : QString();
}

// The kind goes out as its enum number. No filter, or no browser, gives -1, because 0 could be a
// real kind.
int FolderHeaderModel::kindFilter() const
{
    const auto kind = m_browser ? m_browser->kindFilter() : std::nullopt;
    return kind ? int(FileKind::Value(*kind)) : -1;
}

// A resolved collection comes first, as in the title. The root folder gives an empty name, since
// QFileInfo finds no file name in "/".
QString FolderHeaderModel::tintName() const
{
    if (!m_browser)
        return {};
    if (const auto c = resolvedCollection(*m_browser))
        return c->name;
    return QFileInfo(m_browser->location()).fileName();
}

// A resolved collection wins over the favourites flag, which keeps this in step with heroTitle,
// where the collection's name is also tried first.
bool FolderHeaderModel::isFavorites() const
{
    return m_browser && !resolvedCollection(*m_browser) && m_browser->isFavoritesView();
}

// With no cover or no browser the call does nothing, so the cover keeps the items it had.
void FolderHeaderModel::fillCover(FolderCoverModel* cover) const
{
    if (cover && m_browser)
        cover->setItems(m_browser->coverCandidates());
}

// Finds the project anew from the index's latest derived data at each read, so a project that has
// gone from the snapshot loses its chip at the next changed().
QVariantMap FolderHeaderModel::projectChip() const
{
    if (!m_browser)
        return {};
    const auto project = projectChipFor(DashboardPublication::snapshotOf(ChromeSources::index().derived()).projects, inputsOf(*m_browser));
    if (!project)
        return {};
    // The label is put in lower case because it stands inside a sentence: a "photo" project named
    // Alps gives "Part of photography project Alps".
    return {{"name", project->name},
            {"symbol", projectSymbol(project->kind)},
            {"hex", projectHex(project->kind)},
            {"help", tr("Part of %1 project %2").arg(projectLabel(project->kind).toLower(), project->name)},
            {"path", project->path}};
}

QVariantMap FolderHeaderModel::repositoryChip() const
{
    const GitStatus& git = GitStatus::shared();
    return repositoryChipFor(git.isRepository() ? std::optional<QString>(git.root()) : std::nullopt, git.branch(),
                             git.changeCount());
}

// A negative count is raised to 0, which the view takes as no count to show: -1 gives 0, and 4
// stays 4. An unknown branch still yields a chip, as only the root decides whether there is one.
QVariantMap FolderHeaderModel::repositoryChipFor(const std::optional<QString>& root,
                                                 const std::optional<QString>& branch, int changeCount)
{
    if (!root)
        return {};
    return {{"branch", branch.value_or(QStringLiteral("\u2026"))},
            {"count", std::max(changeCount, 0)},
            {"countColor", QColor(0xF2, 0xB5, 0x44)},
            {"help", *root}};
}

bool FolderHeaderModel::renameCollection(const QString& name)
{
    if (!m_browser || name.trimmed().isEmpty())
        return false;
    const auto c = resolvedCollection(*m_browser);
    if (!c)
        return false;
    // The store is renamed before the collection is shown again, so that the new listing is made
    // from the new name. The name is trimmed here too: "  Trip " is saved as "Trip".
    CollectionStore::shared().rename(c->id, name.trimmed());
    m_browser->showCollection(*m_browser->activeCollection());
    return true;
}

void FolderHeaderModel::reloadCollection()
{
    if (m_browser && m_browser->activeCollection())
        m_browser->showCollection(*m_browser->activeCollection());
}

void FolderHeaderModel::askRename()
{
    if (!m_browser)
        return;
    const auto c = resolvedCollection(*m_browser);
    if (!c)
        return;
    // The answer may come after the header is gone, so the callback holds a guarded pointer and
    // not a bare `this`. An answer without a name changes nothing.
    QPointer<FolderHeaderModel> self(this);
    NamePrompt::ask(PromptQueue::shared(), tr("Rename Collection"), QString(), c->name,
                    [self](std::optional<QString> name) {
                        if (self && name)
                            self->renameCollection(*name);
                    });
}

// Takes the path from the same map the view shows, so the click leads to the project named on the
// chip. An empty map means no project and no navigation.
void FolderHeaderModel::openProject()
{
    const QVariantMap chip = projectChip();
    if (m_browser && !chip.isEmpty())
        m_browser->navigate(chip.value("path").toString(), true);
}

// A search or kind filter does not change the title; only the symbol and kicker show those. For a
// folder the part after the last slash is taken: in "/srv/media/Music" that slash is at 10, so
// mid(11) gives "Music". Without a slash lastIndexOf gives -1, and mid(0) returns the whole text.
QString FolderHeaderModel::heroTitle(const Inputs& in, const QString& rootName)
{
    if (in.collectionName)
        return *in.collectionName;
    if (in.isFavorites)
        return tr("Favorites");
    if (in.location == QLatin1String("/"))
        return rootName;
    return in.location.mid(in.location.lastIndexOf(QLatin1Char('/')) + 1);
}

// The first match wins, and heroKicker tests the same states in the same order. Change both
// together, or the symbol and the word beside it will describe different things.
QString FolderHeaderModel::heroSymbol(const Inputs& in)
{
    if (in.collectionName)
        return in.collectionSymbol;
    if (in.isFavorites)
        return QStringLiteral("heart.fill");
    if (in.hasDeepResults)
        return QStringLiteral("magnifyingglass");
    if (in.kindFilter)
        return KindStyle::symbol(*in.kindFilter);
    const QString known = Browser::symbolFor(in.location);
    return known.isEmpty() ? QStringLiteral("folder.fill") : known;
}

QString FolderHeaderModel::heroKicker(const Inputs& in)
{
    if (in.collectionName)
        return tr("COLLECTION");
    if (in.isFavorites)
        return tr("FAVORITES");
    if (in.hasDeepResults)
        return tr("SEARCH RESULTS");
    // Folder and other have no label, so a filter on them falls through to "FOLDER" although
    // heroSymbol still shows that kind's symbol.
    if (in.kindFilter)
        if (const auto label = kindLabel(*in.kindFilter))
            return label->toUpper();
    return tr("FOLDER");
}

// Longer titles get smaller type, and both limits are inclusive: 18 characters give 36, 19 give
// 30, 30 still give 30, and 31 give 24. The length is QString's, in UTF-16 units, so an emoji
// usually counts as two or more.
int FolderHeaderModel::titleSize(qsizetype characters)
{
    if (characters <= 18)
        return 36;
    if (characters <= 30)
        return 30;
    return 24;
}

QString FolderHeaderModel::statLine(const FolderStats& stats, SizeUnits units)
{
    QStringList parts;
    // A count of one reads in the single form.
    if (stats.folders >= 1)
        parts << countText(stats.folders, tr("%n folder"), tr("%n folders"));
    // The file count is added even at 0, so the line always has a count before the size. Folders,
    // audio and video appear only from 1 up: 3 folders, 1 file, no audio and 2 videos read "3
    // folders · 1 file · 2 videos" and then the size.
    parts << countText(stats.files, tr("%n file"), tr("%n files"));
    if (stats.audio >= 1)
        parts << countText(stats.audio, tr("%n audio file"), tr("%n audio files"));
    if (stats.video >= 1)
        parts << countText(stats.video, tr("%n video"), tr("%n videos"));
    parts << ByteFormat::string(stats.totalBytes, units);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> FolderHeaderModel::kindLabel(FileKind kind)
{
    // Without a default case the compiler can warn when a new kind is not handled; the return
    // after the switch covers values outside the enum.
    switch (kind) {
    case FileKind::audio: return tr("Audio");
    case FileKind::video: return tr("Video");
    case FileKind::image: return tr("Pictures");
    case FileKind::document: return tr("Documents");
    case FileKind::code: return tr("Code");
    case FileKind::archive: return tr("Archives");
    case FileKind::folder:
    case FileKind::other: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DetectedProject> FolderHeaderModel::projectChipFor(const QList<DetectedProject>& projects,
                                                                 const Inputs& in)
{
    if (in.isFavorites || in.collectionIdSet)
        return std::nullopt;
    for (const DetectedProject& p : projects) {
        // The closing slash makes the prefix end at a folder boundary: "/work/app" becomes
        // "/work/app/", which matches "/work/app/src" but not "/work/apple".
        const QString root = p.path.endsWith(QLatin1Char('/')) ? p.path : p.path + QLatin1Char('/');
        // The first project that matches ends the search, so the list's order decides between
        // nested projects. A location that is the project's own folder also ends it, with no chip.
        if (p.path == in.location || in.location.startsWith(root))
            return p.path == in.location ? std::nullopt : std::optional<DetectedProject>(p);
    }
    return std::nullopt;
}

// Kinds are compared exactly, case included, and any kind not named here gets the development
// symbol. projectHex and projectLabel fall back the same way, so a new kind needs a branch in all
// three.
QString FolderHeaderModel::projectSymbol(const QString& kind)
{
    if (kind == QLatin1String("video"))
        return QStringLiteral("film.stack");
    if (kind == QLatin1String("audio"))
        return QStringLiteral("waveform");
    if (kind == QLatin1String("photo"))
        return QStringLiteral("camera");
    if (kind == QLatin1String("design"))
        return QStringLiteral("paintbrush.pointed");
    return QStringLiteral("chevron.left.forwardslash.chevron.right");
}

quint32 FolderHeaderModel::projectHex(const QString& kind)
{
    if (kind == QLatin1String("video"))
        return 0x5E9BFF;
    if (kind == QLatin1String("audio"))
        return 0xFF453A;
    if (kind == QLatin1String("photo"))
        return 0xFFB340;
    if (kind == QLatin1String("design"))
        return 0xC792EA;
    return 0x4FD1C5;
}

QString FolderHeaderModel::projectLabel(const QString& kind)
{
    if (kind == QLatin1String("video"))
        return tr("Video");
    if (kind == QLatin1String("audio"))
        return tr("Audio");
    if (kind == QLatin1String("photo"))
        return tr("Photography");
    if (kind == QLatin1String("design"))
        return tr("Design");
    return tr("Development");
}

} // namespace qm

#include "moc_FolderHeaderModel.cpp"
