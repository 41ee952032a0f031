#pragma once

#include "Core/Settings/SettingEnums.h"

#include <QString>

#include <functional>

namespace qm {

// The settings the browser reads: the defaults of a new window at creation, the rest each time
// the operation that needs them starts.
struct BrowserSettings {
    QString startupLocation;          // where a window opens when no folder is given
    bool underTest = false;           // a test host: never open on the dashboard
    bool openDashboardOnLaunch = true;
    SortField defaultSort = SortField::name;
    bool defaultAscending = true;
    bool showHiddenFiles = false;
    ViewMode defaultViewMode = ViewMode::list;
    Density density = Density::standard;
    bool searchWhileTyping = true;
    int deepSearchLimit = 3000;
    bool searchHiddenFiles = false;
    int folderCountLimit = 400;
    int trashWarnMB = 1024;           // size warning of a trash request, in MiB; 0: off
    bool confirmTrash = true;
    bool generatePreviews = true;
    bool analyzeBPM = true;

    // The values of the shared settings object.
    static BrowserSettings fromAppSettings();
};

using BrowserSettingsSource = std::function<BrowserSettings()>;

} // namespace qm
