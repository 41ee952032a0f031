#pragma once

// The one owner of the storage history: a reading per volume and local day, and the kept bursts of
// file arrivals. Main thread only. Saves its two files itself, atomically, 20 s after the last change
// and at most 120 s after the first unsaved one; serves storage curves from a cache.

#include "Core/History/BulkEvent.h"
#include "Core/History/StorageCurve.h"
#include "Core/History/StorageDay.h"
#include "Core/Settings/IntelligenceThresholds.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace qm {

class HistoryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(qint64 storeSizeOnDisk READ storeSizeOnDisk NOTIFY storeSizeChanged)

public:
    struct Files {
        QString history;   // readings
        QString bulk;      // bulk events
        // "storage-history.plist" and "bulk-events.plist" in the support folder.
        static Files standard();
        bool operator==(const Files&) const = default;
    };

    // The figures of one reading, as the storage index hands them over.
    struct Reading {
        QString volume;   // volume key: empty for the startup volume
        qint64 volumeUsed = 0;
        qint64 volumeFree = 0;
        qint64 indexedBytes = 0;
        qint64 indexedFiles = 0;
        QMap<QString, qint64> byKind;
        QMap<QString, qint64> kindCounts;
        ReadingKind reading = ReadingKind::daily;
        qint64 indexVersion = 8;
    };

    struct CurveKey {
        QString volume;
        qint64 window = 0;
        qint64 today = 0;
        bool operator==(const CurveKey&) const = default;
    };

    // What the store reads from the settings; an empty slot reads the shared settings object.
    struct SettingsSource {
        std::function<qint64()> retentionDays;                 // the history retention setting
        std::function<IntelligenceThresholds()> thresholds;    // the current analysis thresholds
        SignedByteText signedBytes;                            // the user's size units
        // signedBytes also runs on the curve-warming worker thread, so it must be thread-safe.
    };

    static constexpr int bulkRetentionSeconds = 31'536'000;
    static constexpr double saveDelaySeconds = 20;
    static constexpr double maximumUnsavedSeconds = 120;
    static constexpr qint64 minimumRetentionDays = 7;
    // How many days of older stored history one local day's readings may trim past a jump in the
    // dates (see record()).
    static constexpr qint64 jumpTrimDaysPerDay = 7;

    explicit HistoryStore(QList<StorageDay> days = {}, QList<BulkEvent> bulkEvents = {},
                          std::optional<Files> files = std::nullopt,
                          std::optional<qint64> retention = std::nullopt, QObject* parent = nullptr);
    ~HistoryStore() override;

    // Created on first use with the standard files, and loaded at once.
    static HistoryStore& shared();
    // Tests: flushes and drops the shared instance.
    static void resetShared();

    void setSettingsSource(SettingsSource source);
    void setThresholdsOverride(std::optional<IntelligenceThresholds> thresholds);
    void setRecording(bool recording) { m_recording = recording; }
    bool isRecording() const { return m_recording; }

    void load();

    void record(const Reading& reading, qint64 today, Instant now);
    void recordBulk(const QList<BulkEvent>& events, Instant now);

    const QList<StorageDay>& days() const { return m_days; }
    QList<StorageDay> rows(const QString& volume) const { return m_byVolume.value(volume); }
    const QList<BulkEvent>& bulkEvents() const { return m_bulkEvents; }
    QList<BulkEvent> bulkEvents(const QString& volume) const;
    qint64 revision() const { return m_revision; }
    qint64 clearCount() const { return m_clearCount; }
    const std::optional<Files>& files() const { return m_files; }

    StorageCurve curve(qint64 window, const QString& volume, qint64 today);
    bool hasCachedCurve(const CurveKey& key) const { return m_curves.contains(key); }
    // Builds the 7, 30, 90 and 365-day curves off the main thread; `done` runs on the main thread
    // once they are cached or dropped (dropped when the readings changed meanwhile).
    void prewarm(const QString& volume, qint64 today, std::function<void()> done = {});

    // Writes what changed, now. The shell calls it at quit with the other stores.
    void flush();
    // Forgets everything and deletes both history files.
    void clear();
    qint64 storeSizeOnDisk() const;

    // Seconds until the pending save; nothing when none is pending.
    std::optional<double> pendingSaveDelay() const;
    bool isDirty() const { return m_dirty || m_bulkDirty; }

    // The rows that may be compared kind by kind: with per-kind figures, of the latest such row's
    // index version.
    static QList<StorageDay> comparableRows(const QList<StorageDay>& rows);

    // File helpers.
    static std::optional<QList<StorageDay>> decodeRows(const QByteArray& data);
    static int droppedRowCount(const QByteArray& data);
    static std::optional<QList<BulkEvent>> decodeEvents(const QByteArray& data);
    static QList<BulkEvent> unique(const QList<BulkEvent>& events);
    // Moves an undecodable file aside ("<name>.unreadable.plist", or a dated name when that is
    // taken: an earlier set-aside copy is never replaced). Returns the new path, empty on failure.
    static QString quarantine(const QString& path);
    static QByteArray encodeRows(const QList<StorageDay>& rows);
    static QByteArray encodeEvents(const QList<BulkEvent>& events);

Q_SIGNALS:
    void daysChanged();
    void bulkEventsChanged();
    void revisionChanged();
    void storeSizeChanged();

private:
    void setDays(QList<StorageDay> days);
    void scheduleSave(Instant now);
    qint64 retentionDays() const;
    StorageHistoryRules rules() const;
    SignedByteText byteText() const;
    void keepCurve(const StorageCurve& curve, const CurveKey& key);
    qint64 trimmedCutoff(const QList<StorageDay>& rows, qint64 today, qint64 retention);

    QList<StorageDay> m_days;
    QHash<QString, QList<StorageDay>> m_byVolume;
    qint64 m_clearCount = 0;
    QList<BulkEvent> m_bulkEvents;
    bool m_recording = true;
    std::optional<qint64> m_retention;
    std::optional<Files> m_files;
    bool m_dirty = false;
    bool m_bulkDirty = false;
    QTimer m_saveTimer;
    QHash<CurveKey, StorageCurve> m_curves;
    qint64 m_revision = 0;
    QSet<QString> m_loggedOutliers;
    std::optional<IntelligenceThresholds> m_thresholds;
    std::optional<Instant> m_unsavedSince;
    SettingsSource m_settings;
    qint64 m_jumpTrimDay = 0;
    qint64 m_jumpTrimmed = 0;
};

size_t qHash(const HistoryStore::CurveKey& key, size_t seed = 0);

} // namespace qm
