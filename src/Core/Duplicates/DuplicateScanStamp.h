#pragma once

// The summary of the last finished duplicate scan, remembered across launches in
// "duplicate-scan.plist" so that the dashboard has figures before the user scans again.
//
// LiveDuplicateScan: the figures of the result the review holds in memory. DuplicateScanStamp: what
// is kept of it (the 20,000 largest extra copies, with a flag when the list was cut).
// DuplicateScanStampStore: the one store; main thread, writes on its own SerialWriter (drained at
// quit). A file that cannot be decoded, or a link, FIFO or folder in its place, is set aside once and
// never overwritten; the store then starts without a stamp.

#include "Core/Index/FileList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qm {

class SerialWriter;

struct LiveDuplicateScan {
    Instant finishedAt = 0;
    double duration = 0;
    qint64 reclaimable = 0;
    qint64 groupCount = 0;
    qint64 extraFiles = 0;
    qint64 filesAtScan = 0;
    qint64 candidates = 0;
    qint64 floor = 0;
    QHash<QString, qint64> extraCopies;
    bool operator==(const LiveDuplicateScan&) const = default;
};

struct ExtraCopy {
    QString path;
    qint64 bytes = 0;
    bool operator==(const ExtraCopy&) const = default;
};

struct DuplicateScanStamp {
    static constexpr qsizetype maxExtraCopies = 20000;

    Instant finishedAt = 0;
    double duration = 0;
    qint64 reclaimable = 0;
    qint64 groupCount = 0;
    qint64 extraFiles = 0;
    qint64 candidates = 0;
    qint64 floor = 0;
    qint64 filesAtScan = 0;
    QList<ExtraCopy> extraCopies;
    bool extraCopiesTruncated = false;

    static DuplicateScanStamp make(const LiveDuplicateScan& live);
    QByteArray encode() const;
    static std::optional<DuplicateScanStamp> decode(const QByteArray& bytes);
    bool operator==(const DuplicateScanStamp&) const = default;
};

class DuplicateScanStampStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasStamp READ hasStamp NOTIFY stampChanged)

public:
    static constexpr const char* fileName = "duplicate-scan.plist";

    // No path: the stamp lives in memory only.
    explicit DuplicateScanStampStore(const QString& path = QString(), QObject* parent = nullptr);
    ~DuplicateScanStampStore() override;

    static DuplicateScanStampStore& shared();
    static DuplicateScanStampStore* existing();
    static void resetShared();

    const std::optional<DuplicateScanStamp>& stamp() const { return m_stamp; }
    bool hasStamp() const { return m_stamp.has_value(); }
    void record(const DuplicateScanStamp& stamp);
    void clear();
    qint64 sizeOnDisk() const;
    // Waits for the writes queued so far.
    void flush();

Q_SIGNALS:
    void stampChanged();

private:
    void write(std::optional<DuplicateScanStamp> stamp);

    QString m_path;
    std::optional<DuplicateScanStamp> m_stamp;
    std::optional<DuplicateScanStamp> m_lastWritten;
    std::unique_ptr<SerialWriter> m_writer;
};

} // namespace qm
