/*
 * Draws a template picture as a stencil: only its alpha matters, and the colour comes from a
 * gradient or from the `color` property. load() finds and decodes the picture, image() keeps the
 * first result for the whole process, and paint() tints it on a separate layer before putting that
 * on the item.
 */
#include "Theme/BrandMark.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace qm {

BrandMark::BrandMark(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void BrandMark::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    Q_EMIT colorChanged();
    update();
}

QImage BrandMark::load(const QString& resource, const QByteArray& variable)
{
    QString path;
    // The variable counts only when the resource does not exist. A resource that exists but cannot
    // be decoded gives a null image, without trying the variable.
    if (QFile::exists(resource))
        path = resource;
    else if (qEnvironmentVariableIsSet(variable.constData()))
        path = qEnvironmentVariable(variable.constData());
    if (path.isEmpty())
        return {};
    QImage picture(path);
    if (picture.isNull())
        return {};
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& BrandMark::image()
{
    static const QImage logo = load(QStringLiteral(":/Quillmoor/brand/logo-white.png"), "QUILLMOOR_BRAND_MARK");
    return logo;
}

void BrandMark::paint(QPainter* painter)
{
    const QImage& logo = image();
    const QRectF bounds(0, 0, width(), height());
    if (logo.isNull() || bounds.isEmpty())
        return;
    // Fit the picture, keeping its proportions, then paint the tint through its alpha.
    QSizeF fitted = logo.size().scaled(bounds.size().toSize(), Qt::KeepAspectRatio);
    // Centres the picture: a 400 x 100 logo in a 200 x 200 item becomes 200 x 50 and starts 75
    // from the top.
    const QRectF target(QPointF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2), fitted);
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The tint needs a layer of its own, since SourceIn on the item's painter would also change
    // what is already there. The layer has the screen's pixels, and its ratio lets the drawing
    // below use item coordinates.
    QImage layer((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, logo);
        // From here on a fill keeps only the alpha already in the layer, so the logo has to be
        // drawn before this.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // An invalid colour, the default, selects the gradient, so setting one brings the gradient
        // back.
        if (m_color.isValid()) {
            p.fillRect(bounds, m_color);
        } else {
            QLinearGradient tint(bounds.topRight(), bounds.bottomLeft());
            tint.setColorAt(0, QColor(0xEC, 0x9B, 0xF1));
            tint.setColorAt(1, QColor(0x9A, 0x7B, 0xFF));
            p.fillRect(bounds, tint);
        }
    }
    painter->drawImage(bounds, layer);
}

} // namespace qm

#include "moc_BrandMark.cpp"
