#pragma once

// The copy queue: files and folders gathered now, from any folder, to paste later into one folder as
// a single copy job. Kept in user defaults under "QVR.copyQueue" (a JSON array of {"id", "path",
// "added"}: upper-case UUIDs, seconds since 2001-01-01) and "QVR.copyQueue.keep" (keep entries
// after a paste, default true). The list is encoded and stored on its own writer ("copyqueue") from
// a copy taken on the main thread, so the last write holds the last list.
//
// Main thread only. Pruning stats the entries on the thread pool and drops, on return, only paths
// gone for good (VanishedPaths: an unplugged drive's paths stay). Stored data that cannot be read
// gives an empty queue; its bytes are copied once to "QVR.copyQueue.unreadable", never overwritten.
// Paths compare by exact text: on Linux two names that differ only in Unicode normalisation are two
// files. Nothing here touches a file except paste(), through the file-operation queue.

#include "Core/Operations/VanishedPaths.h"
#include "Platform/CancelToken.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Defaults;
class Mailbox;
class PathRelocation;
class SerialWriter;

struct CopyQueueEntry {
    QUuid id;
    QString path;
    double added = 0;   // seconds since 2001-01-01 00:00:00 UTC

    bool operator==(const CopyQueueEntry&) const = default;

    // Every key required; the id in its 36-character form, either case.
    static std::optional<CopyQueueEntry> decode(const QJsonValue& value);
    static QByteArray encode(const QList<CopyQueueEntry>& entries);
};

class CopyQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    Q_PROPERTY(QStringList pathList READ pathList NOTIFY entriesChanged)
    Q_PROPERTY(bool isPicking READ isPicking WRITE setPicking NOTIFY isPickingChanged)
    Q_PROPERTY(bool keepsAfterPaste READ keepsAfterPaste WRITE setKeepsAfterPaste NOTIFY keepsAfterPasteChanged)

public:
    static inline const QString key = QStringLiteral("QVR.copyQueue");
    static inline const QString keepKey = QStringLiteral("QVR.copyQueue.keep");

    // What the queue asks of the rest of the program; tests hand in their own.
    struct Services {
        // Submits one copy job of `paths` into `folder`; its id, or none when nothing was submitted.
        std::function<std::optional<QUuid>(const QStringList& paths, const QString& folder)> submitCopy;
        // Whether copying `source` into `folder` would copy it into itself (the job refuses it).
        std::function<bool(const QString& source, const QString& folder)> wouldRecurse;
        // The mounts pruning judges by; called on a worker thread.
        std::function<VanishedPaths::Mounts()> mounts;
        // Now, as seconds since 2001-01-01.
        std::function<double()> now;

        // The file-operation queue, the mount table and the clock.
        static Services standard();
    };

    CopyQueue(Defaults& store, Services services, QObject* parent = nullptr);
    ~CopyQueue() override;

    // The one queue, loaded on first use and registered for relocations.
    static CopyQueue& shared();
    static CopyQueue* existing();
    static void resetShared();   // tests: drains the writer and drops the shared instance

    const QList<CopyQueueEntry>& entries() const { return m_entries; }
    const QSet<QString>& paths() const { return m_paths; }
    bool contains(const QString& path) const { return m_paths.contains(path); }
    int count() const { return int(m_entries.size()); }
    QStringList pathList() const;

    // The copy-queue sheet is asked for; others set and clear it, the queue never reads it.
    bool isPicking() const { return m_isPicking; }
    void setPicking(bool picking);
    bool keepsAfterPaste() const { return m_keepsAfterPaste; }
    void setKeepsAfterPaste(bool keep);   // stored at once on every assignment

    // Appends the paths not queued yet that exist (a link to an existing item counts); writes the
    // list, also when nothing was added.
    void add(const QStringList& paths);
    void remove(const QUuid& id);
    void remove(const QString& path);
    Q_INVOKABLE void clear();
    // Drops, off the main thread, the entries gone for good; pruned() tells how many went.
    Q_INVOKABLE void prune();
    // One copy job of the chosen entries that exist now, in queue order, into `folder`. With
    // keepsAfterPaste off, the entries the job accepts leave the queue at once (one that would be
    // copied into itself stays). None when nothing was submitted; the queue is then unchanged.
    std::optional<QUuid> paste(const QSet<QUuid>& ids, const QString& folder);
    // Rewrites the paths the program moved; two entries landing on one path become the earlier one.
    void relocate(const PathRelocation& relocation);

    // QML conveniences: ids as text.
    Q_INVOKABLE void addUrls(const QList<QUrl>& urls);
    Q_INVOKABLE void removeId(const QString& id);
    Q_INVOKABLE QString pasteIds(const QStringList& ids, const QString& folder);

    // Waits until every write handed to the writer has run.
    void drainWrites();

Q_SIGNALS:
    void entriesChanged();
    void isPickingChanged();
    void keepsAfterPasteChanged();
    void pruned(int dropped);

private:
    void load();
    void setEntries(QList<CopyQueueEntry> entries);
    void persist();

    Defaults& m_store;
    Services m_services;
    std::unique_ptr<SerialWriter> m_writer;
    std::shared_ptr<Mailbox> m_mailbox;

    QList<CopyQueueEntry> m_entries;
    QSet<QString> m_paths;
    bool m_isPicking = false;
    bool m_keepsAfterPaste = true;

    CancelToken m_pruning;
    quint64 m_pruneGeneration = 0;
};

} // namespace qm
