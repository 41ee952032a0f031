#pragma once

#include <QImage>
#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

// The program's logo: a white template picture (the application resource "logo-white.png", else
// the file named by QUILLMOOR_BRAND_MARK) drawn in the brand gradient (#EC9BF1 at the top-trailing
// corner to #9A7BFF at the bottom-leading one) or in a plain `color` when one is given. The picture
// is looked up once per process; without one nothing is drawn. GUI thread.
class BrandMark : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    explicit BrandMark(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    bool available() const { return !image().isNull(); }

    // The logo, or a null image; decided by the first call.
    static const QImage& image();
    // The lookup itself: the resource, else the variable's file.
    static QImage load(const QString& resource, const QByteArray& variable);

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color;
};

} // namespace qm
