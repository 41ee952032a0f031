#include "Theme/PaintedImageItem.h"

#include "Theme/SharedPictures.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSet>

#include <cmath>

namespace qm {

// The drawn items of one window, looked over at the start of every sync of the scene graph (a frame,
// or a grab of the window): an item that came into view or left it is marked for painting, which
// that same sync does (paints it, or lets its picture go). A child of its window; items join and
// leave on the GUI thread, the look-over runs where the sync runs, the GUI thread waiting.
class ViewWatch : public QObject {
public:
    explicit ViewWatch(QQuickWindow* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("qm::ViewWatch"));
        connect(window, &QQuickWindow::beforeSynchronizing, this, &ViewWatch::lookOver, Qt::DirectConnection);
    }
    // The window's watch, if it has one yet.
    static ViewWatch* in(QQuickWindow* window)
    {
        return window->findChild<ViewWatch*>(QStringLiteral("qm::ViewWatch"), Qt::FindDirectChildrenOnly);
    }
    static ViewWatch* of(QQuickWindow* window)
    {
        ViewWatch* watch = in(window);
        return watch ? watch : new ViewWatch(window);
    }
    void add(PaintedImageItem* item) { m_items.insert(item); }
    void remove(PaintedImageItem* item) { m_items.remove(item); }

private:
    void lookOver()
    {
        for (PaintedImageItem* item : std::as_const(m_items)) {
            const bool seen = item->isVisible() && item->seenInWindow();
            if (seen == item->m_inView)
                continue;
            item->m_inView = seen;
            item->update();
        }
    }

    QSet<PaintedImageItem*> m_items;
};

namespace {

// Whether an item stands in its parent only moved by its position (no turn, scale or transform).
bool onlyMoved(const QQuickItem& item)
{
    if (item.rotation() != 0 || item.scale() != 1)
        return false;
    QQmlListProperty<QQuickTransform> transforms = const_cast<QQuickItem&>(item).transform();
    return !transforms.count || transforms.count(&transforms) == 0;
}

} // namespace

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
    watchIn(window());   // made inside a window's item: its scene change came before this class was
}

PaintedImageItem::~PaintedImageItem()
{
    watchIn(nullptr);
    letPictureGo();
}

void PaintedImageItem::watchIn(QQuickWindow* window)
{
    if (m_watchedIn == window)
        return;
    if (m_watchedIn) {
        if (ViewWatch* watch = ViewWatch::in(m_watchedIn))
            watch->remove(this);
    }
    m_watchedIn = window;
    if (window)
        ViewWatch::of(window)->add(this);
    m_inView = window && isVisible() && seenInWindow();
}

bool PaintedImageItem::seenInWindow() const
{
    const QQuickWindow* shownIn = window();
    if (!shownIn)
        return false;
    // The item's area, carried up to the root item one parent at a time and cut by every parent
    // that clips on the way.
    QRectF area(0, 0, width(), height());
    const QQuickItem* item = this;
    while (QQuickItem* parent = item->parentItem()) {
        if (onlyMoved(*item))
            area.translate(item->position());
        else
            area = item->mapRectToItem(parent, area);
        if (parent->clip()) {
            area &= parent->clipRect();
            if (area.isEmpty())
                return false;
        }
        item = parent;
    }
    return area.intersects(QRectF(QPointF(0, 0), shownIn->size()));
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
    if (!shownIn || !m_inView || logicalSize().isEmpty()) {
        delete old;
        letPictureGo();
        m_stale = true;
        return nullptr;
    }
    if (old && !m_stale)
        return old;
    m_stale = false;
    const double scale = shownIn->effectiveDevicePixelRatio() * resolution();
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
    if (resolution() != 1)
        return QSGTexture::Linear;   // scaled up on screen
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
    if (change == ItemSceneChange)
        watchIn(value.window);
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
