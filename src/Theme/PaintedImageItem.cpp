#include "Theme/PaintedImageItem.h"

#include "Theme/SharedPictures.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

#include <cmath>

namespace qm {

QString PaintedImageItem::lookOf(const QVariantList& values)
{
    QString look;
    for (const QVariant& value : values) {
        if (value.typeId() == QMetaType::QColor)
            look += value.value<QColor>().name(QColor::HexArgb);
        else if (value.typeId() == QMetaType::QVariantList)
            look += QLatin1Char('[') + lookOf(value.toList()) + QLatin1Char(']');
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            look += QString::number(value.toDouble(), 'g', 17);
        else
            look += value.toString();
        look += QLatin1Char(';');
    }
    return look;
}

PaintedImageItem::PaintedImageItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

PaintedImageItem::~PaintedImageItem()
{
    letPictureGo();
}

void PaintedImageItem::update()
{
    m_stale = true;
    QQuickItem::update();
}

void PaintedImageItem::update(const QRect&)
{
    update();
}

void PaintedImageItem::setOpaquePainting(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

void PaintedImageItem::setFillColor(const QColor& colour)
{
    if (m_fillColor == colour)
        return;
    m_fillColor = colour;
    update();
}

void PaintedImageItem::setTextureSize(const QSize& pixels)
{
    if (m_textureSize == pixels)
        return;
    m_textureSize = pixels;
    update();
}

QSize PaintedImageItem::logicalSize() const
{
    return QSize(qRound(width()), qRound(height()));
}

int PaintedImageItem::border() const
{
    return m_opaque ? 0 : 1;
}

QSize PaintedImageItem::pixelSize(double scale) const
{
    return m_textureSize.isEmpty() ? QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)))
                                   : m_textureSize;
}

QImage PaintedImageItem::render(double scale)
{
    const QSize logical = logicalSize();
    if (logical.isEmpty())
        return {};
    const QSize pixels = pixelSize(scale);
    const int clear = border();
    QImage picture(pixels + QSize(2 * clear, 2 * clear),
                   m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(m_opaque ? QColor(m_fillColor.rgb()) : QColor(Qt::transparent));
    QPainter painter(&picture);
    if (!m_opaque && m_fillColor.alpha() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(clear, clear), pixels), m_fillColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(clear, clear);
    painter.setClipRect(QRect(QPoint(0, 0), pixels));
    painter.scale(double(pixels.width()) / logical.width(), double(pixels.height()) / logical.height());
    paint(&painter);
    painter.end();
    return picture;
}

QSGNode* PaintedImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* const shownIn = window();
    if (!shownIn || !isVisible() || logicalSize().isEmpty()) {
        delete old;
        letPictureGo();
        m_stale = true;
        return nullptr;
    }
    if (old && !m_stale)
        return old;
    m_stale = false;
    const double scale = shownIn->effectiveDevicePixelRatio();
    const QString look = sharedLook();
    QImage picture;
    if (look.isEmpty()) {
        picture = render(scale);
        letPictureGo();
    } else {
        const QSize pixels = m_textureSize.isEmpty() ? QSize() : m_textureSize;
        const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6x%7|%8|%9%10")
                  .arg(QLatin1String(metaObject()->className()), look)
                  .arg(width())
                  .arg(height())
                  .arg(scale)
                  .arg(pixels.width())
                  .arg(pixels.height())
                  .arg(m_fillColor.name(QColor::HexArgb))
                  .arg(int(m_opaque))
                  .arg(int(antialiasing()));
        picture = SharedPictures::shared().hold(m_sharedKey, key, [&] { return render(scale); });
    }
    delete old;   // with the texture it owns
    if (picture.isNull())
        return nullptr;
    QSGImageNode* node = shownIn->createImageNode();
    node->setTexture(shownIn->createTextureFromImage(picture));
    node->setOwnsTexture(true);
    node->setFiltering(filtering(*shownIn));
    // The clear border reaches past the item by one pixel: turned or scaled, the picture's edge is
    // then blended by the texture's filtering instead of cut.
    const QSize logical = logicalSize();
    const QSize pixels = pixelSize(scale);
    const QSizeF pixel(double(logical.width()) / pixels.width(), double(logical.height()) / pixels.height());
    const int clear = border();
    node->setRect(QRectF(-clear * pixel.width(), -clear * pixel.height(), logical.width() + 2 * clear * pixel.width(),
                         logical.height() + 2 * clear * pixel.height()));
    return node;
}

QSGTexture::Filtering PaintedImageItem::filtering(QQuickWindow& shownIn) const
{
    if (!smooth())
        return QSGTexture::Nearest;
    // The software renderer drew painted items' pictures unfiltered: keep that look, but for a turned
    // item, whose edge (the clear border) the filter smooths.
    if (shownIn.rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QSGTexture::Linear;
    const QTransform toScene = itemTransform(nullptr, nullptr);
    return toScene.m12() != 0 || toScene.m21() != 0 ? QSGTexture::Linear : QSGTexture::Nearest;
}

void PaintedImageItem::letPictureGo()
{
    SharedPictures::shared().letGo(m_sharedKey);
}

void PaintedImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void PaintedImageItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange || change == ItemVisibleHasChanged
        || change == ItemAntialiasingHasChanged)
        update();
}

void PaintedImageItem::releaseResources()
{
    letPictureGo();
    m_stale = true;
}

} // namespace qm
