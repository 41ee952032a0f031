/*
 * Deletes Trash items whose recorded deletion date is older than a limit in days, counts those
 * that will soon be, and sizes items before they are trashed. startAutoEmptying() queues a sweep
 * of stray info files and then drives runPass(), at once and from a timer. runPass() reads the
 * setting on the calling thread, has emptyOlderThan() work on the pool, and posts notifications if
 * something was removed. Deleting and counting share forEachItem() and isDue(), so both judge an
 * item by the same test.
 */
#include "Core/Trash/TrashPolicy.h"

#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/NativePath.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Trash/TrashNotifications.h"
#include "Platform/Paths.h"
#include "Platform/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <mutex>

namespace qm {

namespace {

std::mutex g_sourceMutex;
std::function<int()> g_daysSource;

int autoEmptyDays()
{
    std::function<int()> source;
    {
        // The source is copied under the lock but called after its release, so a source that
        // itself calls setAutoEmptyDaysSource() cannot deadlock.
        std::lock_guard lock(g_sourceMutex);
        source = g_daysSource;
    }
    return source ? source() : AppSettings::shared().trashAutoEmptyDays();
}

// Calls `visit` for each item of the Trash with its info (nullopt when missing or unreadable).
template <typename Visit>
bool forEachItem(const TrashEmptier::Opened& o, Visit visit)
{
    bool listed = true;
    // The names are collected before the first visit, so a visitor may delete the item it is
    // given. A failed listing returns false with nothing visited, which tells it apart from an
    // empty Trash.
    const QList<QByteArray> names = o.files.names(&listed);
    if (!listed)
        return false;
    for (const QByteArray& name : names) {
        std::optional<TrashInfo> info;
        if (o.info.isOpen())
            info = Trash::readInfoAt(o.info, name, o.topdir);
        visit(name, info);
    }
    return true;
}

bool isDue(const std::optional<TrashInfo>& info, const QDateTime& cutoff)
{
    return info && info->deletionDate.isValid() && info->deletionDate < cutoff;
}

} // namespace

void TrashPolicy::setAutoEmptyDaysSource(std::function<int()> source)
{
    std::lock_guard lock(g_sourceMutex);
    g_daysSource = std::move(source);
}

QStringList TrashPolicy::ownTrashFolders()
{
    QStringList out{Trash::homeTrash()};
    const uint uid = Trash::realUid();
    for (const Volumes::Mount& mount : Volumes::mounts()) {
        const QString& type = mount.fsType;
        // The prefix test also catches subtypes such as "fuse.sshfs". tmpfs is let through even
        // where it counts as a pseudo file system.
        if (Volumes::isNetwork(type) || type == QLatin1String("fuse") || type.startsWith(QLatin1String("fuse"))
            || (Volumes::isPseudo(type) && type != QLatin1String("tmpfs")))
            continue;
        for (const QString& folder : Trash::topdirTrashes(mount.mountPoint, uid)) {
            if (!out.contains(folder))
                out.append(folder);
        }
    }
    return out;
}

int TrashPolicy::sweepOrphanInfo(const QStringList& folders, const QDateTime& now)
{
    int removed = 0;
    for (const QString& folder : folders)
        removed += Trash::sweepOrphanInfo(folder, now);
    return removed;
}

void TrashPolicy::startAutoEmptying()
{
    workPool().start([] { sweepOrphanInfo(ownTrashFolders(), QDateTime::currentDateTime()); });
    runPass();
    // The application owns the timer, so it must exist before this call. The interval is
    // 86,400,000 ms, which fits an int; one above about 24 days would not.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(passIntervalSeconds * 1000);
    QObject::connect(timer, &QTimer::timeout, timer, [] { runPass(); });
    timer->start();
}

void TrashPolicy::runPass(std::function<void(const TrashEmptyResult&)> done)
{
    const int days = autoEmptyDays();
    // With the setting off, `done` runs before this function returns, with an empty result;
    // otherwise it runs later.
    if (days < 1) {
        if (done)
            done(TrashEmptyResult{});
        return;
    }
    const QString path = Trash::homeTrash();
    const QDateTime now = QDateTime::currentDateTime();
    // The result lands on the application's thread; the pass belongs to no object that could go.
    auto mailbox = std::make_shared<Mailbox>(QCoreApplication::instance());
    // The job captures its inputs by value, so the cutoff counts from when the pass was requested,
    // not from when a pool thread picks it up.
    Mailbox::runThenPost<TrashEmptyResult>(
        workPool(), mailbox, [days, path, now] { return emptyOlderThan(days, path, now); },
        [path, done, mailbox](TrashEmptyResult result) {
            if (result.removed > 0)
                TrashNotifications::postEmptied(path);
            if (done)
                done(result);
        });
}

TrashEmptyResult TrashPolicy::emptyOlderThan(int days, const QString& trashAt, const QDateTime& now)
{
    return emptyOlderThan(days, trashAt, now, {Trash::homeTrash()});
}

TrashEmptyResult TrashPolicy::emptyOlderThan(int days, const QString& trashAt, const QDateTime& now,
                                             const QStringList& known)
{
    TrashEmptyResult result;
    if (days < 1)
        return result;
    const TrashEmptier::Opened o = TrashEmptier::open(trashAt, known);
    if (!o.refusal.isEmpty()) {
        result.failures.append(o.refusal);
        return result;
    }
    // A denied Trash is kept out of this test so that it reaches the next one and is reported as
    // denied, not as an empty success.
    if (o.missing || (!o.denied && !o.files.isOpen()))
        return result;
    if (o.denied) {
        result.denied = true;
        return result;
    }
    const QDateTime cutoff = now.addSecs(-qint64(days) * 86400);
    const bool listed = forEachItem(o, [&](const QByteArray& name, const std::optional<TrashInfo>& info) {
        if (!isDue(info, cutoff))
            return;
        // The size has to be taken first, as nothing is left to measure after the removal.
        const qint64 bytes = Trash::sizeAt(o.files, name);
        int error = 0;
        // The info file goes only once its item is gone. After a failed removal it stays, so the
        // item keeps its date and is due again at the next pass. The info folder is open here,
        // because a due item has had its info read.
        if (Trash::removeTreeAt(o.files, name, &error)) {
            result.removed += 1;
            result.bytesFreed += bytes;
            ::unlinkat(o.info.fd(), (name + ".trashinfo").constData(), 0);
        } else {
            result.failures.append(NativePath::decode(name) + QStringLiteral(": ") + Trash::errorText(error));
        }
    });
    if (!listed)
        result.denied = true;
    return result;
}

int TrashPolicy::countDue(int withinDays, int ofEmptyingAfter, const QString& trashAt, const QDateTime& now)
{
    return countDue(withinDays, ofEmptyingAfter, trashAt, now, {Trash::homeTrash()});
}

int TrashPolicy::countDue(int withinDays, int ofEmptyingAfter, const QString& trashAt, const QDateTime& now,
                          const QStringList& known)
{
    if (ofEmptyingAfter < 1)
        return 0;
    const TrashEmptier::Opened o = TrashEmptier::open(trashAt, known);
    if (!o.refusal.isEmpty() || o.denied || o.missing || !o.files.isOpen())
        return 0;
    // With emptying after 30 days and a window of 7, the cutoff lies 23 days back: those items
    // reach 30 days within the week. A window longer than the limit is clamped to 0, which makes
    // the cutoff `now`.
    const QDateTime cutoff = now.addSecs(-qint64(std::max(ofEmptyingAfter - withinDays, 0)) * 86400);
    int due = 0;
    forEachItem(o, [&](const QByteArray&, const std::optional<TrashInfo>& info) { due += isDue(info, cutoff) ? 1 : 0; });
    return due;
}

TrashPolicy::QuickSize TrashPolicy::quickSize(const QStringList& paths)
{
    QuickSize out;
    for (const QString& path : paths) {
        struct stat st;
        // A path that cannot be read also asks for a walk, and the bytes added so far are dropped,
        // as they would cover only part of the list.
        if (::lstat(NativePath::encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return QuickSize{true, 0};
        out.bytes += qint64(st.st_size);
    }
    return out;
}

qint64 TrashPolicy::size(const QStringList& paths, qint64 stopAfter)
{
    qint64 total = 0;
    for (const QString& path : paths) {
        // Cleaning removes a trailing slash, which would otherwise leave fileName() empty.
        const QFileInfo info(QDir::cleanPath(path));
        // The item's own folder may be reached through a link; nothing beneath the item is.
        const TrashFolder parent = TrashFolder::open(info.path(), true);
        bool reached = false;
        Trash::walkAt(
            parent, NativePath::encode(info.fileName()),
            [&](const Trash::Entry& e) {
                if (e.isRegular)
                    total += e.size;
                // The total runs across all paths and may pass the limit: files of 600 and 700
                // bytes with a limit of 1000 return 1300.
                reached = total >= stopAfter;
                return !reached;
            },
            {});
        if (reached)
            return total;
    }
    return total;
}

} // namespace qm
