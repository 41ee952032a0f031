#include "Core/Browser/Browser.h"

#include "Core/Media/MediaProbe.h"

#include "Core/Covers/CoverPicker.h"
#include "Core/Git/GitStatus.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailStore.h"

#include <QDir>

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
    s.trashWarnMB = app.trashWarnMB();
    s.confirmTrash = app.confirmTrash();
    s.generatePreviews = app.generatePreviews();
    s.analyzeBPM = app.analyzeBPM();
    return s;
}

namespace {

// The thumbnail cache's part of the browser's calls: a scope per folder or gathered listing, the
// short warm-up before the first rows show, and the warm-ups the browser starts and cancels.
void addThumbnailServices(BrowserServices& s)
{
    s.openThumbnailScope = [](const QString& folder) {
        ThumbnailCache::shared().enterScope(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
    };
    s.warmThumbnails = [](const QList<FileItem>& rows, const QList<int>& sides, int draw, int deadlineMs,
                          std::function<void()> done) {
        ThumbnailCache::shared().warmListing(rows, sides, draw, deadlineMs, std::move(done));
    };
    s.startWarm = [](const QList<FileItem>& rows, const QList<int>& sides, int draw) {
        return ThumbnailCache::shared().warmListing(rows, sides, draw, -1);
    };
    s.mayPersistThumbnails = [](const QString& folder) { return ThumbnailStore::mayPersist(folder); };
}

} // namespace

Browser& Browser::shared()
{
    static Browser* instance = [] {
        BrowserServices services;
        addThumbnailServices(services);
        // Media facts of the rows on screen (durations, codecs, tempo tags).
        services.probeMedia = [](const QString& path, FileKind kind, bool detectBPM,
                                 std::function<void(std::optional<MediaInfo>)> done) {
            MediaProbe::shared().info(path, kind, detectBPM, std::move(done));
        };
        // The row menu's "Analyse BPM Again": a fresh estimate, whatever the tags say.
        services.analyzeTempo = [](const QString& path) -> std::optional<QPair<double, double>> {
            const std::optional<BPMAnalyzer::Result> result = BPMAnalyzer::analyze(path);
            if (!result)
                return std::nullopt;
            return QPair<double, double>(result->bpm, result->confidence);
        };
        // Folder covers are chosen among each finished listing, 0.25 s later, off the listing's way.
        services.warmCovers = [](const QList<FileItem>& records) { CoverPicker::shared().warm(records); };
        services.refreshGitStatus = [](const QString& folder, bool force) { GitStatus::shared().refresh(folder, force); };
        auto* browser = new Browser(std::nullopt, &BrowserSettings::fromAppSettings, std::move(services));
        // The hidden-files setting reaches the folder on screen as it changes, not only the next one.
        QObject::connect(&AppSettings::shared(), &AppSettings::showHiddenFilesChanged, browser,
                         &Browser::followHiddenSetting);
        return browser;
    }();
    return *instance;
}

} // namespace qm
