#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Draws the ticker's strip: the runs of one segment (every fact once) drawn once into a picture at
// the screen's scale, handed to the renderer once as a texture, shown repeated side by side from
// `offset` pixels to the left, with the ends faded (in over the first 76 px, out over the last tenth).
// A change of runs, colours or scale draws the segment again; a new offset draws nothing: the strip
// is cut into thin upright slices, each a piece of the texture at its own fixed opacity (the fade),
// and a step only moves which piece of the texture each slice shows. Main thread (the scene graph's
// nodes are made on the render thread from what the main thread set); no runs, nothing drawn.
class TickerStrip : public QQuickItem {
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
    // How many times the segment has been drawn (a step of the drift draws nothing).
    Q_PROPERTY(int bakes READ bakes NOTIFY segmentChanged)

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
    int bakes() const { return m_bakes; }
    // The strip's slices across `width`: [left, right) in pixels at its fade's opacity, thin ones
    // over the two fades and one across the middle.
    struct Slice {
        double left, right, opacity;
    };
    static QList<Slice> slices(double width);

Q_SIGNALS:
    void runsChanged();
    void offsetChanged();
    void coloursChanged();
    void segmentChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void updatePolish() override;   // the segment is drawn here, on the main thread, before a frame
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QVariantList m_runs;
    double m_offset = 0;
    QColor m_primary = Qt::white, m_second = Qt::lightGray, m_quiet = Qt::gray;
    double m_segmentWidth = 0;
    QImage m_segment; // two copies side by side: any piece up to a segment wide lies in one run
    bool m_segmentNew = false; // not yet handed to the renderer
    qreal m_bakedScale = 0;
    int m_bakes = 0;

    void measure();
    void bake(qreal scale);
};

} // namespace qm
