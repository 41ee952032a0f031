#pragma once

// The small charts the storage cards put together: a column chart (grid rules with labels, a
// baseline, columns in the normal, quiet or mint look), a share bar with its faint track, and the
// activity heat map (one column of seven squares per week). Drawn items; main thread. Values are
// clamped to their ranges; empty input draws the grid or track alone.

#include "Core/Charts/ChartColors.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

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
