#pragma once

#include "Core/Index/IndexRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace qm {

// One installed application: on Linux an XDG desktop entry ("<id>.desktop").
struct InstalledApp {
    QString path;                         // the desktop entry file
    QString name;                         // its file name without ".desktop"
    std::optional<QString> bundleName;    // "Name"
    std::optional<QString> displayName;   // "Name" localised for the current locale, when given
    std::optional<QString> bundleID;      // the desktop file id without ".desktop"
    bool operator==(const InstalledApp&) const = default;
};
size_t qHash(const InstalledApp& app, size_t seed = 0);

// The installed applications with lookup tables of their normalised name keys.
class InstalledAppsCatalog {
public:
    struct LooseKey {
        QString key;
        QString name;
        bool operator==(const LooseKey&) const = default;
    };
    struct Match {
        QString app;
        Confidence confidence = Confidence::guessed;
        bool operator==(const Match&) const = default;
    };

    InstalledAppsCatalog() = default;
    InstalledAppsCatalog(QList<InstalledApp> apps, QDateTime readAt);

    const QList<InstalledApp>& apps() const { return m_apps; }
    const QDateTime& readAt() const { return m_readAt; }
    const QHash<QString, QString>& exact() const { return m_exact; }
    const QList<LooseKey>& loose() const { return m_loose; }

    // The installed application an installer or archive file name belongs to: exact through a
    // whole key, guessed through a key of more than 3 characters contained in the other.
    std::optional<Match> match(const QString& installerName) const;

private:
    QList<InstalledApp> m_apps;
    QDateTime m_readAt;
    QHash<QString, QString> m_exact;
    QList<LooseKey> m_loose;
};

class InstalledApps {
public:
    // Extensions removed before a name is normalised (the last one only).
    static const QSet<QString>& packageExtensions();
    // Words that say nothing about which application a file is.
    static const QSet<QString>& noise();

    // Desktop entries larger than this are not parsed (the application still counts by file name).
    static constexpr qint64 maxEntryBytes = 1024 * 1024;

    // The XDG application folders, most important first: "$XDG_DATA_HOME/applications", then
    // "applications" in every folder of $XDG_DATA_DIRS.
    static QStringList applicationFolders();

    // Reads the desktop entries of `roots` (default: applicationFolders()). Never fails: unreadable
    // folders and entries are skipped. An id met again in a later root is the same application
    // (the earlier root overrides it), and entries that are hidden or not applications are left out.
    static InstalledAppsCatalog read();
    static InstalledAppsCatalog read(const QStringList& roots);

    // The normalised key of a name, used for applications and installer names alike.
    static QString normalise(const QString& name);

    // Reads one desktop entry; nullopt when it says it is hidden or not an application.
    static std::optional<InstalledApp> readEntry(const QString& path, const QString& desktopId);

    // Text order by Unicode code points after canonical normalisation.
    static bool codePointLess(const QString& a, const QString& b);
};

// The last catalogue read, shared by dashboard builds close together.
class InstalledAppsCache {
public:
    static constexpr double reuseSeconds = 600.0;

    static InstalledAppsCache& shared();

    std::mutex lock;
    std::optional<InstalledAppsCatalog> stored;

    // Under the lock: the stored catalogue when read less than ten minutes before `now`, else a
    // fresh reading (kept for the next caller).
    InstalledAppsCatalog current(const QDateTime& now);
};

} // namespace qm
