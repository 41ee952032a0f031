/*
 * Keeps thumbnails as JPEG or PNG files under one cache root and holds their total size in bounds.
 * Loads, saves, forgetting and emptying run in turn on a serial queue; measuring and trimming run
 * on detached threads that post their results back to it. A sweep sets the known total, saves add
 * to it, and passing the byte limit starts another sweep. drain() and the destructor wait for both
 * the queue and those threads. The mount checks separately decide whether a file's thumbnail may
 * be stored at all.
 */
#include "Core/Thumbnails/ThumbnailStore.h"

#include "Platform/NativePath.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"
#include "Platform/Paths.h"
#include "Platform/SerialQueue.h"
#include "Platform/Volumes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qm {

namespace {

constexpr qint64 kLargestFile = 16 << 20; // a thumbnail file larger than this is not ours

QByteArray encoded(const QString& path) { return NativePath::encode(path); }

// The cache root, used only when it and the folder holding it are real folders of this user:
// a link planted at either never lets a sweep, an emptying or a save reach another folder.
// `make` creates them (mode 0700) when missing.
OwnFolder openRoot(const QString& root, OwnFolder::Make make)
{
    const QFileInfo info(root);
    // For /c/app/Thumbnails this ensures /c; the two steps below then open /c/app and Thumbnails
    // inside it, making them if missing.
    if (make == OwnFolder::Make::Private)
        Paths::ensureFolder(QFileInfo(info.path()).path());
    const OwnFolder parent = OwnFolder::open(info.path(), make);
    return parent.child(encoded(info.fileName()), make);
}

struct WalkEntry {
    QByteArray path;   // relative to the root
    qint64 size = 0;
    qint64 seen = 0;   // Unix seconds
};

// Every file below the root but hidden ones (temporaries being written), in path order; links are
// listed as themselves, never followed.
std::vector<WalkEntry> walk(const OwnFolder& root)
{
    std::vector<WalkEntry> files;
    root.walk([&files](const OwnFolder::Entry& entry) {
        if (entry.name.startsWith('.'))
            return true;
        if (!entry.isDir)
            files.push_back(WalkEntry{entry.path, entry.size, entry.modified});
        return true;
    });
    std::sort(files.begin(), files.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.path < b.path; });
    return files;
}

// Removes files unused for longer than kMaxAge, then the longest unused of the rest if they exceed
// the limit. Returns the bytes left, which become the known total.
qint64 trim(const OwnFolder& root, qint64 byteLimit, qint64 now)
{
    const qint64 cutoff = now - ThumbnailStore::kMaxAge;
    std::vector<WalkEntry> kept;
    qint64 total = 0;
    for (WalkEntry& entry : walk(root)) {
        // `seen` is the modification time, which loadNow moves forward on use, so this is the time
        // since the last use and not since the file was made.
        if (entry.seen < cutoff) {
            root.removeFile(entry.path);
            continue;
        }
        total += entry.size;
        kept.push_back(std::move(entry));
    }
    if (total <= byteLimit)
        return total;
    // Going below the limit leaves room before the next sweep: with a limit of 400, a total of 401
    // is cut to 300 or less. Stopping at 400 would let the next save set off another.
    const qint64 target = byteLimit * 3 / 4;
    // walk() returns path order and the sort is stable, so files with the same time are removed in
    // the same order each run.
    std::stable_sort(kept.begin(), kept.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.seen < b.seen; });
    for (const WalkEntry& entry : kept) {
        if (total <= target)
            break;
        root.removeFile(entry.path);
        total -= entry.size;
    }
    return total;
}

// Shared by callers on different threads; the mutex must be held for the list as well as for the
// device answers.
struct Mounts {
    std::mutex mutex;
    QList<Volumes::Mount> list;
    std::chrono::steady_clock::time_point readAt;
    // Answers by device major and minor number, so that a device is not looked into again for each
    // file on it.
    QHash<QPair<int, int>, bool> removable;
};

} // namespace

struct ThumbnailStore::State {
    // Read from other threads through knownBytes() and drain(); everything else is the queue's.
    std::mutex mutex;
    std::condition_variable idle;
    // Counts size() walks as well as sweeps: work on a detached thread that still uses the store.
    int sweepsRunning = 0;
    // Empty until a sweep has measured the folder.
    std::optional<qint64> knownBytes;
    // This flag and `sweeping` are used by tasks on the queue only, so they need no lock.
    bool sweptThisLaunch = false;
    bool sweeping = false;
};

ThumbnailStore::ThumbnailStore(QString root, qint64 byteLimit, std::function<QDateTime()> now)
    : m_root(std::move(root)), m_byteLimit(byteLimit), m_now(std::move(now)), m_state(std::make_shared<State>()),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("app.quillmoor.Quillmoor.thumbnails")))
{
    // loadNow and startSweep call m_now without a check, so it must not stay empty.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

ThumbnailStore::~ThumbnailStore()
{
    // Queued tasks and detached threads hold `this`, so they must have ended before the members
    // go.
    drain();
}

QString ThumbnailStore::defaultRoot()
{
    return Paths::cacheFolder() + QLatin1String("/Thumbnails");
}

ThumbnailStore& ThumbnailStore::shared()
{
    // Never deleted, so the end of the process does not run the destructor and wait in drain().
    static ThumbnailStore* instance = new ThumbnailStore(defaultRoot(), kByteLimit);
    return *instance;
}

// Gives 16 hex digits, the first 8 of the hash's 32 bytes. Whatever the text holds, the token has
// no slash or underscore, which the file names rely on.
QString ThumbnailStore::digest(const QString& text)
{
    // The name's own bytes: names that differ only in bytes that are not UTF-8 are different files.
    // A valid name's bytes are its UTF-8, so the entries already on disk keep their keys.
    return QString::fromLatin1(QCryptographicHash::hash(encoded(text), QCryptographicHash::Sha256).left(8).toHex());
}

// Tokens ab12 and cd34 with side 128 give "ab/ab12_cd34_128.jpg". Other methods depend on this
// form: mid(3) cuts off the folder, and forget() matches up to the first underscore.
QString ThumbnailStore::relativePath(const QString& pathToken, const QString& contentToken, int side, bool alpha)
{
    return pathToken.left(2) + QLatin1Char('/') + pathToken + QLatin1Char('_') + contentToken + QLatin1Char('_')
           + QString::number(side) + (alpha ? QLatin1String(".png") : QLatin1String(".jpg"));
}

namespace {
Mounts& persistMounts()
{
    static Mounts mounts;
    return mounts;
}
} // namespace

bool ThumbnailStore::mayPersist(const QString& path)
{
    QList<Volumes::Mount> list;
    {
        Mounts& mounts = persistMounts();
        std::lock_guard guard(mounts.mutex);
        const auto now = std::chrono::steady_clock::now();
        // One read of the mounts serves a run of files for up to five seconds; the steady clock
        // keeps changes of the date out of it.
        if (mounts.list.isEmpty() || now - mounts.readAt > std::chrono::seconds(5)) {
            mounts.list = Volumes::mounts();
            mounts.readAt = now;
        }
        // Copied so that the lock ends here: mayPersistOver takes the same mutex, and a std::mutex
        // must not be locked twice by one thread.
        list = mounts.list;
    }
    return mayPersistOver(path, list, &Volumes::unlistedMountOf);
}

bool ThumbnailStore::mayPersistOver(const QString& path, const QList<Volumes::Mount>& list, const UnlistedMount& unlisted)
{
    std::optional<Volumes::Mount> mount = Volumes::mountOf(path, list);
    if (!mount && unlisted)
        mount = unlisted(path);
    // A path whose mount cannot be found is not persisted.
    if (!mount)
        return false;
    bool removable = false;
    // On Linux major 0 is the unnamed device number, used by mounts such as tmpfs, so there is no
    // drive to ask about.
    if (mount->major != 0) {
        Mounts& mounts = persistMounts();
        std::lock_guard guard(mounts.mutex);
        const QPair<int, int> device(mount->major, mount->minor);
        auto known = mounts.removable.constFind(device);
        // A loop device, which is a mounted image file, is treated like a removable drive.
        if (known == mounts.removable.constEnd())
            known = mounts.removable.insert(device, Volumes::isRemovable(mount->major, mount->minor)
                                                        || Volumes::isLoop(mount->major, mount->minor));
        removable = *known;
    }
    return mayPersistOn(mount->fsType, removable);
}

// The type can refuse by itself, and only then does the device count: "fuse.sshfs" and "iso9660"
// give false even on a fixed disk.
bool ThumbnailStore::mayPersistOn(const QString& type, bool removableOrImage)
{
    // Memory-backed and layered file systems hold local files; other virtual ones hold no pictures.
    static const QSet<QString> localVirtual = {QStringLiteral("tmpfs"), QStringLiteral("ramfs"),
                                               QStringLiteral("overlay")};
    if (Volumes::isNetwork(type) || type == QLatin1String("fuse") || type.startsWith(QLatin1String("fuse."))
        || type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return false;
    if (Volumes::isPseudo(type) && !localVirtual.contains(type))
        return false;
    return !removableOrImage;
}

std::optional<qint64> ThumbnailStore::knownBytes() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->knownBytes;
}

// Loops because the two kinds of work feed each other: a queued save can start a sweep thread, and
// a thread ends by queueing a task. It returns once the queue was drained and no thread is
// counted.
void ThumbnailStore::drain()
{
    for (;;) {
        m_queue->drain();
        std::unique_lock lock(m_state->mutex);
        if (m_state->sweepsRunning == 0)
            return;
        m_state->idle.wait(lock, [this] { return m_state->sweepsRunning == 0; });
    }
}

// ---------------------------------------------------------------- operations

bool ThumbnailStore::holdsNothing() const
{
    // A queued save may not have made the folder yet, so the flag is asked first. Of the errors
    // only ENOENT means nothing is there; after another one the answer is false.
    if (m_saveQueued)
        return false;
    struct stat st {};
    return ::lstat(encoded(m_root).constData(), &st) != 0 && errno == ENOENT;
}

// `done` runs on the store's queue, with a null image on a miss. A slow one holds up the loads and
// saves behind it.
void ThumbnailStore::load(const QString& pathToken, const QString& contentToken, int side,
                          std::function<void(QImage)> done)
{
    m_queue->async([this, pathToken, contentToken, side, done = std::move(done)] {
        QImage image = loadNow(pathToken, contentToken, side);
        if (done)
            done(std::move(image));
    });
}

QImage ThumbnailStore::loadNow(const QString& pathToken, const QString& contentToken, int side)
{
    const OwnFolder sub = openRoot(m_root, OwnFolder::Make::No).child(encoded(pathToken.left(2)));
    if (!sub.isOpen())
        return {};
    // The caller does not know whether the saved image had alpha, so both names are tried, JPEG
    // first. A file that fails a check counts as absent.
    for (const bool alpha : {false, true}) {
        const QString name = relativePath(pathToken, contentToken, side, alpha).mid(3);
        // O_NOFOLLOW refuses a link in the file's place, and O_NONBLOCK keeps the open from
        // hanging on a pipe, which the S_ISREG test then turns away.
        const OwnedFd file(::openat(sub.fd(), encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file)
            continue;
        struct stat st {};
        // Asked of the open descriptor, so the checks hold for the very file that is read, and the
        // size is bounded before the buffer is made.
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kLargestFile)
            continue;
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        // read() may return fewer bytes than asked for; a file that ends early is passed over
        // below.
        while (got < bytes.size()) {
            const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        if (got != bytes.size())
            continue;
        QImage image = QImage::fromData(bytes, alpha ? "PNG" : "JPEG");
        if (image.isNull())
            continue;
        // The file's date stands for its last use; written at most once a day.
        const qint64 now = m_now().toSecsSinceEpoch();
        if (now - qint64(st.st_mtim.tv_sec) > kTouchInterval) {
            // UTIME_OMIT leaves the access time alone; only the modification time, by which trim()
            // judges age, moves to now.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(now), 0}};
            ::futimens(file.fd, times);
        }
        return image;
    }
    return {};
}

void ThumbnailStore::save(const QImage& image, const QString& pathToken, const QString& contentToken, int side)
{
    // Set before the task is queued, so holdsNothing() stops saying yes at once.
    m_saveQueued = true;
    m_queue->async([this, image, pathToken, contentToken, side] { saveNow(image, pathToken, contentToken, side); });
}

void ThumbnailStore::saveNow(const QImage& image, const QString& pathToken, const QString& contentToken, int side)
{
    if (image.isNull())
        return;
    // JPEG has no alpha channel, so an image with one becomes a PNG. The same flag picks the
    // extension, and the two must agree for loadNow to decode the file.
    const bool alpha = image.hasAlphaChannel();
    // Encoded in memory first, so a failed encoding leaves the disk untouched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, alpha ? "PNG" : "JPEG");
        writer.setQuality(kQuality);
        if (!writer.write(image))
            return;
    }
    const QString relative = relativePath(pathToken, contentToken, side, alpha);
    const OwnFolder sub = openRoot(m_root, OwnFolder::Make::Private).child(encoded(relative.left(2)), OwnFolder::Make::Private);
    if (!sub.isOpen())
        return;
    // Written under a hidden name and renamed, so a reader never sees half a file.
    OwnFileWriter out(sub, encoded(relative.mid(3)));
    if (!out.open() || out.write(bytes) != bytes.size()
        || !out.commit(OwnFileWriter::Replace::Always, OwnFileWriter::Sync::No))
        return;
    bool over = false;
    {
        std::lock_guard guard(m_state->mutex);
        // Before the first sweep there is no total to add to, and a save cannot start a sweep.
        if (m_state->knownBytes) {
            *m_state->knownBytes += bytes.size();
            over = *m_state->knownBytes > m_byteLimit;
        }
    }
    // Outside the lock, because startSweep takes the same mutex. Forced, because this launch's
    // ordinary sweep may already have run.
    if (over)
        startSweep(true, {});
}

void ThumbnailStore::forget(const QStringList& pathTokens)
{
    m_queue->async([this, pathTokens] {
        const OwnFolder root = openRoot(m_root, OwnFolder::Make::No);
        for (const QString& token : pathTokens) {
            const OwnFolder folder = root.child(encoded(token.left(2)));
            // Covers every content and side saved for the path: ab12 takes both
            // "ab12_cd34_128.jpg" and "ab12_ef56_64.png".
            const QByteArray prefix = token.toLatin1() + '_';
            for (const QByteArray& name : folder.names())
                if (!name.startsWith('.') && name.startsWith(prefix))
                    ::unlinkat(folder.fd(), name.constData(), 0);
        }
    });
}

void ThumbnailStore::empty(std::function<void()> done)
{
    m_queue->async([this, done = std::move(done)] {
        // Only a root of our own is emptied, through its descriptor, and then removed from the
        // folder holding it (opened the same way).
        const QFileInfo info(m_root);
        const OwnFolder parent = OwnFolder::open(info.path());
        const QByteArray name = encoded(info.fileName());
        const OwnFolder root = parent.child(name);
        if (root.isOpen()) {
            // A folder can be removed only when empty, so the root stays if something in it could
            // not be deleted.
            if (root.removeContents())
                ::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR);
            std::lock_guard guard(m_state->mutex);
            if (m_state->knownBytes)
                m_state->knownBytes = 0;
        }
        // The lock has ended by now, so `done` may call knownBytes().
        if (done)
            done();
    });
}

// The walk has a thread of its own so that loads and saves are not held up. It is counted before
// the thread starts, so a drain() called next waits for it.
void ThumbnailStore::size(std::function<void(qint64)> done)
{
    const QString root = m_root;
    {
        std::lock_guard guard(m_state->mutex);
        ++m_state->sweepsRunning;
    }
    std::thread([this, root, done = std::move(done)] {
        qint64 total = 0;
        for (const WalkEntry& entry : walk(openRoot(root, OwnFolder::Make::No)))
            total += entry.size;
        m_queue->async([this, total, done] {
            if (done)
                done(total);
            // Locked only after `done`, which may therefore call knownBytes(); the count drops
            // last, so drain() waits for `done` as well.
            std::lock_guard guard(m_state->mutex);
            --m_state->sweepsRunning;
            m_state->idle.notify_all();
        });
    }).detach();
}

// Goes through the queue because startSweep uses flags that belong to it.
void ThumbnailStore::sweep(bool force, std::function<void()> done)
{
    m_queue->async([this, force, done = std::move(done)] { startSweep(force, done); });
}

void ThumbnailStore::startSweep(bool force, std::function<void()> done)
{
    // `done` is called at once when a sweep is running or an unforced one has had its turn, so it
    // does not prove that the folder was just trimmed.
    if (m_state->sweeping || (!force && m_state->sweptThisLaunch)) {
        if (done)
            done();
        return;
    }
    m_state->sweptThisLaunch = true;
    m_state->sweeping = true;
    {
        std::lock_guard guard(m_state->mutex);
        ++m_state->sweepsRunning;
    }
    const QString root = m_root;
    const qint64 limit = m_byteLimit;
    const qint64 now = m_now().toSecsSinceEpoch();
    std::thread([this, root, limit, now, done = std::move(done)] {
        // Runs beside the queue's loads and saves. A file removed while loadNow reads it stays
        // readable through its open descriptor.
        const qint64 left = trim(openRoot(root, OwnFolder::Make::No), limit, now);
        m_queue->async([this, left, done] {
            // Cleared in a queue task, where startSweep reads it, so a sweep requested later can
            // start.
            m_state->sweeping = false;
            {
                std::lock_guard guard(m_state->mutex);
                m_state->knownBytes = left;
            }
            if (done)
                done();
            std::lock_guard guard(m_state->mutex);
            --m_state->sweepsRunning;
            m_state->idle.notify_all();
        });
    }).detach();
}

} // namespace qm
