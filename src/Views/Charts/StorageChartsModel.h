#pragma once

// The figures the storage screen draws with the chart kit, read from the storage index and the
// storage history: the startup disk's meter (used share, segments per kind of file, capacity), the
// same kinds as donut slices, the disk's used space per recorded day as line points (broken where
// recording paused for more than three days) with the chosen range as the x window, and the last
// 26 weeks of file activity for the heat map and the last 14 days as columns. When the readings
// change, the chart layouts of every range are warmed on the thread pool, so switching ranges finds
// them ready. Main thread; missing readings give empty figures, never false zeros.

#include "Core/Charts/LineLayout.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qm {

class HistoryStore;
class Mailbox;
class StorageIndex;

class StorageChartsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY diskChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY diskChanged)
    Q_PROPERTY(double total READ totalBytes NOTIFY diskChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY diskChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY diskChanged)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY diskChanged)
    Q_PROPERTY(QVariantList slices READ slices NOTIFY diskChanged)
    Q_PROPERTY(QString sliceSummary READ usedText NOTIFY diskChanged)
    Q_PROPERTY(QVariantList points READ points NOTIFY historyChanged)
    // The used space of the latest reading in bytes text; empty without readings.
    Q_PROPERTY(QString latestUsedText READ latestUsedText NOTIFY historyChanged)
    // Days shown: 30 or 365.
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeChanged)
    Q_PROPERTY(QVariant xWindow READ xWindow NOTIFY rangeChanged)
    Q_PROPERTY(QVariantList heat READ heat NOTIFY activityChanged)
    Q_PROPERTY(int heatLeading READ heatLeading NOTIFY activityChanged)
    Q_PROPERTY(int heatPeak READ heatPeak NOTIFY activityChanged)
    Q_PROPERTY(QVariantList recentColumns READ recentColumns NOTIFY activityChanged)

public:
    explicit StorageChartsModel(QObject* parent = nullptr);
    StorageChartsModel(StorageIndex* index, HistoryStore* history, QObject* parent = nullptr);
    ~StorageChartsModel() override;

    QString volumeName() const { return m_volumeName; }
    double fraction() const { return m_fraction; }
    qint64 total() const { return m_total; }
    double totalBytes() const { return double(m_total); }
    QString usedText() const { return m_usedText; }
    QString freeText() const { return m_freeText; }
    QVariantList segments() const { return m_segments; }
    QVariantList slices() const { return m_slices; }
    QVariantList points() const;
    int rangeDays() const { return m_rangeDays; }
    void setRangeDays(int days);
    QVariant xWindow() const;
    QVariantList heat() const { return m_heat; }
    int heatLeading() const { return m_heatLeading; }
    int heatPeak() const { return m_heatPeak; }
    QVariantList recentColumns() const { return m_columns; }

    const QList<LineChartPoint>& linePoints() const { return m_points; }
    QString latestUsedText() const;
    // The points of a volume's readings: one per day, broken after more than three days unrecorded.
    static QList<LineChartPoint> pointsOf(const QList<struct StorageDay>& rows);

Q_SIGNALS:
    void diskChanged();
    void historyChanged();
    void rangeChanged();
    void activityChanged();
    // The layouts of every range are in the cache (tests wait for it).
    void prewarmed();

private:
    QPointer<StorageIndex> m_index;
    QPointer<HistoryStore> m_history;
    std::shared_ptr<Mailbox> m_mailbox;
    QString m_volumeName, m_usedText, m_freeText;
    double m_fraction = 0;
    qint64 m_total = 0;
    QVariantList m_segments, m_slices, m_heat, m_columns;
    int m_heatLeading = 0, m_heatPeak = 1;
    QList<LineChartPoint> m_points;
    qint64 m_today = 0;
    int m_rangeDays = 30;

    void refreshDisk();
    void refreshHistory();
    void refreshActivity();
    QList<std::optional<XWindow>> windows() const;
};

} // namespace qm
