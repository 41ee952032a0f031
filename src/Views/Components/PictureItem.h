#pragma once

#include <QImage>
#include "Theme/PaintedImageItem.h"

namespace qm {

// Draws one picture handed over from C++ (a stored cover, a drag badge) filling its square while
// keeping its proportions, clipped to rounded corners. Main thread; a null picture draws nothing.
class PictureItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged) // false: fitted

public:
    explicit PictureItem(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool fill() const { return m_fill; }
    void setFill(bool fill);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();
    void fillChanged();

private:
    QImage m_image;
    qreal m_radius = 0;
    bool m_fill = true;
};

} // namespace qm
