#pragma once

// The donut chart: named shares as a ring of coloured bands clockwise from twelve o'clock around a
// centre text. Pointing at a band focuses its slice: it lifts out of the ring, its glow brightens,
// the others dim and the centre shows its share, name and detail; with nothing focused the first slice
// is lifted and the centre shows the summary. Every slice keeps at least 2 % of the ring. The glow
// layer is blurred once per (slices, focus, size) and cached. Main thread; no slices draw the track
// and the notch only.

#include "Core/Charts/ChartGeometry.h"

#include <QImage>
#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

class DonutChartItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    // [{id, label, value, detail, hex}]
    Q_PROPERTY(QVariantList slices READ sliceList WRITE setSliceList NOTIFY slicesChanged)
    // The focused slice's id, or "" for none; written on hover, the owner may write it.
    Q_PROPERTY(QString focusedSlice READ focusedSlice WRITE setFocusId NOTIFY focusChanged)
    Q_PROPERTY(QString summary MEMBER m_summary NOTIFY slicesChanged)
    Q_PROPERTY(QString summaryCaption MEMBER m_caption NOTIFY slicesChanged)
    Q_PROPERTY(QString spokenValue READ spokenValue NOTIFY slicesChanged)

public:
    explicit DonutChartItem(QQuickItem* parent = nullptr);

    QVariantList sliceList() const;
    void setSliceList(const QVariantList& list);
    void setSlices(const QList<DonutSlice>& slices);
    QString focusedSlice() const { return m_focus; }
    void setFocusId(const QString& id);
    QString spokenValue() const { return DonutGeometry::spokenShares(m_slices); }
    Q_INVOKABLE void pointAt(double x, double y);
    static double ringRadius(double width, double height);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void slicesChanged();
    void focusChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    QList<DonutSlice> m_slices;
    QString m_focus, m_summary, m_caption;
    QList<ChartColors> m_colors; // resolved on the main thread
    void refreshColors();
    QImage m_glow;
    QString m_glowKey;
};

} // namespace qm
