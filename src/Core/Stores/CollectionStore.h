#pragma once

// The user's collections and their covers. Owns "collections.json" in the support folder (read once
// at creation, written whole after every change on the writer "collections") and the "Covers" folder
// beside it, where a collection's cover is always "<UPPER-UUID>.png": no stored value ever names a
// file, and nothing outside "Covers" is read or deleted. Main thread only; cover decoding, scaling
// and writing run in order on one worker queue and report back by queued call, so the main thread
// never waits on a picture; a newer cover request for a collection makes an older pending one moot.
// Files are read through StoredFile only (regular files, never blocking): a FIFO, device or link in
// the place of "collections.json" is set aside like a garbled file; one in a cover's place gives no
// picture. An unreadable "collections.json" is set aside ("collections.unreadable-<seconds>[-n].json") and
// the store starts empty; save errors are dropped and the next change writes everything again.

#include "Platform/CancelToken.h"
#include "Core/Stores/FileCollection.h"
#include "Core/Stores/VanishedPaths.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

class Mailbox;
class PathRelocation;
class SerialQueue;
class SerialWriter;
class StorePrompter;

class CollectionStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY collectionsChanged)

public:
    struct Options {
        std::function<VanishedPaths::Mounts()> roots;   // mount roots for pruning (worker thread)
        int coverSide = 1024;                          // the longer side of a stored cover, at most
    };

    // `directory` is the support folder that holds "collections.json" and "Covers".
    CollectionStore(const QString& directory, StorePrompter& prompter, Options options, QObject* parent = nullptr);
    ~CollectionStore() override;

    static CollectionStore& shared();
    static void resetShared();   // tests: drains and drops the shared instance
    static CollectionStore* existing();

    QString filePath() const;
    QString coversDirectory() const;
    QString coverPath(const QUuid& id) const;

    const QList<FileCollection>& collections() const { return m_collections; }
    int count() const { return int(m_collections.size()); }
    std::optional<FileCollection> collection(const QUuid& id) const;

    FileCollection create(const QString& name, const std::optional<QString>& note = std::nullopt);
    void rename(const QUuid& id, const QString& name);
    void update(const QUuid& id, const QString& name, const std::optional<QString>& note);
    void add(const QStringList& paths, const QUuid& id);
    void remove(const QString& path, const QUuid& id);
    // Drops members that are not among `listed` and are gone for good; the checks run off the main
    // thread, `done` (optional) gets the number dropped.
    void keepOnly(const QStringList& listed, const QUuid& id, std::function<void(int)> done = {});
    void relocate(const std::function<std::optional<QStringList>(const QStringList&)>& relocation);
    void relocate(const PathRelocation& relocation);
    void deleteCollection(const QUuid& id);
    // Asks first unless the collection is empty; `done` gets whether it was deleted.
    void requestDelete(const QUuid& id, std::function<void(bool)> done = {});

    // The decoded cover when it is at hand; otherwise nothing, and a decode is started when the
    // collection has a cover (coverReady() follows; a failed decode is not remembered).
    std::optional<QImage> cover(const QUuid& id);
    // The decoded cover when it is at hand; never starts a decode.
    std::optional<QImage> cachedCover(const QUuid& id) const;
    // Makes the picture at `path` the cover (scaled so the longer side is at most 1024, never up,
    // PNG); `done` gets whether it worked. A file that is no loadable picture changes nothing.
    void setCover(const QUuid& id, const QString& path, std::function<void(bool)> done = {});
    void removeCover(const QUuid& id);
    // The name filters of every cover chooser: one "Images (*.png *.jpg …)" filter of the picture
    // formats setCover() reads, the common ones first.
    static QStringList coverPictureFilters();

    // Waits until the queued saves and cover work have run (quit, tests, benchmarks).
    void drain();

Q_SIGNALS:
    void collectionsChanged();
    void coverReady(const QUuid& id);     // a cover decode finished (with or without a picture)
    void coverChanged(const QUuid& id);   // a cover was set or removed

private:
    void load();
    void save();
    void setCollections(QList<FileCollection> collections);
    qsizetype indexOf(const QUuid& id) const;
    // Changes the one collection in a copy of the list, then publishes and saves the list; false
    // when no collection has the id.
    bool edit(const QUuid& id, const std::function<void(FileCollection&)>& change);
    quint64 nextCoverGeneration(const QUuid& id);

    QString m_directory;
    StorePrompter& m_prompter;
    Options m_options;
    QList<FileCollection> m_collections;
    QHash<QUuid, QImage> m_coverCache;
    QHash<QUuid, quint64> m_coverGenerations;
    std::shared_ptr<QHash<QUuid, quint64>> m_latestCover;   // read by the cover queue under its lock
    std::shared_ptr<std::mutex> m_latestLock;
    QHash<QUuid, bool> m_decoding;
    std::unique_ptr<SerialWriter> m_writer;
    std::unique_ptr<SerialQueue> m_covers;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
