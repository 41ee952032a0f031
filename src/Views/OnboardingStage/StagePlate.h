#pragma once

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// A plate of the first run's stage, painted: a rounded rectangle (a capsule when `radius` is
// negative) set `margin` points inside the item, filled top to bottom through `fill` (colours spread
// evenly; none: unfilled), its border drawn inside its edge (`borderColor`, `borderWidth`), an
// optional faint light along its top edge (white 0.12 at the top to clear at the middle, inside the
// edge), and glow rings outside it: each ring {width, color} covers the band from the edge to
// `width` points out. The margin gives the rings their room. Painted with QPainter (no shader, so
// it looks the same under the software renderer); GUI thread, painted while the scene graph syncs.
class StagePlate : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY plateChanged)
    Q_PROPERTY(double margin MEMBER m_margin WRITE setMargin NOTIFY plateChanged)
    Q_PROPERTY(QVariantList fill MEMBER m_fill WRITE setFill NOTIFY plateChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY plateChanged)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY plateChanged)
    Q_PROPERTY(bool topLight MEMBER m_topLight WRITE setTopLight NOTIFY plateChanged)
    Q_PROPERTY(QVariantList rings MEMBER m_rings WRITE setRings NOTIFY plateChanged)
public:
    explicit StagePlate(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setRadius(double v);
    void setMargin(double v);
    void setFill(const QVariantList& v);
    void setBorderColor(const QColor& v);
    void setBorderWidth(double v);
    void setTopLight(bool v);
    void setRings(const QVariantList& v);

Q_SIGNALS:
    void plateChanged();

protected:
    bool paintsOnPool() const override { return true; }

private:
    template <typename T> void assign(T& field, const T& value);
    double m_radius = 0;
    double m_margin = 0;
    QVariantList m_fill;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 1;
    bool m_topLight = false;
    QVariantList m_rings;
};

} // namespace qm
