#pragma once

// The storage-over-time card's model: asks the history for the selected volume's curve over the
// dashboard's range (the startup volume under the empty key, any other under its id) and turns it,
// through GrowthCardText, into what the card's QML shows: phase, texts, chart points and window,
// headline (following the scrubbed day), footer rows, sparkline and day-axis ticks. It also writes
// the chart's tooltips and gap labels. When the volume or the readings change it warms the history's
// curves and the chart's layouts for all four ranges off the main thread; each warm-up carries a
// generation and a cancel flag, and a stale one is dropped. Main thread; no failure path: missing
// readings are a phase with its text.

#include "Core/Growth/GrowthCard.h"
#include "Views/Charts/LineChartTexts.h"

#include <QPointer>
#include <QVariantList>

#include <atomic>
#include <memory>

namespace qm {

class HistoryStore;
class Mailbox;
class StorageIndex;

class GrowthCardModel : public LineChartTexts {
    Q_OBJECT
    QML_ELEMENT
    // Days of the range: 7, 30, 90 or 365 (others read as 30).
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
    // The day under the pointer (from the chart's active point), or undefined.
    Q_PROPERTY(QVariant scrubDay READ scrubDay WRITE setScrubDay NOTIFY scrubChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY curveChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY curveChanged)
    Q_PROPERTY(QString smallLine READ smallLine NOTIFY curveChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY curveChanged)
    Q_PROPERTY(QString figureValue READ figureValue NOTIFY curveChanged)
    Q_PROPERTY(QString figureCaption READ figureCaption NOTIFY curveChanged)
    Q_PROPERTY(QVariantList points READ points NOTIFY curveChanged)
    Q_PROPERTY(QVariant window READ window NOTIFY curveChanged)
    Q_PROPERTY(QVariant reference READ reference NOTIFY curveChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY curveChanged)
    Q_PROPERTY(QVariantList sparkValues READ sparkValues NOTIFY curveChanged)
    Q_PROPERTY(double rimStrength READ rimStrength NOTIFY curveChanged)
    Q_PROPERTY(QVariantMap footer READ footer NOTIFY curveChanged)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY headlineChanged)

public:
    explicit GrowthCardModel(QObject* parent = nullptr);
    GrowthCardModel(StorageIndex* index, HistoryStore* history, QObject* parent = nullptr);
    ~GrowthCardModel() override;

    int range() const { return int(m_range); }
    void setRange(int days);
    QVariant scrubDay() const;
    void setScrubDay(const QVariant& day);
    QString phase() const;
    QString subtitle() const;
    QString smallLine() const;
    QString emptyLine() const { return GrowthCardText::emptyLine(); }
    QString message() const;
    QString figureValue() const;
    QString figureCaption() const;
    QVariantList points() const;
    QVariant window() const;
    QVariant reference() const;
    QString summary() const { return GrowthCardText::summary(m_curve); }
    QVariantList sparkValues() const;
    double rimStrength() const { return GrowthCardText::rimStrength(m_curve); }
    QVariantMap footer() const;
    QVariantMap headline() const;

    // The labels of the day axis for a window of day numbers at a width: [{x, text, opacity}].
    Q_INVOKABLE QVariantList axisTicks(double width, double low, double high) const;
    // The month strip: [{x, width, last}].
    Q_INVOKABLE QVariantList axisStrip(double width, double low, double high) const;
    // Whether moving the axis to a new window fades it (a zoom) or replaces it at once (a pan).
    Q_INVOKABLE bool axisFades(double shownLow, double shownHigh, double newLow, double newHigh) const;

    const StorageCurve& curve() const { return m_curve; }
    QString volumeKey() const { return m_volumeKey; }
    int warmUps() const { return m_warmUps; }

    ChartTooltipContent tooltip(const LineChartPoint& point, const std::optional<LineChartPoint>& previous) const override;
    std::optional<QString> gapDetail(const LineChartPoint& earlier, const LineChartPoint& later) const override;

Q_SIGNALS:
    void rangeChanged();
    void scrubChanged();
    void curveChanged();
    void headlineChanged();
    // A warm-up finished for the current volume and readings (tests wait for it).
    void prewarmed();

private:
    QPointer<StorageIndex> m_index;
    QPointer<HistoryStore> m_history;
    std::shared_ptr<Mailbox> m_mailbox;
    DashRange m_range = DashRange::month;
    std::optional<qint64> m_scrub;
    StorageCurve m_curve;
    GrowthPhase m_phase = GrowthPhase::insufficient;
    std::optional<VolumeIdentity> m_volume;
    std::optional<IndexReadiness::Unsettled> m_unsettled;
    QString m_volumeKey;
    // The warm-up asked last: volume key and the history's revision; a newer one cancels it.
    QString m_warmVolume;
    qint64 m_warmRevision = -1;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_warmUps = 0;

    void refresh();
    void warm();
};

} // namespace qm
