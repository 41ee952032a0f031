/*
 * Feeds the toolbar from the browser and passes its clicks and typed text back to it. Getters read
 * the current state at each call, and every watched change is sent on as one changed(), so the
 * view reads all properties again. The crumb's form, symbol and title must pick the same case, a
 * resolved collection before the favourites before the path. With no browser the actions on it do
 * nothing and the getters give empty or default values.
 */
#include "PaneToolbarModel.h"

#include "ChromeSources.h"
#include "FolderHeaderModel.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Index/VolumeReader.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Window/WindowPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qm {

PaneToolbarModel::PaneToolbarModel(QObject* parent) : PaneToolbarModel(&ChromeSources::browser(), parent) {}

PaneToolbarModel::PaneToolbarModel(Browser* browser, QObject* parent) : QObject(parent), m_browser(browser)
{
    const auto update = [this] { Q_EMIT changed(); };
    if (m_browser) {
        for (auto signal : {&Browser::locationChanged, &Browser::historyChanged, &Browser::isLoadingChanged,
                            &Browser::isSearchingDeepChanged, &Browser::queryChanged, &Browser::viewModeChanged,
                            &Browser::activeCollectionChanged, &Browser::isFavoritesViewChanged})
            connect(m_browser, signal, this, update);
        connect(&WindowPresenter::of(*m_browser), &WindowPresenter::showCommandCenterChanged, this, update);
    }
    connect(&ControlPanelStore::shared(), &ControlPanelStore::isOpenChanged, this, update);
    connect(&CollectionStore::shared(), &CollectionStore::collectionsChanged, this, update);
    // The click router's Ctrl+L (and any menu asking for it) lands here.
    QPointer<PaneToolbarModel> self(this);
    // The service holds one handler, so the toolbar built last receives the request. The handler
    // can outlive this model, which is why it checks a guarded pointer first.
    FolderViewServices::shared().editPath = [self] {
        if (self)
            Q_EMIT self->editPathRequested();
    };
}

// The index counts from 0, so at 0 there is no earlier entry to go back to.
bool PaneToolbarModel::canGoBack() const { return m_browser && m_browser->historyIndex() >= 1; }
bool PaneToolbarModel::canGoForward() const { return m_browser && m_browser->canGoForward(); }

// A collection id that no longer resolves does not count as a collection here; the form is then
// "favorites" or "path".
QString PaneToolbarModel::crumbForm() const
{
    if (!m_browser)
        return QStringLiteral("path");
    if (FolderHeaderModel::resolvedCollection(*m_browser))
        return QStringLiteral("collection");
    if (m_browser->isFavoritesView())
        return QStringLiteral("favorites");
    return QStringLiteral("path");
}

QString PaneToolbarModel::crumbSymbol() const
{
    if (!m_browser)
        return {};
    if (const auto c = FolderHeaderModel::resolvedCollection(*m_browser))
        return c->symbol;
    return m_browser->isFavoritesView() ? QStringLiteral("heart.fill") : QString();
}

QString PaneToolbarModel::crumbTitle() const
{
    if (!m_browser)
        return {};
    if (const auto c = FolderHeaderModel::resolvedCollection(*m_browser))
        return c->name;
    return m_browser->isFavoritesView() ? QCoreApplication::translate("MainPane", "Favorites") : QString();
}

QVariantList PaneToolbarModel::crumbList() const
{
    QVariantList list;
    if (!m_browser)
        return list;
    const QList<Crumb> all = crumbs(m_browser->breadcrumbs(), rootName());
    // The last crumb is flagged so that the view can tell the open folder from its parents without
    // counting.
    for (int i = 0; i < all.size(); ++i)
        list.append(QVariantMap{{"path", all[i].path}, {"text", all[i].text}, {"last", i == all.size() - 1}});
    return list;
}

QString PaneToolbarModel::location() const { return m_browser ? m_browser->location() : QString(); }
bool PaneToolbarModel::busy() const { return m_browser && (m_browser->isLoading() || m_browser->isSearchingDeep()); }
QString PaneToolbarModel::query() const { return m_browser ? m_browser->query() : QString(); }

void PaneToolbarModel::setQuery(const QString& text)
{
    // Text equal to the current query stops here, so a field that writes back the value it was
    // just given does not set the query again.
    if (m_browser && m_browser->query() != text)
        m_browser->setQuery(text);
}

QString PaneToolbarModel::heroTitle() const
{
    return m_browser ? FolderHeaderModel::heroTitle(FolderHeaderModel::inputsOf(*m_browser), rootName()) : QString();
}

// Uses the same title function as the folder header, so both name the place alike: in
// "/srv/media/Music" it reads "Search in Music".
QString PaneToolbarModel::placeholder() const
{
    return QCoreApplication::translate("MainPane", "Search in %1").arg(heroTitle());
}

QString PaneToolbarModel::viewMode() const
{
    return m_browser && m_browser->viewMode() == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

void PaneToolbarModel::setViewMode(const QString& mode)
{
    // Any word other than "grid" means the list, matching what viewMode() reports.
    const ViewMode wanted = mode == QLatin1String("grid") ? ViewMode::grid : ViewMode::list;
    if (m_browser && m_browser->viewMode() != wanted)
        m_browser->setViewMode(wanted);
}

bool PaneToolbarModel::panelOpen() const { return ControlPanelStore::shared().isOpen(); }
bool PaneToolbarModel::commandCenterOpen() const { return m_browser && WindowPresenter::of(*m_browser).showCommandCenter(); }

void PaneToolbarModel::goBack()
{
    if (m_browser)
        m_browser->goBack();
}

void PaneToolbarModel::goForward()
{
    if (m_browser)
        m_browser->goForward();
}

void PaneToolbarModel::goUp()
{
    if (m_browser)
        m_browser->goUp();
}

void PaneToolbarModel::openCrumb(const QString& path)
{
    if (m_browser)
        m_browser->navigate(path, true);
}

void PaneToolbarModel::submitSearch()
{
    if (m_browser)
        m_browser->runDeepSearch();
}

void PaneToolbarModel::clearSearch()
{
    if (!m_browser)
        return;
    // The search is cancelled before its results are dropped, so that the clearing applies to a
    // search already told to stop. The query goes last.
    m_browser->cancelDeepSearch();
    m_browser->setDeepResults(std::nullopt);
    m_browser->setQuery(QString());
}

void PaneToolbarModel::toggleCommandCenter()
{
    if (m_browser) {
        WindowPresenter& window = WindowPresenter::of(*m_browser);
        window.setShowCommandCenter(!window.showCommandCenter());
    }
}

void PaneToolbarModel::togglePanel()
{
    ControlPanelStore::shared().toggleOpen();
}

// Returns the message to show, or an empty text once navigation was asked for; without a browser
// it is empty too. The checks run from general to specific, so a missing path is not reported as
// "not a folder". QFileInfo follows symbolic links, so a link to a folder is accepted.
QString PaneToolbarModel::openTypedPath(const QString& text)
{
    if (!m_browser)
        return {};
    const QString folder = resolveTypedPath(text, m_browser->location(), QDir::homePath());
    if (folder.isEmpty())
        return QCoreApplication::translate("MainPane", "Type the path of a folder.");
    const QFileInfo info(folder);
    if (!info.exists())
        return QCoreApplication::translate("MainPane", "There is no folder at “%1”.").arg(folder);
    if (!info.isDir())
        return QCoreApplication::translate("MainPane", "“%1” is not a folder.").arg(folder);
    m_browser->navigate(folder, true);
    return {};
}

// Gives one crumb per path, in the same order. "/", "/srv" and "/srv/media" become the root's
// name, "srv" and "media"; the root is handled apart because the text after its only slash is
// empty.
QList<PaneToolbarModel::Crumb> PaneToolbarModel::crumbs(const QStringList& breadcrumbs, const QString& rootName)
{
    QList<Crumb> list;
    list.reserve(breadcrumbs.size());
    for (const QString& path : breadcrumbs) {
        if (path == QLatin1String("/")) {
            list.append({path, rootName});
            continue;
        }
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        list.append({path, slash < 0 ? path : path.mid(slash + 1)});
    }
    return list;
}

// Blank text gives an empty result, which openTypedPath answers with a hint. Nothing is looked up
// on disk here; the caller checks that the folder exists.
QString PaneToolbarModel::resolveTypedPath(const QString& text, const QString& base, const QString& home)
{
    QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    if (typed.startsWith(QLatin1String("file://")))
        typed = QUrl(typed).toLocalFile();
    if (typed == QLatin1String("~"))
        typed = home;
    else if (typed.startsWith(QLatin1String("~/")))
        typed = home + typed.mid(1);
    // This has to follow the "~" step, because an expanded home already starts with a slash. With
    // base "/srv/media/Music", "../Films" becomes "/srv/media/Music/../Films", and cleanPath makes
    // that "/srv/media/Films". A form such as "~name" is not expanded and counts as relative.
    if (!typed.startsWith(QLatin1Char('/')))
        typed = (base.isEmpty() ? home : base) + QLatin1Char('/') + typed;
    return QDir::cleanPath(typed);
}

QString PaneToolbarModel::rootName()
{
    // The name is read once, at the first call, and kept until the program ends, so a volume
    // renamed meanwhile keeps its old name here.
    static const QString name = VolumeReader::bootName();
    return name;
}

} // namespace qm

#include "moc_PaneToolbarModel.cpp"
