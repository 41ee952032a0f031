#include "Core/Browser/Browser.h"

#include "Core/Settings/AppSettings.h"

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

Browser& Browser::shared()
{
    static Browser* instance = new Browser(std::nullopt, &BrowserSettings::fromAppSettings);
    return *instance;
}

} // namespace qm
