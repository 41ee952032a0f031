#pragma once

// The disk tier of thumbnails: one JPEG (PNG when the picture has alpha) per thumbnail under
// ~/.cache/Quillmoor/Thumbnails/<first two characters of the path token>/
// <pathToken>_<contentToken>_<side>.jpg|png, tokens being the first 8 bytes of SHA-256 in hexadecimal.
//
// Thread: the operations run one at a time on the store's own serial queue; callbacks are called on
// that queue (hand them to the main thread yourself). Folder walks (sweep, size) run on a thread of
// their own so that loads and saves go on meanwhile. The store never reports an error: a failure
// leaves the thumbnail to be rendered again.
//
// Safety: folders are created with mode 0700 (an existing one of ours is narrowed to it), files with
// 0600, written to a temporary name and renamed. The root and the folder holding it are used only
// when they are real folders of this user (OwnFolder): a root that is a link, a file or another
// user's folder is never read, written, swept or emptied. Below it every walk and deletion works
// relative to folders opened without following links, so a link planted in the cache is removed as
// a link and never read or deleted through.

#include "Platform/Volumes.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class SerialQueue;

class ThumbnailStore {
public:
    static constexpr qint64 kByteLimit = 512ll * 1024 * 1024;
    static constexpr qint64 kMaxAge = 30ll * 24 * 3600;       // seconds unseen before a sweep deletes
    static constexpr qint64 kTouchInterval = 24 * 3600;       // seen date refreshed at most this often
    static constexpr int kQuality = 85;

    // `now` is the wall clock used for the seen dates and the 30-day cut (injectable for tests).
    ThumbnailStore(QString root, qint64 byteLimit, std::function<QDateTime()> now = {});
    ~ThumbnailStore();   // finishes queued work

    // ~/.cache/Quillmoor/Thumbnails with the 512 MiB limit.
    static ThumbnailStore& shared();
    static QString defaultRoot();

    // The first 8 bytes of SHA-256 of the text's file-system bytes (NativePath), in hexadecimal.
    static QString digest(const QString& text);
    // Whether thumbnails of a file may go to disk: its volume is local, internal, not removable and
    // not a disk image. Unknown volumes: false.
    static bool mayPersist(const QString& path);
    // The same over the mount table `mounts`; a path whose mount the table does not list (the root
    // of a chroot) is judged by the file system `unlisted` finds for the path itself.
    using UnlistedMount = std::function<std::optional<Volumes::Mount>(const QString& path)>;
    static bool mayPersistOver(const QString& path, const QList<Volumes::Mount>& mounts, const UnlistedMount& unlisted);
    // The decision for a file system of `type` on a removable disk or disk image, or not.
    static bool mayPersistOn(const QString& type, bool removableOrImage);

    const QString& root() const { return m_root; }
    qint64 byteLimit() const { return m_byteLimit; }

    void load(const QString& pathToken, const QString& contentToken, int side, std::function<void(QImage)> done);
    void save(const QImage& image, const QString& pathToken, const QString& contentToken, int side);
    void forget(const QStringList& pathTokens);
    // Empties the folder on the store's queue; `done` (if any) runs there once the emptying ended.
    void empty(std::function<void()> done = {});
    void size(std::function<void(qint64)> done);
    void sweep(bool force, std::function<void()> done = {});

    // Waits until everything queued so far has run (sweeps started by it included).
    void drain();
    // Bytes the folder holds as far as the store knows; none until the first sweep has finished.
    std::optional<qint64> knownBytes() const;
    // Whether a load cannot find anything now: this store never queued a save and its folder is
    // absent (one lstat on the calling thread, never following a link). False when unsure.
    bool holdsNothing() const;

    // The file name of one thumbnail, relative to the root.
    static QString relativePath(const QString& pathToken, const QString& contentToken, int side, bool alpha);

    struct State;

private:
    QImage loadNow(const QString& pathToken, const QString& contentToken, int side);
    void saveNow(const QImage& image, const QString& pathToken, const QString& contentToken, int side);
    void startSweep(bool force, std::function<void()> done);

    QString m_root;
    qint64 m_byteLimit;
    std::function<QDateTime()> m_now;
    std::shared_ptr<State> m_state;
    std::unique_ptr<SerialQueue> m_queue;
    std::atomic<bool> m_saveQueued{false};
};

} // namespace qm
