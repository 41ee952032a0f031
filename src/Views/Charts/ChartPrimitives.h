#pragma once

// The small charts the storage cards put together: a column chart (grid rules with labels, a
// baseline, columns in the normal, quiet or mint look), a share bar with its faint track, and the
// activity heat map (one column of seven squares per week). Columns and bars carry a slow sheen that
// sweeps over them now and then (BarSheens), restarted whenever the dashboard comes on screen and
// still while it is off screen or motion is off. Drawn items; main thread. Values are clamped to
// their ranges; empty input draws the grid or track alone.

#include "Core/Charts/ChartColors.h"

#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QTimer>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The sheens of one drawn item. On the main thread it takes the charts' clock at every frame and
// asks for a repaint only while some sheen crosses its bar (and once more as it leaves); between
// sweeps it lets the clock go and sleeps until the next band is due. paint() draws from that snapshot.
class BarSheens {
public:
    BarSheens() = default;
    BarSheens(const BarSheens&) = delete;
    BarSheens& operator=(const BarSheens&) = delete;
    ~BarSheens(); // drops its connections: the item's destructor may still signal
    void attach(QQuickItem* item, std::function<QList<qint64>()> seeds);
    void restart();
    // A band of white at `strength` across `bar` (upward when vertical), clipped to `shape`.
    void draw(QPainter& p, const QPainterPath& shape, const QRectF& bar, bool vertical, qint64 seed, double strength) const;
    double since() const { return m_since; }

private:
    void tick();
    QQuickItem* m_item = nullptr;
    std::function<QList<qint64>()> m_seeds;
    double m_start = 0, m_since = 0;
    bool m_motion = false, m_crossing = false;
    QList<QMetaObject::Connection> m_links;
    QTimer m_wake; // the next sweep, while no band crosses
};

class ColumnChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values MEMBER m_values NOTIFY changed)     // fractions 0 ... 1
    Q_PROPERTY(QStringList gridLabels MEMBER m_labels NOTIFY changed)  // from the top rule down
    Q_PROPERTY(QString look MEMBER m_look NOTIFY changed)              // normal, quiet, mint
    Q_PROPERTY(int highlighted MEMBER m_highlighted NOTIFY changed)    // index or -1
    Q_PROPERTY(QString mintLabel MEMBER m_mintLabel NOTIFY changed)
    Q_PROPERTY(int tintHex MEMBER m_tintHex NOTIFY changed)            // 0 follows the accent

public:
    explicit ColumnChartItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    static constexpr double gutter = 56;

Q_SIGNALS:
    void changed();

private:
    QVariantList m_values;
    QStringList m_labels;
    QString m_look = QStringLiteral("normal");
    QString m_mintLabel;
    int m_highlighted = -1;
    int m_tintHex = 0;
    ChartColors m_colors; // resolved on the main thread, read by paint()
    BarSheens m_sheens;
};

class ValueBarItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction MEMBER m_fraction NOTIFY changed)
    Q_PROPERTY(int tintHex MEMBER m_tintHex NOTIFY changed)
    Q_PROPERTY(bool highlighted MEMBER m_highlighted NOTIFY changed)

public:
    explicit ValueBarItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    double m_fraction = 0;
    int m_tintHex = 0;
    bool m_highlighted = false;
    ChartColors m_colors;
    BarSheens m_sheens;
};

class HeatmapItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList counts MEMBER m_counts NOTIFY changed) // one per day, column by column
    Q_PROPERTY(int leading MEMBER m_leading NOTIFY changed)
    Q_PROPERTY(int columns MEMBER m_columns NOTIFY changed)
    Q_PROPERTY(double side MEMBER m_side NOTIFY changed)
    Q_PROPERTY(double spacing MEMBER m_spacing NOTIFY changed)
    Q_PROPERTY(int peak MEMBER m_peak NOTIFY changed)

public:
    explicit HeatmapItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QVariantList m_counts;
    int m_leading = 0, m_columns = 0, m_peak = 1;
    double m_side = 12, m_spacing = 3;
    ChartColors m_colors;
};

} // namespace qm
