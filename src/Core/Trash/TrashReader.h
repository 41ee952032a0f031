#pragma once

#include "Core/Index/IndexRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace qm {

// One measured state of one volume's Trash.
struct TrashReading {
    enum class State { measured, partial, denied, unavailable };

    QString volume;                      // the volume identifier
    QString path;                        // the Trash folder that was measured
    State state = State::unavailable;
    std::optional<CategoryStat> stat;    // present exactly for measured and partial
    QDateTime readAt;

    // One line for the settings pane; `format` turns a byte count into text.
    QString summary(const std::function<QString(qint64)>& format) const;

    bool operator==(const TrashReading&) const = default;
};

struct TrashMeasurement {
    CategoryStat stat;   // count = top-level items, bytes = regular files beneath
    bool partial = false;
    bool operator==(const TrashMeasurement&) const = default;
};

struct TrashReadError {
    enum class Kind { other, denied, missingVolume };
    Kind kind = Kind::other;
    QString text;        // for `other`: the system's description
    bool operator==(const TrashReadError&) const = default;
};

using TrashMeasureResult = std::variant<TrashMeasurement, TrashReadError>;

struct TrashLimits {
    double maxSeconds = 20.0;
    qint64 maxEntries = 200000;
};

// Measures the Trash of each mounted volume: one walk per folder at a time, readings reused for
// ten minutes unless invalidated, forgotten volumes never brought back by a late walk. Lives on the
// main thread; the walks run on the thread pool.
class TrashReader : public QObject {
    Q_OBJECT
public:
    using Measurer = std::function<TrashMeasureResult(const QString& trashPath)>;   // any thread
    using Clock = std::function<QDateTime()>;

    static constexpr double reuseSeconds = 600.0;

    static TrashReader& shared();
    static void resetShared();   // tests

    explicit TrashReader(Measurer measure = {}, Clock now = {}, uint uid = defaultUid(), QObject* parent = nullptr);
    ~TrashReader() override;

    static uint defaultUid();

    // The Trash folder of a volume: the home Trash under `dataHome` for the boot volume, else the
    // volume's top-folder Trash for the user `uid`.
    static QString trashPath(const VolumeIdentity& volume, const QString& dataHome, uint uid);
    // Every Trash folder of a volume, the one trashPath() names first: a volume may hold both
    // "<top>/.Trash/<uid>" and "<top>/.Trash-<uid>".
    static QStringList trashPaths(const VolumeIdentity& volume, const QString& dataHome, uint uid);
    // Measures each folder and adds them up; a folder that fails makes the sum partial, all failing
    // gives the first failure.
    static TrashMeasureResult measureAll(const QStringList& trashes, const Measurer& measure);

    // Walks the items of one Trash folder (its "files/"), never following links. Blocking.
    static TrashMeasureResult measure(const QString& trashAt, const TrashLimits& limits, const Clock& now);

    // Brings the readings of `volumes` up to date, one volume after another; `done` gets whether any
    // reading changed (on this object's thread).
    void refreshIfStale(const QList<VolumeIdentity>& volumes, const QString& dataHome, std::function<void(bool)> done);

    QHash<QString, TrashReading> cached() const;
    void invalidateAll();
    void invalidate(const QString& volume);
    void forget(const QString& volume);

    uint uid() const { return m_uid; }

private:
    struct Entry {
        TrashReading reading;
        qint64 epoch = 0;
    };
    struct Pass;
    void step(const std::shared_ptr<Pass>& pass);
    void finishWalk(const std::shared_ptr<Pass>& pass, const QString& key, const QString& path, qint64 startEpoch,
                    const TrashMeasureResult& result);

    Measurer m_measure;
    Clock m_now;
    uint m_uid;
    QHash<QString, Entry> m_entries;
    QHash<QString, qint64> m_epochs;
    QSet<QString> m_inFlight;
    QSet<QString> m_gone;
    std::shared_ptr<class Mailbox> m_mailbox;   // the walks' results
};

} // namespace qm
