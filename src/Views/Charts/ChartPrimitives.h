#pragma once

// The small charts the storage cards put together: a column chart (grid rules with labels, a
// baseline, columns in the normal, quiet or mint look), a share bar with its faint track, and the
// activity heat map (one column of seven squares per week). Columns and bars carry a slow sheen that
// sweeps over them once when they come on screen or change, and on while the pointer rests on them
// (BarSheens); still while the dashboard is off screen or motion is off. Drawn items; main thread. Values are clamped to
// their ranges; empty input draws the grid or track alone.

#include "Core/Charts/ChartColors.h"

#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include "Theme/PaintedImageItem.h"
#include <QTimer>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Whether the pointer rests over one item of the active window. It watches the window's own pointer
// events (moves, wheel turns, the pointer leaving) without taking any, so the item's children keep
// their hover and clicks, and reports a change through `changed`. Main thread.
class ChartPointerWatch : public QObject {
    Q_OBJECT
public:
    explicit ChartPointerWatch(QQuickItem* item);
    // The pointer over the item, the item shown, its window the active one.
    bool looked() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QQuickWindow* window);
    void setInside(bool inside);
    QQuickItem* m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_active;
    bool m_inside = false;
};

// The sheens of one drawn item. Each band sweeps its bar once when the sheens restart (the item
// comes into view, the dashboard comes on screen, the bars' values change) and then for as long as
// the pointer rests over the item in the active window; a sweep under way when the pointer leaves
// ends its crossing. Otherwise the bars rest without a sheen and ask for no frames: every frame of a
// sweep redraws the whole window. On the main thread it takes the charts' clock at every frame and
// asks for a repaint only while some sheen crosses its bar (and once more as it leaves); between
// sweeps it lets the clock go and sleeps until the next band is due. While the item is out of the
// window's view (a card scrolled away below the dashboard's fold) its sweeps go on by the clock
// unseen and ask for no frames, and it takes them up where they stand when it comes into view.
// paint() draws from that snapshot.
class BarSheens {
public:
    BarSheens() = default;
    BarSheens(const BarSheens&) = delete;
    BarSheens& operator=(const BarSheens&) = delete;
    ~BarSheens(); // drops its connections: the item's destructor may still signal
    void attach(PaintedImageItem* item, std::function<QList<qint64>()> seeds);
    void restart();
    // The item's inputs changed: restarts when they give other bars.
    void reseed();
    // A band of white at `strength` across `bar` (upward when vertical), clipped to `shape`.
    void draw(QPainter& p, const QPainterPath& shape, const QRectF& bar, bool vertical, qint64 seed, double strength) const;
    double since() const { return m_since; }
    bool crossing() const { return m_crossing; } // some band shows on its bar
    bool looked() const { return m_pointer && m_pointer->looked(); }

private:
    void tick();
    void wake();
    bool shows(qint64 seed) const;
    PaintedImageItem* m_item = nullptr;
    std::function<QList<qint64>()> m_seeds;
    QList<qint64> m_seeded;
    double m_start = 0, m_since = 0;
    double m_lookedAt = -1; // seconds after the restart the pointer was last over the item; -1 never
    bool m_motion = false, m_crossing = false;
    QList<QMetaObject::Connection> m_links;
    QTimer m_wake; // the next sweep, while no band crosses
    ChartPointerWatch* m_pointer = nullptr; // a child of the item
};

class ColumnChartItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values MEMBER m_values NOTIFY changed)     // fractions 0 ... 1
    Q_PROPERTY(QStringList gridLabels MEMBER m_labels NOTIFY changed)  // from the top rule down
    Q_PROPERTY(QString look MEMBER m_look NOTIFY changed)              // normal, quiet, mint
    Q_PROPERTY(int highlighted MEMBER m_highlighted NOTIFY changed)    // index or -1
    Q_PROPERTY(QString mintLabel MEMBER m_mintLabel NOTIFY changed)
    Q_PROPERTY(int tintHex MEMBER m_tintHex NOTIFY changed)            // 0 follows the accent
    Q_PROPERTY(bool sweeping READ sweeping)                            // a sheen crosses a column now

public:
    explicit ColumnChartItem(QQuickItem* parent = nullptr);
    bool sweeping() const { return m_sheens.crossing(); }
    void paint(QPainter* painter) override;
    static constexpr double gutter = 56;
    // The plot inside the item: 4 points of room above it (34 over a labelled mint column), the
    // baseline 1 point above the bottom edge, the gutter on the left when the grid has labels.
    Q_INVOKABLE QRectF plotRect() const;
    // Column `i` as drawn: its value's share of the plot height, at least 2 points high.
    Q_INVOKABLE QRectF columnRect(int i) const;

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

class ValueBarItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction MEMBER m_fraction NOTIFY changed)
    Q_PROPERTY(int tintHex MEMBER m_tintHex NOTIFY changed)
    Q_PROPERTY(bool highlighted MEMBER m_highlighted NOTIFY changed)
    Q_PROPERTY(bool sweeping READ sweeping)                            // a sheen crosses the bar now

public:
    explicit ValueBarItem(QQuickItem* parent = nullptr);
    bool sweeping() const { return m_sheens.crossing(); }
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

class HeatmapItem : public PaintedImageItem {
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
