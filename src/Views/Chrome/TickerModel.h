#pragma once

#include "TickerQuote.h"
#include "TickerSettle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StorageIndex;

// The top bar's fact ticker: the facts of the index's latest dashboard snapshot (TickerQuote), laid
// out as styled runs (label, figure, arrow and change, period, gap) that the strip draws once and
// repeats, the strip's opacity from the two top-bar settings, and when a new list may show: at most
// once a minute (TickerSettle, its one-shot timer here), and at once when the dashboard shows
// again. The view drifts the runs and fades the
// ends. Reads the index it was made with (ChromeSources); the clock is injected. Main thread only;
// an unbuilt or empty snapshot gives no runs and the strip shows nothing.
class TickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each run: {text, font: "symbol" | "figure" | "period", kern (px), colour: "second" |
    // "primary" | "good" | "bad" | "quiet" | "" (takes room, not drawn)}.
    Q_PROPERTY(QVariantList runs READ runs NOTIFY runsChanged)
    Q_PROPERTY(bool hasFacts READ hasFacts NOTIFY runsChanged)
    Q_PROPERTY(double stripOpacity READ stripOpacity NOTIFY stripOpacityChanged)

public:
    struct Run {
        QString text;
        QString font;
        double kern = 0;
        QString colour;
        bool operator==(const Run&) const = default;
    };

    explicit TickerModel(QObject* parent = nullptr);
    TickerModel(StorageIndex* index, TickerSettle::Clock clock, QObject* parent = nullptr);

    QVariantList runs() const;
    bool hasFacts() const { return !m_settle.shown().isEmpty(); }
    double stripOpacity() const { return m_opacity; }
    const TickerSettle& settle() const { return m_settle; }

    // A list of facts from outside the index (the index's own come through derivedChanged).
    void offer(const QList<TickerQuote>& quotes);
    // The settle timer ended (tests call it instead of waiting a minute).
    void settleTimerFired();
    // The strip comes back into view (the dashboard shows again): the newest facts show at once.
    void refreshNow();

    // The runs of a list of facts, in drawing order.
    static QList<Run> runsFor(const QList<TickerQuote>& quotes);
    // The strip's opacity: brightness clamped to 20...100, over 100, times 0.8; 0 with the wash off.
    static double opacityFor(bool washEnabled, int brightness);
    // Copies of the segment a strip `width` wide shows: ceil(width / segment) + 2; none for no width.
    Q_INVOKABLE static int copies(double width, double segment);
    // The edge fade's stops across a strip `width` wide: in over 76 px, out over the last tenth.
    Q_INVOKABLE static QVariantList fadeStops(double width);

Q_SIGNALS:
    void runsChanged();
    void stripOpacityChanged();

private:
    QPointer<StorageIndex> m_index;
    TickerSettle m_settle;
    QTimer m_timer;
    double m_opacity = 0;

    void readIndex();
    void readSettings();
};

} // namespace qm
