#pragma once

// The bytes the duplicates review freed per local day, kept for 400 days before the latest recording
// in "duplicate-freed.plist", for the dashboard's freed-space line. Main thread; writes go to the
// store's own SerialWriter (drained at quit). A file that cannot be decoded, or anything but a regular
// file in its place, is set aside once and never overwritten; the store then starts empty.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qm {

class SerialWriter;

class DuplicateFreedStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char* fileName = "duplicate-freed.plist";
    static constexpr qint64 keptDays = 400;

    explicit DuplicateFreedStore(const QString& path = QString(), QObject* parent = nullptr);
    ~DuplicateFreedStore() override;

    static DuplicateFreedStore& shared();
    static DuplicateFreedStore* existing();
    static void resetShared();

    const QMap<qint64, qint64>& byDay() const { return m_byDay; }
    void record(qint64 bytes, const QDateTime& on);
    // Bytes recorded as freed `on` are in use again (the move was undone): that day's figure drops,
    // never below nothing.
    void giveBack(qint64 bytes, const QDateTime& on);
    bool hasFreed(int days, const QDateTime& endingOn) const;
    static QList<double> cumulative(const QMap<qint64, qint64>& byDay, int days, qint64 finalDay);
    void flush();

    static std::optional<QMap<qint64, qint64>> decode(const QByteArray& bytes);
    static QByteArray encode(const QMap<qint64, qint64>& byDay);

Q_SIGNALS:
    void byDayChanged();

private:
    void store(QMap<qint64, qint64> next);

    QString m_path;
    QMap<qint64, qint64> m_byDay;
    std::unique_ptr<SerialWriter> m_writer;
};

} // namespace qm
