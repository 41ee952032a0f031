#pragma once

// The activity card's chart: one glass column per day on a square-root axis with four labelled
// rules, the busiest (or pointed-at) day marked by a halo and a pill, day labels below, and behind
// the columns a glow group (eight blurred layers, masked off the columns).
//
// The chart is a stack of layers, each its own cached picture, so that the pointer moving from day
// to day redraws only what marks the day:
// - the glow of every column at rest (drawn once per change of columns, size, reveal or colour);
//   calm and hovering differ only by the layer's opacity;
// - the focus column's own glow, in a strip around that column (redrawn when the focus moves);
// - the halo, a radial light drawn once per radius and colour and moved to the focus column;
// - the still picture (rules, labels, floor pool, every column's resting glass), one for the calm
//   chart and one for the hovered chart, drawn once each;
// - the day labels at their stride, less those the pointed day's label would run into (redrawn when
//   that set changes: a few words of text);
// - the focus layer: the focus column's brighter glass, its day label and the pill, in a box just
//   large enough for them, redrawn when the focus moves.
// Only the glow group's opacity breathes, a step a second on the charts' clock and only while
// motion is allowed, so breathing repaints nothing. Reports the day under the pointer through
// `hoveredDay` (-1: none). Main thread; empty input draws the empty axis.

#include "Core/DiskCards/ActivityCard.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include "Theme/PaintedImageItem.h"
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>

class QPainter;

namespace qm {

class ActivityLayerItem;

class ActivityCurvesItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // [{day, made, changed, bytes}], oldest first.
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    // Day numbers and counts as QML numbers (whole); -1: none.
    Q_PROPERTY(double busiest READ busiestValue WRITE setBusiestValue NOTIFY changed)
    Q_PROPERTY(double busiestCount READ busiestCountValue WRITE setBusiestCountValue NOTIFY changed)
    Q_PROPERTY(double hoveredDay READ hoveredDayValue WRITE setHoveredDayValue NOTIFY hoveredDayChanged)
    Q_PROPERTY(double reveal MEMBER m_reveal WRITE setReveal NOTIFY changed)
    Q_PROPERTY(QSizeF tileSize MEMBER m_tileSize WRITE setTileSize NOTIFY changed)
    Q_PROPERTY(QColor core MEMBER m_core WRITE setCore NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY pointsChanged)
    Q_PROPERTY(int paints READ paints NOTIFY painted)
    Q_PROPERTY(int glowPaints READ glowPaints NOTIFY painted)
    Q_PROPERTY(int glowDrawings READ glowDrawings NOTIFY painted)
    Q_PROPERTY(int focusPaints READ focusPaints NOTIFY painted)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY painted)

public:
    explicit ActivityCurvesItem(QQuickItem* parent = nullptr);
    ~ActivityCurvesItem() override;

    QVariantList points() const { return m_pointList; }
    void setPoints(const QVariantList& points);
    void setPointValues(const QList<ActivityCurvePoint>& points);
    void setBusiest(qint64 day);
    double busiestValue() const { return double(m_busiest); }
    void setBusiestValue(double day) { setBusiest(qint64(day)); }
    double busiestCountValue() const { return double(m_busiestCount); }
    void setBusiestCountValue(double count) { setBusiestCount(qint64(count)); }
    double hoveredDayValue() const { return double(m_hovered); }
    void setHoveredDayValue(double day) { setHoveredDay(qint64(day)); }
    void setBusiestCount(qint64 count);
    qint64 hoveredDay() const { return m_hovered; }
    void setHoveredDay(qint64 day);
    void setReveal(double reveal);
    void setTileSize(const QSizeF& size);
    void setCore(const QColor& core);
    QStringList labels() const;
    // The columns whose day labels stand at rest now (the pointed column's own label is the focus
    // layer's).
    QList<int> restingLabels() const { return m_resting; }
    // Drawings of the still pictures (rules, labels, columns at rest): one per picture and change of
    // the columns, size or colour; the pointer never draws them again.
    int paints() const;
    int glowPaints() const;
    // Drawings of the resting glow of every column: once per change of the columns, size, reveal or
    // colour; the pointer only redraws the focus column's strip.
    int glowDrawings() const;
    // Drawings of the focus layer (the focus column, its label and the pill).
    int focusPaints() const;
    double glowOpacity() const;

    // The whole chart, every layer as it stands, into one painter (a picture of the chart).
    void render(QPainter* painter);
    // The still picture with the resting day labels (rules, labels, columns at rest).
    void renderStill(QPainter* painter);
    // Every layer as a picture item, back to front, with the number of times each was asked to
    // redraw: what a change costs is the drawing of the layers whose count moved.
    QList<ActivityLayerItem*> layers() const;
    // The breathing opacity at `seconds` (1 rest point at 0: about 0.954).
    static double breathing(double seconds);

Q_SIGNALS:
    void pointsChanged();
    void changed();
    void hoveredDayChanged();
    void painted();

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    struct BaseKey {
        QSizeF size;
        QList<ActivityCurvePoint> points;
        double reveal = 0;
        QRgb core = 0;
        bool operator==(const BaseKey&) const = default;
    };

    void refresh();
    void breathe();
    int focusColumn() const;
    int busiestColumn() const;
    double haloRadius() const;
    QRectF focusBox() const;
    QString pillText(int focus) const;
    void drawGlowBase(QPainter* p) const;
    // The focus column's glow at `pixels` pixels a point.
    void drawGlowFocus(QPainter* p, double pixels) const;
    void drawHalo(QPainter* p) const;
    void drawStill(QPainter* p, bool hovering) const;
    void drawDayLabels(QPainter* p) const;
    void drawFocus(QPainter* p) const;

    QList<ActivityCurvePoint> m_points;
    QVariantList m_pointList;
    qint64 m_busiest = -1, m_busiestCount = -1, m_hovered = -1;
    double m_reveal = 1;
    QSizeF m_tileSize;
    QColor m_core{0x5E, 0x9B, 0xFF};

    QQuickItem* m_glow;              // breathes: its opacity alone
    ActivityLayerItem* m_glowBase;   // the resting glow of every column
    ActivityLayerItem* m_glowFocus;  // the focus column's glow strip
    ActivityLayerItem* m_halo;
    std::array<ActivityLayerItem*, 2> m_stills{}; // calm, hovering
    ActivityLayerItem* m_dayLabels;
    ActivityLayerItem* m_focus;
    std::optional<BaseKey> m_baseKey;
    std::optional<std::tuple<int, bool, BaseKey>> m_glowFocusKey;
    std::optional<std::tuple<BaseKey, qint64, bool>> m_stillKeys[2];
    std::optional<std::pair<double, QRgb>> m_haloKey;
    std::optional<std::pair<BaseKey, QList<int>>> m_labelsKey;
    QList<int> m_resting;
    QRectF m_focusBox;
    double m_glowFocusLeft = 0;
    mutable int m_glowDrawings = 0;
};

// One layer of the chart: a cached picture of what `draw` paints, redrawn only when asked.
class ActivityLayerItem : public PaintedImageItem {
public:
    ActivityLayerItem(QQuickItem* parent, std::function<void(QPainter*)> draw);
    void paint(QPainter* p) override;
    // Asks for the picture to be drawn again.
    void redraw();
    int paints = 0;
    int requests = 0;

private:
    std::function<void(QPainter*)> m_draw;
};

} // namespace qm
