#pragma once

// What the settings tell the owners above them (the storage index, the menu-bar item, the thumbnail
// cache, the folder watch, the low-space alert) when a setting they act on changes. The settings
// object emits; each owner connects to the signals it cares about in the application's wiring, so
// the settings never call upward. One object for the process: it outlives every settings object
// (tests make several), and connecting to it never loads the settings.
//
// Main thread only: the settings emit from their own assignments. No failures: a signal nobody
// connected to does nothing.

#include "Core/Settings/ScannerSettings.h"

#include <QMetaMethod>
#include <QObject>

namespace qm {

class SettingsChanges : public QObject {
    Q_OBJECT
public:
    static SettingsChanges& shared();

    // Whether any owner follows `signal` (one of the signals below).
    bool isFollowed(const QMetaMethod& signal) const { return isSignalConnected(signal); }

Q_SIGNALS:
    // alertNewFiles / alertFolders: the folder watch follows them.
    void folderWatchChanged();
    // menuBarEnabled was assigned: install or remove the status item.
    void menuBarApplied(bool enabled);
    // The index scope's rules changed: a full re-index under the scope just published.
    void indexRulesChanged();
    // A threshold behind the derived dashboard data changed: rebuild it.
    void indexDerivedInputsChanged();
    // Which volumes the index follows changed: re-read the roots.
    void indexedVolumesChanged();
    // Keeping thumbnails on disk was switched off: empty the disk tier.
    void thumbnailDiskUnwanted();
    // A setting behind the low-space alert changed.
    void lowSpaceChanged();
    // The scanner's values (ScannerSettings::snapshot()) and the published index scope, for owners
    // that keep their own copies.
    void scannerValuesChanged(const qm::ScannerSettings::Values& values);
    void indexScopePublished(const qm::IndexScopeSettings& scope);

private:
    SettingsChanges() = default;
};

} // namespace qm
