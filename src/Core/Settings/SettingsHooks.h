#pragma once

// The calls the settings object makes into subsystems that sit above it (the storage index, the
// folder watch, the menu-bar item, the thumbnail cache, the dashboard card migration). Each owner
// registers its slot on the main thread when it exists; an empty slot does nothing.

#include "Core/Settings/ScannerSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace qm {

struct SettingsHooks {
    // FolderWatch: follow alertNewFiles / alertFolders.
    std::function<void()> folderWatchReconfigure;
    // MenuBarController: install or remove the status item.
    std::function<void(bool enabled)> menuBarSetEnabled;
    // StorageIndex: full re-index under the scope just published (ScannerSettings / IndexScopeSettings).
    std::function<void()> indexRuleConfigurationChanged;
    // StorageIndex: rebuild the derived dashboard data with AppSettings::thresholds().
    std::function<void()> indexRebuildDerived;
    // StorageIndex: re-read the roots; only the latest of several re-reads applies its volumes.
    std::function<void()> indexRefreshRoots;
    // ThumbnailCache: empty the on-disk preview store in the background.
    std::function<void()> thumbnailEmptyDisk;
    // LowSpaceAlert::evaluate(StorageIndex::shared().volume).
    std::function<void()> lowSpaceCheck;

    // The scanner's values and the index scope are kept in ScannerSettings / IndexScopeSettings;
    // an owner that keeps its own copies is told of every change here (and reads the current values
    // with ScannerSettings::snapshot() / IndexScopeSettings::stored() when it registers).
    std::function<void(const ScannerSettings::Values& values)> scannerValuesChanged;
    std::function<void(const IndexScopeSettings& scope)> indexScopePublished;

    // DashboardCardMigration. These run during the settings load, so the owner registers them
    // before the first access to AppSettings::shared(); unregistered, lists pass unchanged.
    std::function<QStringList(const QStringList& cards, bool insertsReclaimable)> normaliseCards;
    std::function<QSet<QString>(const QSet<QString>& known)> normaliseKnownCards;
    std::function<QStringList(const QStringList& layout)> normaliseLayout;

    static SettingsHooks& shared();
    // Tests: empty every slot.
    static void resetShared();
};

} // namespace qm
