#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The drop shadow of a surface as its own item, drawn behind it. The item is larger than the
// surface by `margin` on every side (so the blur has room); the surface's shape (corner `radius`,
// capsule when negative) sits inside that margin. `outsideOnly` leaves the surface's own area clear,
// as the glass shadow plate needs. Painted with QPainter and blurred in memory, then shown as one
// texture made when the plate changes: a painted item would keep its picture twice under the
// software renderer (its pixmap and the copy the first paint detaches from the texture), and the
// dashboard shows dozens of plates. Plates of one size and look share one picture (SharedPictures);
// a plate not visible holds none. GUI thread; the node on the scene graph's thread.
class ShadowPlate : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY plateChanged)
    Q_PROPERTY(bool continuous MEMBER m_continuous WRITE setContinuous NOTIFY plateChanged)
    Q_PROPERTY(QColor shadowColor MEMBER m_color WRITE setShadowColor NOTIFY plateChanged)
    Q_PROPERTY(double blur MEMBER m_blur WRITE setBlur NOTIFY plateChanged)
    Q_PROPERTY(double offsetY MEMBER m_offsetY WRITE setOffsetY NOTIFY plateChanged)
    Q_PROPERTY(double margin MEMBER m_margin WRITE setMargin NOTIFY plateChanged)
    Q_PROPERTY(bool outsideOnly MEMBER m_outsideOnly WRITE setOutsideOnly NOTIFY plateChanged)
public:
    explicit ShadowPlate(QQuickItem* parent = nullptr);
    ~ShadowPlate() override;

    // The shadow as drawn, in device pixels at `scale`; null when there is nothing to draw.
    QImage render(double scale) const;

    void setRadius(double v);
    void setContinuous(bool v);
    void setShadowColor(const QColor& v);
    void setBlur(double v);
    void setOffsetY(double v);
    void setMargin(double v);
    void setOutsideOnly(bool v);

Q_SIGNALS:
    void plateChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void restale();
    QString look(double scale) const;   // all the picture depends on

    template <typename T> void assign(T& field, const T& value);

    double m_radius = 0;
    bool m_continuous = true;
    QColor m_color = Qt::transparent;
    double m_blur = 0;
    double m_offsetY = 0;
    double m_margin = 0;
    bool m_outsideOnly = false;
    bool m_stale = true;   // the texture no longer shows the plate
    QString m_sharedKey;   // the shared picture this plate holds, if any
};

} // namespace qm
