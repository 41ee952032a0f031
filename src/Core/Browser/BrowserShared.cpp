#include "Core/Browser/Browser.h"

#include "Core/Browser/CollectionListing.h"
#include "Core/Covers/CoverPicker.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailStore.h"

namespace qm {

BrowserSettings BrowserSettings::fromAppSettings()
{
    const AppSettings& app = AppSettings::shared();
    BrowserSettings s;
    s.startupLocation = app.startupLocation();
    s.openDashboardOnLaunch = app.openDashboardOnLaunch();
    s.defaultSort = app.defaultSort();
    s.defaultAscending = app.defaultAscending();
    s.showHiddenFiles = app.showHiddenFiles();
    s.defaultViewMode = app.defaultViewMode();
    s.density = app.density();
    s.searchWhileTyping = app.searchWhileTyping();
    s.deepSearchLimit = app.deepSearchLimit();
    s.searchHiddenFiles = app.searchHiddenFiles();
    s.folderCountLimit = app.folderCountLimit();
    return s;
}

namespace {

// The thumbnail cache's part of the browser's calls: a scope per folder, the short warm-up before the
// first rows show, the first 240 rows once listed (60 drawn), and the band scrolled into view.
void addThumbnailServices(BrowserServices& s)
{
    struct WarmUps {
        CancelToken opening;
        CancelToken band;
        void cancel()
        {
            for (CancelToken* token : {&opening, &band})
                if (*token)
                    (*token)->cancel();
        }
    };
    static WarmUps warmUps;
    constexpr int listedRows = 240;
    constexpr int listedDraw = 60;

    s.openThumbnailScope = [](const QString& folder) { ThumbnailCache::shared().enterScope(folder); };
    s.warmThumbnails = [](const QList<FileItem>& rows, const QList<int>& sides, int draw, int deadlineMs,
                          std::function<void()> done) {
        ThumbnailCache::shared().warmListing(rows, sides, draw, deadlineMs, std::move(done));
    };
    s.mayPersistThumbnails = [](const QString& folder) { return ThumbnailStore::mayPersist(folder); };
    s.cancelWarmUps = [] { warmUps.cancel(); };
    s.warmOpening = [](const QList<FileItem>& rows) {
        if (warmUps.opening)
            warmUps.opening->cancel();
        warmUps.opening = ThumbnailCache::shared().warmListing(rows.mid(0, listedRows), Browser::shared().warmSides(),
                                                                listedDraw, -1);
    };
    s.viewportChanged = [](const ViewportBand& band) {
        const QList<FileItem>& rows = Browser::shared().visibleItems();
        const int first = std::max(0, band.first);
        const int last = std::min(int(rows.size()) - 1, band.last);
        if (last < first)
            return;
        if (warmUps.band)
            warmUps.band->cancel();
        const QList<FileItem> shown = rows.mid(first, last - first + 1);
        warmUps.band = ThumbnailCache::shared().warmListing(shown, Browser::shared().warmSides(), int(shown.size()), -1);
    };
}

} // namespace

Browser& Browser::shared()
{
    static Browser* instance = [] {
        BrowserServices services;
        addThumbnailServices(services);
        // Folder covers are chosen among each finished listing, 0.25 s later, off the listing's way.
        services.warmCovers = [](const QList<FileItem>& records) { CoverPicker::shared().warm(records); };
        services.showCollection = [](const QString& id) { CollectionListing::show(Browser::shared(), id); };
        return new Browser(std::nullopt, &BrowserSettings::fromAppSettings, std::move(services));
    }();
    return *instance;
}

} // namespace qm
