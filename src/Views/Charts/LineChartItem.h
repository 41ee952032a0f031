#pragma once

// The interactive line chart: a series of readings drawn as a smooth line that never overshoots, with
// an optional area, a byte scale with its rules, a reference level, day dots, "No data" labels over
// the gaps, and, when interactive, a reading under the pointer, a pin toggled by a click, arrow keys
// that step the pin and a tooltip beside the reading. The curve, its area and its glow are drawn into
// an image cached per (line data, viewport, size, colours, reveal), so moving the pointer or pinning
// repaints only the overlay. Layouts come from the process-wide layout cache. It draws itself in on
// entrance, glides on small changes and erases and redraws on a large change of its time span, only
// while motion is allowed (animations on, reduce motion off, the charts on screen). Its dots and bead
// breathe only while the pointer is over it in the active window; at rest it asks for no frames.
// Main thread.
// Nothing fails: no points show the placeholder (or an empty plot), a pin that names no shown point
// shows no reading.

#include "Core/Charts/ChartGeometry.h"
#include "Core/Charts/LineChartDescriptor.h"
#include "Core/Charts/LineLayout.h"
#include "Views/Charts/LineChartTexts.h"

#include <QImage>
#include <QPointer>
#include "Theme/PaintedImageItem.h"
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class LineChartItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    // [{id, x, y, breaksBefore}], in any order.
    Q_PROPERTY(QVariantList points READ pointList WRITE setPointList NOTIFY pointsChanged)
    // Null for every point, or [lower, upper] on x (both included).
    Q_PROPERTY(QVariant xWindow READ xWindow WRITE setXWindow NOTIFY windowChanged)
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY variantChanged) // major, standard, sparkline
    Q_PROPERTY(bool byteScale READ byteScale WRITE setByteScale NOTIFY byteScaleChanged)
    Q_PROPERTY(QVariant reference READ reference WRITE setReference NOTIFY referenceChanged)
    // 0 follows the accent.
    Q_PROPERTY(int tintHex READ tintHex WRITE setTintHex NOTIFY tintChanged)
    Q_PROPERTY(bool showsArea MEMBER m_showsArea NOTIFY lookChanged)
    Q_PROPERTY(bool monthlyDots MEMBER m_monthlyDots NOTIFY lookChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool labelsGaps MEMBER m_labelsGaps NOTIFY lookChanged)
    // The owner's tooltips and gap labels; the chart's own day-and-bytes texts without one.
    Q_PROPERTY(qm::LineChartTexts* texts READ texts WRITE setTexts NOTIFY lookChanged)
    // Points kept free at both ends of the plot so the first and last dots show whole.
    Q_PROPERTY(double edgeInset READ edgeInset WRITE setEdgeInset NOTIFY lookChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString placeholderTitle MEMBER m_placeholderTitle NOTIFY lookChanged)
    Q_PROPERTY(QString placeholderMessage MEMBER m_placeholderMessage NOTIFY lookChanged)
    // The pinned point's id, or null. Written by clicks, arrow keys and Escape; the owner may write it.
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QVariant hovered READ hovered NOTIFY activeChanged)
    Q_PROPERTY(QVariant active READ active NOTIFY activeChanged)
    // How much of the line is drawn, 0 ... 1; animated on entrance and rescale.
    Q_PROPERTY(double reveal READ reveal WRITE setReveal NOTIFY revealChanged)
    Q_PROPERTY(bool swapping READ swapping NOTIFY revealChanged)
    Q_PROPERTY(QString accessibleTitle MEMBER m_title NOTIFY lookChanged)
    Q_PROPERTY(QString summary MEMBER m_summary NOTIFY lookChanged)
    // The reading or the summary; built only while a screen reader is active.
    Q_PROPERTY(QString spokenValue READ spokenValue NOTIFY activeChanged)
    // The whole chart for a screen reader (axes, ranges, runs); built only while one is active.
    Q_PROPERTY(QString chartDescription READ chartDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString xAxisTitle MEMBER m_xAxisTitle NOTIFY lookChanged)
    Q_PROPERTY(QString yAxisTitle MEMBER m_yAxisTitle NOTIFY lookChanged)
    // Centre x of each gap label shown (tests and the accessibility tree read it).
    Q_PROPERTY(QVariantList gapLabels READ gapLabels NOTIFY layoutChanged)
    // Pixel positions of the shown points, in x order.
    Q_PROPERTY(QVariantList pixels READ pixelList NOTIFY layoutChanged)

public:
    explicit LineChartItem(QQuickItem* parent = nullptr);
    ~LineChartItem() override;

    void setPoints(const QList<LineChartPoint>& points);
    QVariantList pointList() const;
    void setPointList(const QVariantList& list);
    QVariant xWindow() const;
    void setXWindow(const QVariant& window);
    QString variant() const;
    void setVariant(const QString& variant);
    bool byteScale() const { return m_byteScale; }
    void setByteScale(bool on);
    QVariant reference() const;
    void setReference(const QVariant& reference);
    int tintHex() const { return int(m_tintHex); }
    void setTintHex(int hex);
    LineChartTexts* texts() const { return m_texts; }
    void setTexts(LineChartTexts* texts);
    double edgeInset() const { return m_edgeInset; }
    void setEdgeInset(double inset);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);
    bool loading() const { return m_loading; }
    void setLoading(bool on);
    QVariant selection() const;
    void setSelection(const QVariant& id);
    QVariant hovered() const;
    QVariant active() const;
    double reveal() const { return m_reveal; }
    void setReveal(double reveal);
    bool swapping() const { return m_swapping; }
    // The range glides to a new window (600 ms); only while the chart is in the window's view.
    bool gliding() const { return m_glide.state() == QAbstractAnimation::Running; }
    QString spokenValue() const;
    QString chartDescription() const;
    // The description of the drawn layout, axes labelled as the tooltip labels days and values.
    ChartDescription describe() const;
    QVariantList gapLabels() const;
    QVariantList pixelList() const;

    // Left (-1) or Right (+1): pins the neighbour of the pinned point, or from the last point.
    Q_INVOKABLE bool step(int delta);
    // The tooltip of a shown point and the one before it.
    ChartTooltipContent tooltipFor(int index) const;
    // Times the cached curve image was drawn (the benchmark and tests read it).
    int curveRenders() const { return m_curveRenders; }
    // Frames the breathing dots or bead asked for (tests read it: none while nobody looks).
    int pulseFrames() const { return m_pulseFrames; }
    void paint(QPainter* painter) override;

    static constexpr double gapLabelMinimum = 72;

Q_SIGNALS:
    void pointsChanged();
    void windowChanged();
    void variantChanged();
    void byteScaleChanged();
    void referenceChanged();
    void tintChanged();
    void lookChanged();
    void interactiveChanged();
    void loadingChanged();
    void selectionChanged();
    void activeChanged();
    void revealChanged();
    void layoutChanged();
    void descriptionChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    QList<LineChartPoint> m_points;
    std::optional<XWindow> m_window;
    ChartStyle::Variant m_variant = ChartStyle::Variant::major;
    bool m_byteScale = false;
    std::optional<double> m_reference;
    quint32 m_tintHex = 0;
    bool m_showsArea = true;
    bool m_monthlyDots = false;
    bool m_interactive = true;
    bool m_labelsGaps = true;
    QPointer<LineChartTexts> m_texts;
    double m_edgeInset = 0;
    bool m_loading = false;
    QString m_placeholderTitle, m_placeholderMessage, m_title, m_summary, m_xAxisTitle, m_yAxisTitle;
    std::optional<qint64> m_selection, m_hovered;
    std::optional<qint64> m_lastActive;

    // Rescale state.
    SwapMemory m_swap;
    std::optional<LineLayout> m_drawn;
    std::optional<double> m_drawnReference;
    std::optional<LineViewport> m_lastTarget;
    LineViewport m_stage, m_glideFrom, m_glideTo;
    QVariantAnimation m_glide, m_revealAnim;
    double m_reveal = 1;
    bool m_revealed = false;
    bool m_swapping = false;

    // The cached curve.
    struct CurveKey {
        const LineData* data = nullptr;
        LineViewport viewport;
        QSizeF size;
        double dpr = 1;
        ChartColors colors;
        double reveal = 1;
        bool area = true, moving = false;
        ChartStyle::Variant variant = ChartStyle::Variant::major;
        bool operator==(const CurveKey&) const = default;
    };
    QImage m_curve;
    std::optional<CurveKey> m_curveKey;
    int m_curveRenders = 0;

    void relayout();
    void playSwap();
    void startEntrance();
    void animateReveal(double to, double seconds, const QEasingCurve& curve, std::function<void()> done);
    void setStage(const LineViewport& viewport);
    std::optional<int> activeIndex() const;
    std::optional<qint64> activeId() const { return m_hovered ? m_hovered : m_selection; }
    void writeSelection(std::optional<qint64> id);
    void setHovered(std::optional<qint64> id);
    void activeMaybeChanged();
    void hoverAt(QPointF pos);
    ChartColors colors() const;
    void refreshColors();
    ChartColors m_colors;
    QRectF plotRect() const;
    QList<QPointF> shownPixels() const;
    void refreshPulsing();
    void setPointerInside(bool inside);
    // Month dots pulse on charts of up to three years; beyond, 120 breathing dots would redraw the
    // whole chart every frame, so they stand still.
    static constexpr int maxPulsingDots = 36;
    // What breathes while someone looks: the day dots (the whole chart repaints each frame), the
    // bead alone (only the square its rings reach), or nothing (no frames asked for).
    enum class Pulsing { none, dots, bead };
    Pulsing m_pulsing = Pulsing::none;
    static constexpr double beadReach = 5.5 + 17 + 3; // the widest ring and its stroke
    bool m_pointerInside = false;
    QMetaObject::Connection m_windowActive;
    int m_pulseFrames = 0;
    bool m_pulseMotion = false; // snapshots of the clock for paint()
    double m_pulseSeconds = 0;
    void renderCurve(const CurveKey& key);
    void paintRules(QPainter& p, const QRectF& plot, const ChartColors& colors) const;
    void paintDots(QPainter& p, const QList<QPointF>& pixels, std::optional<int> skipping);
    QSet<int> m_months;
    const LineData* m_monthsOf = nullptr;
    qsizetype m_monthsCount = -1;
    void paintReading(QPainter& p, const QList<QPointF>& pixels, int index, const QRectF& plot, const ChartColors& colors) const;
    void paintGapLabels(QPainter& p, const QList<QPointF>& pixels, const QRectF& plot) const;
    void paintSkeleton(QPainter& p) const;
    void paintPlaceholder(QPainter& p) const;
};

} // namespace qm
