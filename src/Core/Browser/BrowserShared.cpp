#include "Core/Browser/Browser.h"

#include "Core/Settings/AppSettings.h"

#include <QDir>

namespace qm {

BrowserSettings BrowserSettings::fromAppSettings()
{
    const AppSettings& app = AppSettings::shared();
    BrowserSettings s;
    s.underTest = qEnvironmentVariableIntValue("QUILLMOOR_TESTING") == 1;
    // Under a test host the window opens in the (sandboxed) home folder.
    s.startupLocation = s.underTest ? QDir::homePath() : app.startupLocation();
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
