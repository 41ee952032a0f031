#pragma once

// New files in the folders a person chose to watch (by default the XDG Downloads folder): a notice
// "New files in <folder>" naming the first arrivals, once a burst has been quiet for 5 s. One
// shared instance on the main thread follows `alertNewFiles` and `alertFolders`.
//
// Only each watched folder's own entries count (inotify on the folder itself, never its subfolders);
// a change is found by listing the folder again, on the thread pool, and comparing names. Hidden
// names, names starting with "~" and downloads still in progress (".crdownload", ".part", ...) never
// count. Files our own operations put there are taken into the listing at once, so they are never
// announced. The quiet period runs on a clock that keeps counting while the computer sleeps
// (CLOCK_BOOTTIME). A folder that cannot be listed, or a stream that cannot start, is skipped
// silently until the next reconfiguration.

#include "Platform/Mailbox.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class FileEvents;

struct FolderWatchEnvironment {
    std::function<std::chrono::nanoseconds()> clock;               // empty: CLOCK_BOOTTIME
    std::function<void(const QString&, const QString&)> post;      // empty: JobAlerts::post
    std::chrono::milliseconds latency{3000};
};

class FolderWatch : public QObject {
    Q_OBJECT
public:
    using Environment = FolderWatchEnvironment;

    static constexpr std::chrono::seconds quietPeriod{5};

    explicit FolderWatch(Environment environment = {}, QObject* parent = nullptr);
    ~FolderWatch() override;

    static FolderWatch& shared();

    // Brings the watch in line with the settings.
    void reconfigure();
    // The names that count in `folder`, or nothing when it cannot be listed. Any thread.
    static std::optional<QSet<QString>> listing(const QString& folder);
    static const QSet<QString>& partialExtensions();

    // Takes a batch of changed folders (the event stream's handler posts here).
    void changed(const QStringList& paths);
    // Takes paths our own file operations touched: names landing in a watched folder join its listing.
    void ownChanges(const QStringList& paths);
    // Announces when the quiet period has passed by the clock (the settle timer calls it).
    void settleCheck();

    const QStringList& watched() const { return m_watched; }
    bool isSettling() const { return m_deadline.has_value(); }
    // Whether the event stream runs and has its watches in place.
    bool isWatching() const;
    // Whether the first listings of the current configuration are in.
    bool isStarted() const { return m_started; }

private:
    void start(const QHash<QString, QSet<QString>>& listings, quint64 generation);
    void rescan(const QString& folder);
    void compare(const QString& folder, const QSet<QString>& names, quint64 generation);
    void announce();
    std::chrono::nanoseconds now() const;

    Environment m_env;
    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<FileEvents> m_stream;
    QStringList m_watched;
    QHash<QString, QSet<QString>> m_known;
    QMap<QString, QStringList> m_pending;
    std::optional<std::chrono::nanoseconds> m_deadline;
    QTimer m_settle;
    quint64 m_generation = 0;
    bool m_started = false;
    int m_ownChangesToken = -1;
};

} // namespace qm
