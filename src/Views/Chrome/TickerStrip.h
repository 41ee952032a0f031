#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Draws the ticker's strip: the runs of one segment (every fact once) drawn once into a picture at
// the screen's scale, that picture repeated side by side from `offset` pixels to the left, and the
// ends faded (in over the first 76 px, out over the last tenth). A change of runs, colours or scale
// draws the segment again; a new offset only places the copies. Main thread; no runs, nothing drawn.
class TickerStrip : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // TickerModel's runs: {text, font: "symbol" | "figure" | "period", kern, colour role}.
    Q_PROPERTY(QVariantList runs READ runs WRITE setRuns NOTIFY runsChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(QColor primaryColour MEMBER m_primary WRITE setPrimaryColour NOTIFY coloursChanged)
    Q_PROPERTY(QColor secondColour MEMBER m_second WRITE setSecondColour NOTIFY coloursChanged)
    Q_PROPERTY(QColor quietColour MEMBER m_quiet WRITE setQuietColour NOTIFY coloursChanged)
    Q_PROPERTY(double segmentWidth READ segmentWidth NOTIFY segmentChanged)
    Q_PROPERTY(int copies READ copies NOTIFY segmentChanged)

public:
    explicit TickerStrip(QQuickItem* parent = nullptr);

    QVariantList runs() const { return m_runs; }
    void setRuns(const QVariantList& runs);
    double offset() const { return m_offset; }
    void setOffset(double offset);
    void setPrimaryColour(const QColor& c);
    void setSecondColour(const QColor& c);
    void setQuietColour(const QColor& c);
    // Width of one segment in pixels, whole; 0 without runs.
    double segmentWidth() const { return m_segmentWidth; }
    int copies() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void runsChanged();
    void offsetChanged();
    void coloursChanged();
    void segmentChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QVariantList m_runs;
    double m_offset = 0;
    QColor m_primary = Qt::white, m_second = Qt::lightGray, m_quiet = Qt::gray;
    double m_segmentWidth = 0;
    QImage m_segment;
    QImage m_layer;   // the faded strip as last drawn
    qreal m_bakedScale = 0;

    void measure();
    void bake(qreal scale);
};

} // namespace qm
