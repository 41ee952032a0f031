/*
 * Keeps rendered pictures in memory under keys made from a file's path, date, size and asked side,
 * with a byte total that decides when the least recently used ones go. m_entries holds the
 * pictures; m_latest and m_keysByPath refer to them by key, so whatever removes entries must also
 * lower m_bytes and clean those tables. store() fills all of them and may pass the picture on to
 * disk. Watcher reports travel through the mailbox to changed(), which compares content texts on a
 * worker and forgets the files that differ.
 */
#include "Core/Thumbnails/ThumbnailCache.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "Platform/FileEvents.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00 UTC, the epoch of content texts.
constexpr qint64 kReferenceDateMs = 978307200000ll;

qint64 truncatedSide(double side)
{
    // Converting an infinity or NaN to an integer is undefined behaviour, so such a side becomes 0
    // first.
    if (!std::isfinite(side))
        return 0;
    // Cuts toward zero: 74.2 and 74.9 both give 74 and so share one key.
    return qint64(std::trunc(side));
}

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

size_t qHash(const ThumbnailCache::Key& key, size_t seed)
{
    return qHashMulti(seed, key.content, key.side);
}

// ---------------------------------------------------------------- keys

ThumbnailCache::Key ThumbnailCache::Key::make(const FileItem& item, double side)
{
    return {contentText(item.path, item.modified, item.size), truncatedSide(side)};
}

ThumbnailCache::Key ThumbnailCache::Key::make(const QString& content, double side)
{
    return {content, truncatedSide(side)};
}

// std::to_chars without a precision writes the fewest digits that read back as the same double,
// independent of the locale. Key comparison is plain text comparison, so a change to this format
// makes every key built before it, on disk too, stop matching.
QString ThumbnailCache::formatSeconds(double seconds)
{
    char buffer[64];
    const double magnitude = std::fabs(seconds);
    // Fixed notation covers 0.0001 up to, but not including, 2^53, which keeps the text well
    // inside the 64-byte buffer. Zero is excluded by hand because its magnitude is below 0.0001:
    // it comes out as "0" and then gets ".0".
    const bool exponent = seconds != 0.0 && (magnitude < 0.0001 || magnitude >= 9007199254740992.0);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // Whole numbers gain a fraction, so -1 gives "-1.0", while 0.00001 stays "1e-05". The finite
    // test matters for NaN, which fails both magnitude comparisons, is written as fixed "nan" and
    // must not become "nan.0".
    if (!exponent && !text.contains(QLatin1Char('.')) && std::isfinite(seconds))
        text += QLatin1String(".0");
    return text;
}

QString ThumbnailCache::contentText(const QString& path, const QDateTime& modified, qint64 size)
{
    // Milliseconds, as the listing records dates, so that both ways to a key agree.
    const double seconds = modified.isValid() ? double(modified.toMSecsSinceEpoch() - kReferenceDateMs) / 1000.0 : 0.0;
    // Example: /a/b.png of 10 bytes, modified 86.5 seconds after the reference date, gives
    // "/a/b.png|86.5|10". An invalid date gives "0.0" in the middle.
    return path + QLatin1Char('|') + formatSeconds(seconds) + QLatin1Char('|') + QString::number(size);
}

QString ThumbnailCache::contentKey(const QString& path)
{
    // stat() follows symbolic links, so the date and size are those of the target. The failure
    // text has the same form as contentText() with no date and size 0, so pathOfContent() can
    // still cut it.
    struct stat st {};
    if (::stat(NativePath::encode(path).constData(), &st) != 0)
        return path + QLatin1String("|0.0|0");
    // tv_nsec is never negative, so dropping the part below a millisecond rounds down, for dates
    // before 1970 as well.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return contentText(path, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), qint64(st.st_size));
}

QString ThumbnailCache::pathKey(const QString& path, double side)
{
    return path + QLatin1Char('#') + QString::number(truncatedSide(side));
}

// Searches from the end because the date and size never contain "|", while the path may:
// "/a|b|86.5|10" gives "/a|b". Text with fewer than two separators comes back whole.
QString ThumbnailCache::pathOfContent(const QString& content)
{
    const qsizetype last = content.lastIndexOf(QLatin1Char('|'));
    // A separator at index 0 must stop here too: last - 1 would be -1, which lastIndexOf() takes
    // as "start at the last character".
    if (last <= 0)
        return content;
    const qsizetype before = content.lastIndexOf(QLatin1Char('|'), last - 1);
    if (before < 0)
        return content;
    return content.left(before);
}

qint64 ThumbnailCache::cost(const QImage& image)
{
    // Widened to 64 bits before multiplying, so large pictures cannot overflow int. The minimum
    // equals a 32 × 32 picture; a null image is charged that much as well, so entries without
    // pixels still count toward the budget.
    return std::max(kMinimumCost, qint64(image.width()) * qint64(image.height()) * 4);
}

bool ThumbnailCache::isDataless(const QString&)
{
    return false;
}

// ---------------------------------------------------------------- life

ThumbnailCache::ThumbnailCache(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_mailbox(std::make_shared<Mailbox>(this))
{
    if (!m_env.renderer) {
        // Decoders run in helper processes where the helper is installed, else in this process.
        const QString helper = ProcessThumbnailRenderer::findHelper();
        if (helper.isEmpty())
            m_env.renderer = std::make_shared<SystemThumbnailRenderer>();
        else
            m_env.renderer = std::make_shared<ProcessThumbnailRenderer>(helper);
    }
    // A plain pointer that this class does not delete: an injected store has to outlive the cache.
    m_store = m_env.store ? m_env.store : &ThumbnailStore::shared();
    if (!m_env.uptime)
        m_env.uptime = monotonicSeconds;
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
    // The timer has the cache as its context object, so a limit still pending when the cache is
    // destroyed does not fire. Fractions of a millisecond are cut off.
    if (!m_env.schedule)
        m_env.schedule = [this](double seconds, std::function<void()> fire) {
            QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), this, std::move(fire));
        };
    if (!m_env.persistThumbnails)
        m_env.persistThumbnails = [] { return AppSettings::shared().persistThumbnails(); };
    if (!m_env.thumbnailConcurrency)
        m_env.thumbnailConcurrency = [] { return AppSettings::shared().thumbnailConcurrency(); };
    if (!m_env.generatePreviews)
        m_env.generatePreviews = [] { return AppSettings::shared().generatePreviews(); };
    if (!m_env.screenScale)
        m_env.screenScale = [] {
            // Without a QGuiApplication there is no screen to ask; the cast also copes with no
            // application object at all. Both cases, and a session without a screen, use 2.0.
            const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                        ? QGuiApplication::primaryScreen() : nullptr;
            return screen ? screen->devicePixelRatio() : 2.0;
        };
    if (!m_env.mayPersist)
        m_env.mayPersist = &ThumbnailStore::mayPersist;
    if (!m_env.isDataless)
        m_env.isDataless = &ThumbnailCache::isDataless;

    if (m_env.observeFileOperations) {
        const QString name = RuntimeEnvironment::applicationIdentifier() + QLatin1String(".fileOperationsChangedPaths");
        m_operationsObserver = NotificationCenter::shared().addObserver(name, this, [this](const Notification& n) {
            const QVariant paths = n.userInfo.value(QStringLiteral("paths"));
            // canConvert alone would also accept a single string, which QVariant turns into a
            // one-element list; the type test admits real lists only.
            if (paths.canConvert<QStringList>() && (paths.typeId() == QMetaType::QStringList
                                                    || paths.typeId() == QMetaType::QVariantList))
                forget(paths.toStringList());
        });
    }
}

ThumbnailCache::~ThumbnailCache()
{
    // Closed before the members go, since posted functions capture this and would otherwise run on
    // a destroyed cache.
    m_mailbox->close();
    if (m_operationsObserver)
        NotificationCenter::shared().removeObserver(m_operationsObserver);
    // Renders still running deliver into the closed mailbox and are dropped.
}

ThumbnailCache& ThumbnailCache::shared()
{
    // Never deleted, so the destructor does not run during static destruction, when the
    // application object and the other singletons it uses may already be gone.
    static ThumbnailCache* instance = new ThumbnailCache();
    return *instance;
}

void ThumbnailCache::deliver(QObject* context, Done done, std::optional<Artwork> artwork)
{
    if (!done)
        return;
    // A null QPointer can mean "no context was given" or "the context has died". The flag keeps
    // them apart: the first still gets its answer, the second is dropped.
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    m_mailbox->post([guarded, guard, done = std::move(done), artwork = std::move(artwork)]() mutable {
        if (guarded && !guard)
            return;
        done(std::move(artwork));
    });
}

void ThumbnailCache::deliverAnswer(QObject* context, Answer answer, bool value)
{
    if (!answer)
        return;
    // The same distinction as in deliver().
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    m_mailbox->post([guarded, guard, answer = std::move(answer), value] {
        if (guarded && !guard)
            return;
        answer(value);
    });
}

// ---------------------------------------------------------------- memory tier

void ThumbnailCache::markUsed(Entry& entry)
{
    // The tick orders entries for eviction and grows with each use, so two uses never tie as they
    // could by clock. The wall-clock time serves sweepCold() alone.
    ++m_tick;
    entry.tick = m_tick;
    entry.seen = m_env.now();
}

std::optional<Artwork> ThumbnailCache::peek(const Key& key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    // The table holds shared pointers, so the entry can be changed through a const iterator
    // without detaching the hash.
    markUsed(**it);
    return (*it)->artwork;
}

// Goes by path and side without looking at the file, so the picture may show an earlier state of
// it until forget() runs. The lookup ends in peek() and therefore counts as a use.
std::optional<Artwork> ThumbnailCache::cachedPreview(const QString& path, double side)
{
    const auto it = m_latest.constFind(pathKey(path, side));
    if (it == m_latest.constEnd())
        return std::nullopt;
    return peek(*it);
}

void ThumbnailCache::store(const Artwork& artwork, const Key& key, const QString& path, double side, bool toDisk)
{
    // A second store under a held key changes nothing: no new tick, no added bytes, no disk write.
    // Without this test the cost would be added to m_bytes twice.
    if (m_entries.contains(key))
        return;
    ++m_tick;
    auto entry = std::make_shared<Entry>();
    entry->artwork = artwork;
    entry->cost = cost(artwork.image);
    entry->scope = m_scope;
    entry->tick = m_tick;
    entry->seen = m_env.now();
    m_entries.insert(key, entry);
    m_latest.insert(pathKey(path, side), key);
    m_keysByPath[path].insert(key);
    m_bytes += entry->cost;
    // Runs after the new entry is counted. That entry has the highest tick and so goes last, but a
    // picture costing more than kLowMark can still be evicted here itself.
    evictIfNeeded();

    // The path's digest is passed separately from the content's, which lets forget() name a file's
    // stored pictures by path alone, whatever date and size they were saved under.
    if (toDisk && m_env.persistThumbnails() && m_env.mayPersist(path) && !artwork.image.isNull())
        m_store->save(artwork.image, ThumbnailStore::digest(path), ThumbnailStore::digest(key.content),
                      int(truncatedSide(side)));
}

// Going down to 72 MiB rather than just under 96 MiB spares a full sort on every following store:
// the 24 MiB between them hold about 1,149 pictures of 74 × 74 pixels at 21,904 bytes each.
void ThumbnailCache::evictIfNeeded()
{
    if (m_bytes <= kBudget)
        return;
    // Ticks and keys are copied out first, because the loop below erases from the table it would
    // otherwise be walking.
    std::vector<std::pair<quint64, Key>> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order.emplace_back((*it)->tick, it.key());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [tick, key] : order) {
        if (m_bytes <= kLowMark)
            break;
        const auto it = m_entries.find(key);
        m_bytes -= (*it)->cost;
        m_entries.erase(it);
    }
    pruneLatest();
}

// Drops references to keys that m_entries no longer holds, and paths left without keys. It scans
// both tables in full, so callers run it once after a batch of removals, not per entry.
void ThumbnailCache::pruneLatest()
{
    for (auto it = m_latest.begin(); it != m_latest.end();)
        it = m_entries.contains(*it) ? std::next(it) : m_latest.erase(it);
    for (auto it = m_keysByPath.begin(); it != m_keysByPath.end();) {
        QSet<Key>& keys = *it;
        for (auto k = keys.begin(); k != keys.end();)
            k = m_entries.contains(*k) ? std::next(k) : keys.erase(k);
        it = keys.isEmpty() ? m_keysByPath.erase(it) : std::next(it);
    }
}

void ThumbnailCache::enterScope(const std::optional<QString>& folder)
{
    // Advanced before the sweep, which measures age in scopes from the new number.
    ++m_scope;
    sweepCold();
    watch(folder);
}

void ThumbnailCache::sweepCold()
{
    const QDateTime cutoff = m_env.now().addMSecs(-qint64(kColdAge * 1000));
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& e = **it;
        // Both tests must hold. On entering scope 5, entries stored in scopes 4 and 5 stay
        // whatever their age, so going straight back is cheap; those from scope 3 or earlier go
        // only if unused for 20 seconds.
        if (e.scope < m_scope - 1 && e.seen < cutoff) {
            m_bytes -= e.cost;
            it = m_entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        pruneLatest();
}

void ThumbnailCache::purgeToCurrentFolder()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->scope < m_scope) {
            m_bytes -= (*it)->cost;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_contentFlags.clear();
    pruneLatest();
}

void ThumbnailCache::forget(const QStringList& list)
{
    if (list.isEmpty())
        return;
    const QSet<QString> paths(list.cbegin(), list.cend());
    for (const QString& path : paths) {
        // take() removes the path's key set in the same step, so no pruneLatest() is needed for it
        // afterwards.
        const QSet<Key> keys = m_keysByPath.take(path);
        for (const Key& key : keys) {
            const auto it = m_entries.find(key);
            if (it == m_entries.end())
                continue;
            m_bytes -= (*it)->cost;
            m_entries.erase(it);
            m_contentFlags.remove(key);
        }
    }
    for (auto it = m_artworkFlags.begin(); it != m_artworkFlags.end();)
        it = paths.contains(pathOfContent(it.key())) ? m_artworkFlags.erase(it) : std::next(it);
    // Cuts at the last separator because a path may hold "#" itself: "/a/b#2.png#74" gives
    // "/a/b#2.png".
    const auto beforeLast = [](const QString& text, QChar separator) {
        const qsizetype at = text.lastIndexOf(separator);
        return at < 0 ? text : text.left(at);
    };
    for (auto it = m_latest.begin(); it != m_latest.end();)
        it = paths.contains(beforeLast(it.key(), QLatin1Char('#'))) ? m_latest.erase(it) : std::next(it);
    static const QString pathPrefix = QStringLiteral("path:");
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        // Icon keys starting with "path:" belong to one file; the others are shared by type and
        // must survive.
        const bool drop = it.key().startsWith(pathPrefix)
                          && paths.contains(beforeLast(it.key().mid(pathPrefix.size()), QLatin1Char('#')));
        it = drop ? m_icons.erase(it) : std::next(it);
    }
    forgetFailures(paths);

    if (m_env.persistThumbnails()) {
        QStringList tokens;
        for (const QString& path : paths)
            tokens.append(ThumbnailStore::digest(path));
        m_store->forget(tokens);
    }
}

void ThumbnailCache::forgetFailures(const QSet<QString>& paths)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        const QString& content = it.key().content;
        // Only a key in the full content form is cut. With fewer than two separators
        // pathOfContent() returns the text whole, which could match a path by accident.
        const bool drop = content.count(QLatin1Char('|')) >= 2 && paths.contains(pathOfContent(content));
        it = drop ? m_failures.erase(it) : std::next(it);
    }
}

void ThumbnailCache::watch(const std::optional<QString>& folder)
{
    if (!folder || folder->isEmpty()) {
        m_watcher.reset();
        m_watchedPath.reset();
        return;
    }
    // Entering the same folder again keeps the running watcher.
    if (m_watchedPath == *folder)
        return;
    m_watchedPath = *folder;
    m_watcher.reset();
    if (!m_env.watchFolders)
        return;
    FileEvents::Options options;
    options.roots = {*folder};
    options.watches = [](const QString&) { return false; }; // the shown folder alone
    // The handler holds the mailbox weakly and touches nothing else; this is used only inside the
    // posted function, which a closed mailbox drops.
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    options.handler = [this, mailbox](const QStringList& paths) {
        if (const auto box = mailbox.lock())
            box->post([this, paths] { changed(paths); });
    };
    m_watcher = FileEvents::create(std::move(options));
}

void ThumbnailCache::changed(const QStringList& reported)
{
    QSet<QString> set;
    // Cleaned so that a report of "/a/b/" matches the held path "/a/b".
    for (const QString& path : reported)
        set.insert(QDir::cleanPath(path));
    QList<std::pair<QString, QString>> candidates;
    for (auto it = m_keysByPath.cbegin(); it != m_keysByPath.cend(); ++it) {
        const QString& path = it.key();
        if (it->isEmpty())
            continue;
        // A report can name the file or its folder: "/a" selects /a/x.png but not /a/c/y.png.
        if (set.contains(path) || set.contains(QFileInfo(path).path()))
            candidates.append({path, it->cbegin()->content});
    }
    if (candidates.isEmpty())
        return;
    // contentKey() stats each file, which may be slow on some volumes, so it runs on the pool. The
    // worker uses its own copy of the candidates and leaves the tables alone; forget() runs from
    // the mailbox.
    Mailbox::runThenPost<QStringList>(
        workPool(), m_mailbox,
        [this, candidates] {
            QStringList changedPaths;
            // A deleted file yields "|0.0|0" and so normally differs and is forgotten, while a
            // file whose date and size are unchanged keeps its pictures.
            for (const auto& [path, content] : candidates)
                if (contentKey(path) != content)
                    changedPaths.append(path);
            return changedPaths;
        },
        [this](QStringList changedPaths) {
            if (!changedPaths.isEmpty())
                forget(changedPaths);
        });
}

void ThumbnailCache::emptyDisk()
{
    m_store->empty();
}

bool ThumbnailCache::isFailed(const Key& key) const
{
    const auto it = m_failures.constFind(key);
    // The stored value is the uptime at which the failure ends: a record of 1300 counts at 1299.9
    // and no longer at 1300. Expired records are left in place here.
    return it != m_failures.constEnd() && *it > m_env.uptime();
}

} // namespace qm

#include "moc_ThumbnailCache.cpp"
