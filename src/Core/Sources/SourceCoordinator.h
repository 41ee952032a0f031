#pragma once

#include "Core/Index/IndexRecords.h"
#include "Core/Sources/LastUsedSource.h"
#include "Core/Trash/TrashReader.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Gathers the dashboard's two outside inputs: the measured Trash of every mounted volume and the
// last-used dates of large files. Decides when to re-read them (after a build, when the dashboard
// shows, after events inside a Trash, after the Trash notification, debounced), drops answers that
// arrive after things changed, and calls `onChange` when a published value changed. Main thread.
class SourceCoordinator : public QObject {
    Q_OBJECT
public:
    struct Timing {
        double debounce = 3.0;              // seconds after the last request
        double minimumWalkInterval = 30.0;  // seconds between event-driven re-reads
    };
    using Clock = std::function<QDateTime()>;
    // Runs `fire` on the main thread after `seconds`; returns a function that cancels it.
    using Timer = std::function<std::function<void()>(double seconds, std::function<void()> fire)>;

    // `dataHome` is the XDG data folder the boot volume's Trash lies in.
    SourceCoordinator(TrashReader* trash, LastUsedSource* lastUsed, QString dataHome, Timing timing,
                      Clock now, std::function<bool()> indexingEnabled, Timer timer = {}, QObject* parent = nullptr);
    ~SourceCoordinator() override;

    // The storage index's coordinator: the shared Trash reader, the given store of last-used dates
    // (may be null until there is one), the user's data folder, 3 s and 30 s, the system clock,
    // AppSettings::indexingEnabled, and its own watch of the Trash folders.
    static std::unique_ptr<SourceCoordinator> makeForIndex(LastUsedSource* lastUsed, QObject* parent = nullptr);
    // The coordinator makeForIndex() made last while it lives (the settings clear its last-used
    // dates through it), else none.
    static SourceCoordinator* ofIndex();

    // Published values.
    const QHash<QString, TrashReading>& trashReadings() const { return m_trashReadings; }
    const LastUsedSource::Dates& lastUsedDates() const { return m_lastUsedDates; }
    std::optional<int> lastUsedChecked() const { return m_lastUsedChecked; }

    bool paused = false;
    std::function<void()> onChange = [] {};
    std::function<QList<VolumeIdentity>()> disks = [] { return QList<VolumeIdentity>{}; };

    void refreshTrash();
    void noteEvents(const QStringList& paths);
    void noteTrashChanged();
    void forget(const QStringList& volumes);
    // After a published dashboard build: `volumeMounted` is whether the build's volume is mounted,
    // `candidates` its last-used candidates.
    void dashboardPublished(bool volumeMounted, const QList<LastUsedCandidate>& candidates, bool prune);
    void refreshTrashIfActive();
    void noteDiskSelected();
    void clearLastUsed();

    // The storage index does not watch Trash folders (its scope leaves them out), so changes made
    // there by other programs would go unseen: with this on, the coordinator watches the Trash
    // folders of the mounted volumes itself and treats a change as an event inside that Trash.
    void setWatchesTrashFolders(bool on);
    QStringList watchedTrashFolders() const;

private:
    struct Epoch {
        qint64 cleared = 0;
        qint64 disk = 0;
        bool operator==(const Epoch&) const = default;
    };
    struct Request {
        QList<LastUsedCandidate> candidates;
        bool prune = false;
    };

    void scheduleTrashRefresh();
    void fireTrashRefresh();
    void seedLastUsed();
    void askSpotlight(const QList<LastUsedCandidate>& candidates, bool prune);
    void runLastUsedLoop();
    QList<VolumeIdentity> mountedDisks() const;
    void updateTrashWatch();

    TrashReader* m_trashReader;
    LastUsedSource* m_lastUsedStore;
    QString m_dataHome;
    Timing m_timing;
    Clock m_now;
    std::function<bool()> m_indexingEnabled;
    Timer m_timer;

    QHash<QString, TrashReading> m_trashReadings;
    LastUsedSource::Dates m_lastUsedDates;
    std::optional<int> m_lastUsedChecked;

    bool m_trashTask = false;
    bool m_trashAgain = false;
    std::function<void()> m_trashDebounce;   // cancels the pending debounced refresh
    QSet<QString> m_trashMoved;
    bool m_trashMovedEverywhere = false;
    std::optional<QDateTime> m_lastEventReading;
    bool m_lastUsedSeeded = false;
    bool m_lastUsedTask = false;
    std::optional<Request> m_lastUsedQueued;
    Epoch m_epoch;
    QFileSystemWatcher* m_trashWatch = nullptr;
};

} // namespace qm
