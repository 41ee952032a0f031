/*
 * Announces names that newly appear in the watched folders. reconfigure() lists the folders on the
 * pool, start() takes those listings as the known state and opens the event stream, and each
 * reported folder is then listed again and handed to compare(). New names gather in m_pending
 * until no more have come for the quiet period, after which announce() posts one notice per
 * folder. Pool results and stream events come back through the mailbox, and a generation number
 * discards listings made for an earlier set of folders.
 */
#include "Core/Alerts/FolderWatch.h"
#include "Platform/WorkPool.h"

#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Operations/OperationBroadcasts.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/FileEvents.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <ctime>

namespace qm {

namespace {

FolderWatch* g_folderWatch = nullptr;

std::chrono::nanoseconds folderWatchBootTime()
{
    timespec ts{};
    // This clock keeps running while the machine is suspended and does not follow changes of the
    // wall clock, so a quiet period can run out during sleep.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// "~" expanded, "." and ".." resolved, no trailing "/".
QString folderWatchStandard(const QString& path)
{
    QString p = path;
    // Only the user's own home is expanded: "~/Downloads" becomes the home path plus "/Downloads",
    // while "~other/x" keeps its "~other".
    if (p == u"~" || p.startsWith(QLatin1String("~/")))
        p = QDir::homePath() + p.mid(1);
    return QDir::cleanPath(p);
}

} // namespace

FolderWatch::FolderWatch(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatch::settleCheck);
    // Paths broadcast by file operations are entered as known, so files put into a watched folder
    // that way are not announced as arrivals.
    m_ownChangesToken = NotificationCenter::shared().addObserver(
        OperationBroadcasts::fileOperationsChangedPaths(), this, [this](const Notification& n) {
            ownChanges(n.userInfo.value(QStringLiteral("paths")).toStringList());
        });
}

FolderWatch::~FolderWatch()
{
    // Closed first, so that a listing still running or a late event cannot call into an object
    // that is being destroyed.
    m_mailbox->close();
    NotificationCenter::shared().removeObserver(m_ownChangesToken);
    // Keeps shared() from handing out this object after its parent has deleted it.
    if (g_folderWatch == this)
        g_folderWatch = nullptr;
}

FolderWatch& FolderWatch::shared()
{
    if (!g_folderWatch)
        g_folderWatch = new FolderWatch({}, QCoreApplication::instance());
    return *g_folderWatch;
}

std::chrono::nanoseconds FolderWatch::now() const
{
    return m_env.clock ? m_env.clock() : folderWatchBootTime();
}

const QSet<QString>& FolderWatch::partialExtensions()
{
    static const QSet<QString> set{"crdownload", "download", "part", "partial", "opdownload", "filepart", "tmp", "aria2"};
    return set;
}

std::optional<QSet<QString>> FolderWatch::listing(const QString& folder)
{
    const QFileInfo info(folder);
    // Nothing is not the same as an empty set here: after a failed listing rescan() leaves the
    // known names alone, whereas an empty set would make every name look new the next time.
    if (!info.isDir() || !info.isReadable())
        return std::nullopt;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QSet<QString> out;
    for (const QString& name : names) {
        if (name.startsWith(u'.') || name.startsWith(u'~'))
            continue;
        // Only the last extension decides: "film.mkv.part" is left out, and once it is renamed to
        // "film.mkv" that name appears as an arrival. A name without a dot is kept.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0 && partialExtensions().contains(name.mid(dot + 1).toLower()))
            continue;
        out.insert(name);
    }
    return out;
}

void FolderWatch::reconfigure()
{
    const AppSettings& settings = AppSettings::shared();
    QStringList wanted;
    if (settings.alertNewFiles()) {
        for (const QString& p : settings.alertFolders())
            wanted.append(folderWatchStandard(p));
    }
    // The same folders with a stream in place need no work. Without a stream, for instance while
    // the first listing is still running, the setup starts over, and the new generation makes
    // start() refuse the earlier listing.
    if (wanted == m_watched && (m_stream || wanted.isEmpty()))
        return;
    ++m_generation;
    m_stream.reset();
    m_settle.stop();
    m_deadline.reset();
    m_known.clear();
    m_pending.clear();
    m_started = false;
    m_watched = wanted;
    if (wanted.isEmpty())
        return;
    const quint64 generation = m_generation;
    Mailbox::runThenPost<QHash<QString, QSet<QString>>>(
        workPool(), m_mailbox,
        [wanted] {
            QHash<QString, QSet<QString>> listings;
            for (const QString& folder : wanted) {
                if (auto names = listing(folder))
                    listings.insert(folder, *names);
            }
            return listings;
        },
        [this, generation](QHash<QString, QSet<QString>> listings) { start(listings, generation); });
}

void FolderWatch::start(const QHash<QString, QSet<QString>>& listings, quint64 generation)
{
    if (generation != m_generation)
        return;
    // Set before the stream opens, so the first event already has names to compare with. A file
    // that lands between the listing and the opening is found at the folder's next event.
    m_known = listings;
    m_started = true;
    FileEvents::Options options;
    options.roots = m_watched;
    options.latency = m_env.latency;
    const QStringList roots = m_watched;
    // The folders themselves only: what happens in a subfolder is not an arrival.
    options.watches = [roots](const QString& folder) { return roots.contains(folder); };
    // The handler holds the mailbox weakly, so the stream does not keep it alive, and `this` is
    // used only inside the posted call.
    std::weak_ptr<Mailbox> box = m_mailbox;
    // The stream's thread hands each batch to the main thread; a closed mailbox delivers nothing.
    options.handler = [box, this](const QStringList& paths) {
        if (auto b = box.lock())
            b->post([this, paths] { changed(paths); });
    };
    m_stream = FileEvents::create(std::move(options));
}

bool FolderWatch::isWatching() const
{
    return m_stream && m_stream->isReady();
}

void FolderWatch::changed(const QStringList& paths)
{
    QSet<QString> reported;
    for (const QString& p : paths)
        reported.insert(folderWatchStandard(p));
    // Going through the watched folders rather than the reports lists each folder once per batch,
    // however often it was reported.
    for (const QString& folder : std::as_const(m_watched)) {
        if (reported.contains(folder))
            rescan(folder);
    }
}

void FolderWatch::rescan(const QString& folder)
{
    // Taken when the listing starts, so that compare() can tell whether the folders were
    // reconfigured in the meantime.
    const quint64 generation = m_generation;
    Mailbox::runThenPost<std::optional<QSet<QString>>>(
        workPool(), m_mailbox, [folder] { return listing(folder); },
        [this, folder, generation](std::optional<QSet<QString>> names) {
            if (names)
                compare(folder, *names, generation);
        });
}

void FolderWatch::ownChanges(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString clean = folderWatchStandard(path);
        // The direct parent has to be a watched folder with a listing; paths deeper down are
        // passed over.
        auto known = m_known.find(QFileInfo(clean).path());
        if (known == m_known.end())
            continue;
        const QString name = QFileInfo(clean).fileName();
        // A path that is gone, such as the source of a move, must not become known, or a new file
        // of that name could go unannounced.
        if (!name.isEmpty() && QFileInfo::exists(clean))
            known->insert(name);
    }
}

void FolderWatch::compare(const QString& folder, const QSet<QString>& names, quint64 generation)
{
    if (generation != m_generation)
        return;
    auto known = m_known.find(folder);
    if (known == m_known.end())
        return;
    // The known names are replaced, not added to, so a name that leaves and later returns counts
    // as new again. Known {a, b} and a listing of {b, c} announce c and forget a.
    QStringList fresh;
    for (const QString& name : names) {
        if (!known->contains(name))
            fresh.append(name);
    }
    *known = names;
    if (fresh.isEmpty())
        return;
    // A QSet has no fixed order; sorting makes the names shown in the notice predictable.
    std::sort(fresh.begin(), fresh.end());
    m_pending[folder].append(fresh);
    // One deadline serves all folders, and each arrival in any of them moves it, so a steady run
    // of arrivals is held back until it pauses.
    m_deadline = now() + std::chrono::duration_cast<std::chrono::nanoseconds>(quietPeriod);
    m_settle.start(std::chrono::duration_cast<std::chrono::milliseconds>(quietPeriod));
}

void FolderWatch::settleCheck()
{
    if (!m_deadline)
        return;
    const auto left = *m_deadline - now();
    // The wait is rounded up: 0.4 ms left becomes 1 ms, where rounding down would give 0 and fire
    // the timer again before the deadline.
    if (left > std::chrono::nanoseconds::zero()) {
        // The timer runs on the monotonic clock; the deadline on one that counts sleep too.
        m_settle.start(std::chrono::ceil<std::chrono::milliseconds>(left));
        return;
    }
    m_deadline.reset();
    announce();
}

void FolderWatch::announce()
{
    // The names are taken out before posting, so each is announced once and later arrivals start a
    // new batch.
    const QMap<QString, QStringList> pending = std::exchange(m_pending, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it->isEmpty())
            continue;
        const QString title = QCoreApplication::translate("FolderWatch", "New files in %1").arg(QFileInfo(it.key()).fileName());
        const QString body = FileAlerts::list(*it);
        if (m_env.post)
            m_env.post(title, body);
        else
            JobAlerts::post(title, body);
    }
}

} // namespace qm

#include "moc_FolderWatch.cpp"
