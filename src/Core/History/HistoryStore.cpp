/*
 * Keeps daily storage readings and bulk events in memory, saves them to two property-list files
 * and builds storage curves from the readings. record() merges a reading into its day's row, trims
 * old days and hands the rows to setDays(), which also rebuilds the per-volume lists; recordBulk()
 * merges events by id. Both mark their half dirty and call scheduleSave(), whose timer ends in
 * flush(). curve() and prewarm() share one cache, emptied when the readings, the settings source
 * or the threshold override are replaced. A store with files needs load() before the first
 * record(), or the next save replaces the stored history with only the new rows.
 */
#include "Core/History/HistoryStore.h"

#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include "Core/Format/ChartFormat.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Platform/FileSetAside.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

Q_LOGGING_CATEGORY(lcHistory, "quillmoor.history")

namespace qm {

namespace {

std::unique_ptr<HistoryStore>& sharedSlot()
{
    static std::unique_ptr<HistoryStore> store;
    return store;
}

// The same name with its last extension replaced, in the same folder.
QString sibling(const QString& path, const QString& extension)
{
    // Only the last extension goes: "storage-history.plist" with "unreadable.plist" becomes
    // "storage-history.unreadable.plist".
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension);
}

// A store file's bytes; nothing when it is missing or cannot be opened (then it stays as it is).
// Anything but a regular file in its place (a FIFO would block the window for ever, a link would
// read another file) is never read but set aside like an undecodable file.
std::optional<QByteArray> readStored(const QString& path, const std::function<QString(const QString&)>& setAside)
{
    QFile file;
    QString error;
    switch (StoredFile::openRegular(file, path, &error)) {
    case StoredFile::Status::Opened:
        return file.readAll();
    case StoredFile::Status::NotRegular:
        // A real folder at this path is left where it is. isDir() follows links, so a link to a
        // folder needs the second test to be set aside.
        if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) {
            const QString aside = setAside(path);
            qCWarning(lcHistory, "Set aside %s, which is not a regular file, as %s", qUtf8Printable(path),
                      qUtf8Printable(aside));
        }
        return std::nullopt;
    case StoredFile::Status::Missing:
    case StoredFile::Status::Unreadable:
        break;
    }
    return std::nullopt;
}

bool sortByStart(const BulkEvent& a, const BulkEvent& b)
{
    return a.startedAt < b.startedAt;
}

// Separates two kinds of failure: data that is not a readable list gives nothing and leaves
// `dropped` untouched, while a bad element is skipped and counted. A list of ten with two bad
// elements gives eight values and a count of 2.
template <typename T>
std::optional<QList<T>> decodeArray(const QByteArray& data, int* dropped)
{
    PropertyListReader reader;
    if (!reader.open(data))
        return std::nullopt;
    const PlistNode root = reader.root();
    if (!root.isArray())
        return std::nullopt;
    QList<T> result;
    result.reserve(root.count());
    int failed = 0;
    for (qsizetype i = 0; i < root.count(); ++i) {
        if (auto value = T::decode(root.at(i)))
            result.append(std::move(*value));
        else
            ++failed;
    }
    if (dropped)
        *dropped = failed;
    return result;
}

} // namespace

// Must hash no field that operator== ignores, or equal keys could miss each other in the curve
// cache.
size_t qHash(const HistoryStore::CurveKey& key, size_t seed)
{
    return qHashMulti(seed, key.volume, key.window, key.today);
}

HistoryStore::Files HistoryStore::Files::standard()
{
    const QString folder = RuntimeEnvironment::supportDirectory();
    return {folder + QStringLiteral("/storage-history.plist"), folder + QStringLiteral("/bulk-events.plist")};
}

// Reads no file; load() does that. Rows are sorted before they are split by volume, so each
// volume's list keeps the same order as the full one.
HistoryStore::HistoryStore(QList<StorageDay> days, QList<BulkEvent> bulkEvents, std::optional<Files> files,
                           std::optional<qint64> retention, QObject* parent)
    : QObject(parent)
    , m_retention(retention)
    , m_files(std::move(files))
{
    std::stable_sort(days.begin(), days.end(), storageDayLess);
    m_days = std::move(days);
    for (const StorageDay& row : m_days)
        m_byVolume[row.volume].append(row);
    m_bulkEvents = unique(bulkEvents);
    std::stable_sort(m_bulkEvents.begin(), m_bulkEvents.end(), sortByStart);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_saveTimer, &QTimer::timeout, this, &HistoryStore::flush);
}

// Does not save. Changes still waiting for the timer are lost unless flush() ran before, as
// resetShared() makes sure.
HistoryStore::~HistoryStore() = default;

HistoryStore& HistoryStore::shared()
{
    auto& slot = sharedSlot();
    if (!slot) {
        // The slot is filled before load() runs, so a call to shared() from a slot connected to
        // one of its signals gets this same store.
        slot = std::make_unique<HistoryStore>(QList<StorageDay>{}, QList<BulkEvent>{}, Files::standard());
        slot->load();
    }
    return *slot;
}

void HistoryStore::resetShared()
{
    auto& slot = sharedSlot();
    if (slot)
        slot->flush();
    slot.reset();
}

void HistoryStore::setSettingsSource(SettingsSource source)
{
    m_settings = std::move(source);
    // Cached curves were built with the former rules and size text.
    m_curves.clear();
}

void HistoryStore::setThresholdsOverride(std::optional<IntelligenceThresholds> thresholds)
{
    m_thresholds = std::move(thresholds);
    m_curves.clear();
}

qint64 HistoryStore::retentionDays() const
{
    // A retention given to the constructor wins and is used as it is; only the value from the
    // settings is raised to the minimum of 7 days.
    if (m_retention)
        return *m_retention;
    const qint64 setting = m_settings.retentionDays ? m_settings.retentionDays()
                                                    : qint64(AppSettings::shared().historyRetentionDays());
    return std::max(setting, minimumRetentionDays);
}

StorageHistoryRules HistoryStore::rules() const
{
    // The override comes first, then the settings source, then the shared settings.
    if (m_thresholds)
        return StorageHistoryRules::from(*m_thresholds);
    return StorageHistoryRules::from(m_settings.thresholds ? m_settings.thresholds()
                                                           : AppSettings::shared().thresholds());
}

SignedByteText HistoryStore::byteText() const
{
    return m_settings.signedBytes ? m_settings.signedBytes : SignedByteText(&ChartFormat::signedBytes);
}

// ---- Files ----

std::optional<QList<StorageDay>> HistoryStore::decodeRows(const QByteArray& data)
{
    return decodeArray<StorageDay>(data, nullptr);
}

// Zero can also mean that the data could not be read as a list at all; decodeRows() tells the two
// apart.
int HistoryStore::droppedRowCount(const QByteArray& data)
{
    int dropped = 0;
    if (!decodeArray<StorageDay>(data, &dropped))
        return 0;
    return dropped;
}

std::optional<QList<BulkEvent>> HistoryStore::decodeEvents(const QByteArray& data)
{
    return decodeArray<BulkEvent>(data, nullptr);
}

QList<BulkEvent> HistoryStore::unique(const QList<BulkEvent>& events)
{
    QList<BulkEvent> result;
    QHash<QString, qsizetype> position;
    // The last event with an id wins but takes the place of the first: A1, B1, A2 becomes A2, B1.
    for (const BulkEvent& event : events) {
        const auto at = position.constFind(event.id);
        if (at != position.cend()) {
            result[*at] = event;
        } else {
            position.insert(event.id, result.size());
            result.append(event);
        }
    }
    return result;
}

QString HistoryStore::quarantine(const QString& path)
{
    const QString target = sibling(path, QStringLiteral("unreadable.plist"));
    // exists() follows links and is false for a broken one, so the link test is needed to see that
    // the name is taken.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        if (QFile::rename(path, target))
            return target;
    }
    // An earlier set-aside copy stays: this one takes a dated name beside it.
    return FileSetAside::setAside(path);
}

QByteArray HistoryStore::encodeRows(const QList<StorageDay>& rows)
{
    PropertyListWriter writer;
    writer.beginArray();
    for (const StorageDay& row : rows)
        row.write(writer);
    writer.end();
    return writer.finish();
}

QByteArray HistoryStore::encodeEvents(const QList<BulkEvent>& events)
{
    PropertyListWriter writer;
    writer.beginArray();
    for (const BulkEvent& event : events)
        event.write(writer);
    writer.end();
    return writer.finish();
}

// Replaces what is in memory and marks nothing dirty, so the files are not written again until
// something is recorded. The two files are handled apart: a bad one does not stop the other from
// loading.
void HistoryStore::load()
{
    if (!m_files)
        return;
    if (const auto data = readStored(m_files->history, quarantine)) {
        int dropped = 0;
        if (auto rows = decodeArray<StorageDay>(*data, &dropped)) {
            // The next save writes only the rows that decoded, so the full bytes are copied beside
            // the file first.
            if (dropped > 0) {
                // The first damaged file is kept as it was read; a later one never replaces it.
                OwnFileWriter::writeFile(sibling(m_files->history, QStringLiteral("partial.plist")), *data, nullptr,
                                         OwnFileWriter::Replace::Never);
                qCWarning(lcHistory, "Left out %d unreadable readings of %s", dropped,
                          qUtf8Printable(m_files->history));
            }
            std::stable_sort(rows->begin(), rows->end(), storageDayLess);
            setDays(std::move(*rows));
            m_curves.clear();
            ++m_revision;
            Q_EMIT revisionChanged();
        } else {
            const QString aside = quarantine(m_files->history);
            qCWarning(lcHistory, "Set aside an unreadable history file as %s", qUtf8Printable(aside));
        }
    }
    if (const auto data = readStored(m_files->bulk, quarantine)) {
        if (auto events = decodeEvents(*data)) {
            QList<BulkEvent> kept = unique(*events);
            std::stable_sort(kept.begin(), kept.end(), sortByStart);
            if (kept != m_bulkEvents) {
                m_bulkEvents = std::move(kept);
                Q_EMIT bulkEventsChanged();
            }
        } else {
            const QString aside = quarantine(m_files->bulk);
            qCWarning(lcHistory, "Set aside an unreadable bulk-events file as %s", qUtf8Printable(aside));
        }
    }
}

void HistoryStore::setDays(QList<StorageDay> days)
{
    if (days == m_days)
        return;
    m_days = std::move(days);
    // Rebuilt before the signal, so that a listener finds rows() in step with days().
    m_byVolume.clear();
    for (const StorageDay& row : m_days)
        m_byVolume[row.volume].append(row);
    Q_EMIT daysChanged();
}

// ---- Recording ----

qint64 HistoryStore::trimmedCutoff(const QList<StorageDay>& rows, qint64 today, qint64 retention)
{
    // The anchor is the newest recorded day other than today. Days are pooled over the volumes, so
    // the result is one cutoff for all of them.
    std::optional<qint64> anchor;
    std::set<qint64> distinct;
    for (const StorageDay& row : rows) {
        distinct.insert(row.dayIndex);
        if (row.dayIndex != today)
            anchor = anchor ? std::max(*anchor, row.dayIndex) : row.dayIndex;
    }
    // The anchor holds the cutoff back when the clock leaps ahead. With rows of days 70 to 100, a
    // first reading on day 1000 and a retention of 30, it is min(101, 1000) - 30 = 71 and not 970.
    const qint64 cutoff = std::min(anchor.value_or(today) + 1, today) - retention;
    if (!anchor)
        return cutoff;

    // A jump of the clock looks like a long gap in the history. Rows before the stretch of days that
    // holds the anchor (days at most `jumpTrimDaysPerDay` apart) are those a jump would condemn: they
    // go only as far as the history before the jump allows, and beyond that a few days per local
    // day, so that one wrong date cannot wipe real history.
    auto it = distinct.find(*anchor);
    // Steps back from the anchor over gaps of up to seven days. If that reaches the oldest day
    // there was no jump, and the plain cutoff stands.
    while (it != distinct.begin()) {
        auto previous = std::prev(it);
        if (*it - *previous > jumpTrimDaysPerDay)
            break;
        it = previous;
    }
    if (it == distinct.begin())
        return cutoff;
    // To go on with the example, on day 1001 the anchor is 1000 and the plain cutoff 971. The last
    // day before the gap is 100, so the free cutoff is min(101, 1001) - 30 = 71.
    const qint64 beforeJump = *std::prev(it);
    const qint64 freeCutoff = std::min(beforeJump + 1, today) - retention;
    if (freeCutoff >= cutoff)
        return cutoff;

    // The count is kept between calls, so several readings on one local day share one budget.
    if (m_jumpTrimDay != today) {
        m_jumpTrimDay = today;
        m_jumpTrimmed = 0;
    }
    qint64 allowed = cutoff;
    qint64 budget = jumpTrimDaysPerDay - m_jumpTrimmed;
    // Counts distinct days, not rows. In the example days 71 to 77 use up the budget of seven and
    // the cutoff stops at 78; a second reading that day has no budget left and stops at 78 again.
    for (auto day = distinct.lower_bound(freeCutoff); day != distinct.end() && *day < cutoff; ++day) {
        if (budget <= 0) {
            allowed = *day;
            break;
        }
        --budget;
        ++m_jumpTrimmed;
    }
    return allowed;
}

void HistoryStore::record(const Reading& reading, qint64 today, Instant now)
{
    if (!m_recording)
        return;
    StorageDay row;
    row.dayIndex = today;
    row.recordedAt = now;
    row.volumeUsed = reading.volumeUsed;
    row.volumeFree = reading.volumeFree;
    row.indexedBytes = reading.indexedBytes;
    row.indexedFiles = reading.indexedFiles;
    row.byKind = reading.byKind;
    row.kindCounts = reading.kindCounts;
    row.volume = reading.volume;
    row.indexVersion = reading.indexVersion;
    row.reading = reading.reading;

    QList<StorageDay> rows = m_days;
    const auto existing = std::find_if(rows.begin(), rows.end(), [&](const StorageDay& r) {
        return r.volume == row.volume && r.dayIndex == today;
    });
    if (existing != rows.end()) {
        // Once a day is marked as a reindex, a later reading of that day cannot take the mark
        // away.
        if (existing->reading == ReadingKind::reindex)
            row.reading = ReadingKind::reindex;
        // The time of recording is evened out before the comparison, so a reading with the same
        // figures causes no signal, no new revision and no save.
        StorageDay same = *existing;
        same.recordedAt = row.recordedAt;
        if (same == row)
            return;
        *existing = row;
    } else {
        rows.append(row);
        std::stable_sort(rows.begin(), rows.end(), storageDayLess);
    }

    const qint64 cutoff = trimmedCutoff(rows, today, retentionDays());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const StorageDay& r) { return r.dayIndex < cutoff; }),
               rows.end());

    setDays(std::move(rows));
    // Curves of the old rows go, and the new revision makes a prewarm() still under way discard
    // its results.
    m_curves.clear();
    ++m_revision;
    Q_EMIT revisionChanged();
    // Set before scheduleSave(), which may call flush() at once; flush() writes nothing while the
    // flag is unset.
    m_dirty = true;
    scheduleSave(now);
}

void HistoryStore::recordBulk(const QList<BulkEvent>& events, Instant now)
{
    if (!m_recording)
        return;
    // Keyed by id, so a new event replaces the stored one with the same id. The map orders by id,
    // which is why the list is sorted by start again below.
    std::map<QString, BulkEvent> byId;
    for (const BulkEvent& event : m_bulkEvents)
        byId[event.id] = event;
    for (const BulkEvent& event : events)
        byId[event.id] = event;
    QList<BulkEvent> kept;
    for (auto& [id, event] : byId) {
        // Applies to stored and new events alike: one that started more than 365 days before `now`
        // is dropped.
        if (event.startedAt >= now - bulkRetentionSeconds)
            kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), sortByStart);
    if (kept == m_bulkEvents)
        return;
    m_bulkEvents = std::move(kept);
    Q_EMIT bulkEventsChanged();
    m_bulkDirty = true;
    scheduleSave(now);
}

QList<BulkEvent> HistoryStore::bulkEvents(const QString& volume) const
{
    QList<BulkEvent> result;
    for (const BulkEvent& event : m_bulkEvents) {
        if (event.volume == volume)
            result.append(event);
    }
    return result;
}

// ---- Saving ----

void HistoryStore::scheduleSave(Instant now)
{
    if (!m_files)
        return;
    m_saveTimer.stop();
    // Later changes do not move this time, so a steady stream of them cannot put off the save
    // without end.
    if (!m_unsavedSince)
        m_unsavedSince = now;
    // Waits 20 s, capped at 120 s after the first unsaved change. With changes at 0 s and 110 s
    // the timer gets 10 s; one at 125 s is written within this call.
    const double delay = std::max(0.0, std::min(maximumUnsavedSeconds - (now - *m_unsavedSince), saveDelaySeconds));
    if (delay <= 0) {
        flush();
        return;
    }
    m_saveTimer.start(int(std::ceil(delay * 1000)));
}

std::optional<double> HistoryStore::pendingSaveDelay() const
{
    if (!m_saveTimer.isActive())
        return std::nullopt;
    // This is the delay the timer was last started with, not the time that is left.
    return m_saveTimer.interval() / 1000.0;
}

void HistoryStore::flush()
{
    if (!m_files || (!m_dirty && !m_bulkDirty)) {
        m_unsavedSince.reset();
        return;
    }
    m_saveTimer.stop();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        // Empty output counts as a failed write, so it never replaces the file on disk.
        if (bytes.isEmpty())
            return false;
        QString error;
        if (!OwnFileWriter::writeFile(path, bytes, &error)) {
            qCWarning(lcHistory, "Could not write %s: %s", qUtf8Printable(path), qUtf8Printable(error));
            return false;
        }
        return true;
    };
    const qint64 sizeBefore = storeSizeOnDisk();
    // Each half is written only if it changed, and its flag falls only after its own write
    // succeeded. One file can fail while the other is saved.
    if (m_dirty && write(m_files->history, encodeRows(m_days)))
        m_dirty = false;
    if (m_bulkDirty && write(m_files->bulk, encodeEvents(m_bulkEvents)))
        m_bulkDirty = false;
    // A failed write leaves the flags and the first unsaved time, so the next change writes at once.
    if (!m_dirty && !m_bulkDirty)
        m_unsavedSince.reset();
    if (storeSizeOnDisk() != sizeBefore)
        Q_EMIT storeSizeChanged();
}

void HistoryStore::clear()
{
    setDays({});
    m_curves.clear();
    if (!m_bulkEvents.isEmpty()) {
        m_bulkEvents.clear();
        Q_EMIT bulkEventsChanged();
    }
    ++m_revision;
    ++m_clearCount;
    // With the flags down and the timer stopped, no pending save can bring the deleted files back.
    m_dirty = false;
    m_bulkDirty = false;
    m_unsavedSince.reset();
    m_saveTimer.stop();
    if (m_files) {
        const qint64 sizeBefore = storeSizeOnDisk();
        QFile::remove(m_files->history);
        QFile::remove(m_files->bulk);
        if (sizeBefore != 0)
            Q_EMIT storeSizeChanged();
    }
    Q_EMIT revisionChanged();
}

qint64 HistoryStore::storeSizeOnDisk() const
{
    if (!m_files)
        return 0;
    // Measures the readings file only; the bulk-events file is not part of the figure or of the
    // signal that follows it.
    const QFileInfo info(m_files->history);
    return info.exists() ? info.size() : 0;
}

// ---- Curves ----

void HistoryStore::keepCurve(const StorageCurve& curve, const CurveKey& key)
{
    m_curves.insert(key, curve);
    for (const StorageDay& row : curve.excluded) {
        // Volume, day and bytes used identify a reading, so the same outlier is logged once
        // although it turns up in several windows and in rebuilt curves.
        const QString text = key.volume + QLatin1Char('|') + QString::number(row.dayIndex) + QLatin1Char('|')
                           + QString::number(row.volumeUsed);
        if (m_loggedOutliers.contains(text))
            continue;
        m_loggedOutliers.insert(text);
        qCInfo(lcHistory, "Left out an outlier reading: disk %s day %lld used %lld", qUtf8Printable(key.volume),
               static_cast<long long>(row.dayIndex), static_cast<long long>(row.volumeUsed));
    }
}

StorageCurve HistoryStore::curve(qint64 window, const QString& volume, qint64 today)
{
    const QList<StorageDay> days = rows(volume);
    // `today` is part of the key, so a curve built yesterday is not served after midnight.
    const CurveKey key{volume, window, today};
    const auto cached = m_curves.constFind(key);
    if (cached != m_curves.cend())
        return *cached;
    StorageCurve built = StorageCurveBuilder::build(days, window, today, volume, rules(), byteText());
    // Counts the volume's stored rows, not just those in the window: 200 rows give 200 for a
    // 30-day curve too.
    built.recordedDays = days.size();
    keepCurve(built, key);
    return built;
}

void HistoryStore::prewarm(const QString& volume, qint64 today, std::function<void()> done)
{
    QList<qint64> missing;
    for (qint64 window : {7, 30, 90, 365}) {
        if (!m_curves.contains(CurveKey{volume, window, today}))
            missing.append(window);
    }
    // With nothing to build, `done` runs before this call returns, so callers must not count on it
    // coming later.
    if (missing.isEmpty()) {
        if (done)
            done();
        return;
    }
    // The worker gets copies of the rows, the rules and the text function, because the store
    // itself belongs to the main thread.
    const QList<StorageDay> days = rows(volume);
    const StorageHistoryRules curveRules = rules();
    const SignedByteText format = byteText();
    const qint64 revision = m_revision;
    QPointer<HistoryStore> self(this);
    // Delivered on the application's thread even when the store has gone meanwhile: `done` still runs.
    auto mailbox = std::make_shared<Mailbox>(QCoreApplication::instance());
    Mailbox::runThenPost<QList<StorageCurve>>(
        workPool(), mailbox,
        [=] {
            QList<StorageCurve> curves;
            for (qint64 window : missing) {
                StorageCurve built = StorageCurveBuilder::build(days, window, today, volume, curveRules, format);
                built.recordedDays = days.size();
                curves.append(std::move(built));
            }
            return curves;
        },
        [self, revision, done, mailbox](QList<StorageCurve> curves) {
            // Results are discarded if the store is gone or its readings changed while the worker
            // ran. A curve that curve() cached in the meantime is kept.
            if (self && self->m_revision == revision) {
                for (const StorageCurve& c : curves) {
                    const CurveKey key{c.volume, c.window, c.today};
                    if (!self->m_curves.contains(key))
                        self->keepCurve(c, key);
                }
            }
            if (done)
                done();
        });
}

// ---- Comparison ----

QList<StorageDay> HistoryStore::comparableRows(const QList<StorageDay>& rows)
{
    QList<StorageDay> withKinds;
    for (const StorageDay& row : rows) {
        if (!row.byKind.isEmpty())
            withKinds.append(row);
    }
    if (withKinds.isEmpty())
        return {};
    // The last row decides, so the rows must come oldest first. With index versions 7, 7, 8, 8
    // only the last two rows remain, and right after a version change the result may be a single
    // row.
    const qint64 version = withKinds.last().indexVersion;
    QList<StorageDay> result;
    for (const StorageDay& row : withKinds) {
        if (row.indexVersion == version)
            result.append(row);
    }
    return result;
}

} // namespace qm

#include "moc_HistoryStore.cpp"
