#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// What one argument vector asks of the application. Element 0 is the program path.
struct LaunchArguments {
    std::optional<QString> collection;   // first "--collection" or "--playlist", value verbatim
    bool storage = false;                // "--storage" anywhere
    bool settings = false;               // "--settings" anywhere
    bool menubar = false;                // "--menubar" anywhere
    std::optional<QString> play;         // first "--play", "~" expanded, made absolute against `cwd`
    QStringList openPaths;               // files and folders named without a flag (absolute paths)
    bool help = false;                   // "--help" or "-h" anywhere: print usage() and end
    bool version = false;                // "--version" anywhere: print the version and end
    QString unknownOption;               // the first argument that looks like an option and is none
                                         // of the above (empty: none); "--" ends the options

    // `cwd` resolves relative paths; `home` expands a leading "~".
    static LaunchArguments parse(const QStringList& arguments, const QString& cwd, const QString& home);
    // Absolute, cleaned path of `argument` ("~" and "~/..." expanded; file: URLs accepted).
    static QString resolvePath(const QString& argument, const QString& cwd, const QString& home);
    // What "--help" prints: the arguments the program takes.
    static QString usage();
};

// What consume() needs of the main window's browser and player; empty hooks do nothing.
struct LaunchTarget {
    std::function<void()> showStorage;
    std::function<std::vector<std::pair<QString, QString>>()> collections;   // (id, name) in stored order
    std::function<void(const QString& id)> showCollection;
    std::function<void(const QString& folder)> navigate;                     // records history
    std::function<bool(const QString& file)> revealInApp;                    // false: no file record
    std::function<bool(const QString& file)> isPlayable;
    std::function<void(const QString& file)> play;                           // probe, then play alone
    std::function<void(const QString& path)> showMissing;                    // the path does not exist
};

// The parked request from outside the window: launch arguments and open requests land here and are
// applied to the main window when it is ready, or at once when the window already consumes them.
class LaunchIntent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl pending READ pending WRITE setPending NOTIFY pendingChanged)
    Q_PROPERTY(bool opensStorage READ opensStorage WRITE setOpensStorage NOTIFY opensStorageChanged)
    Q_PROPERTY(QString opensCollection READ opensCollectionText NOTIFY opensCollectionChanged)
public:
    static LaunchIntent& shared();
    static void resetShared();

    QUrl pending() const { return m_pending; }
    void setPending(const QUrl& url);
    bool opensStorage() const { return m_opensStorage; }
    void setOpensStorage(bool on);
    std::optional<QString> opensCollection() const { return m_opensCollection; }
    QString opensCollectionText() const { return m_opensCollection.value_or(QString()); }
    void setOpensCollection(const std::optional<QString>& name);

    // Parks the collection, storage and play requests of `arguments` (the timed flags are the
    // delegate's) and the first path opened without a flag.
    void apply(const LaunchArguments& arguments);
    // The first address of an open request becomes pending; an empty list changes nothing.
    void open(const QList<QUrl>& urls);

    // Applies what is parked, in order storage, collection, pending address, and clears it.
    void consume(const LaunchTarget& target);

Q_SIGNALS:
    void pendingChanged();
    void opensStorageChanged();
    void opensCollectionChanged();

private:
    QUrl m_pending;
    bool m_opensStorage = false;
    std::optional<QString> m_opensCollection;
};

} // namespace qm
