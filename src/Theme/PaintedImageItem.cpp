#include "Theme/PaintedImageItem.h"
#include "Theme/SoftwareDrawing.h"

#include "Theme/SharedPictures.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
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
    // An item that came into view or left it is painted (or lets its picture go) in this very sync,
    // in the node it holds: asking the item for an update here would ask the window for one more
    // frame, drawn after this one with nothing changed in it, at every step of a scroll. An item
    // that holds no node yet, or whose own update is on its way, is left to its update.
    void lookOver()
    {
        for (PaintedImageItem* item : std::as_const(m_items)) {
            const bool seen = item->isVisible() && item->seenInWindow();
            if (seen == item->m_inView)
                continue;
            item->m_inView = seen;
            Q_EMIT item->inViewChanged();
            if (item->m_updateAsked)
                continue;
            if (item->m_holder)
                item->show(*item->m_holder);
            else
                item->update();
        }
    }

    QSet<PaintedImageItem*> m_items;
};

// The node a drawn item hands the scene graph: it holds the picture's parts while the item is in
// view and nothing while it is out of it, so that the window's look-over can fill or empty it during
// a sync. Whoever deletes it (the item, a subclass, the scene graph on shutdown or when the item
// leaves its window) lets the item know, on the thread that syncs, the GUI thread waiting. A transform
// (left at rest) rather than a plain node: the software renderer places parts added under a node it
// already shows by the state it keeps for transforms, clips and opacities, and keeps none for a plain
// node.
class PaintedImageItem::Holder : public QSGTransformNode {
public:
    explicit Holder(PaintedImageItem* owner)
        : m_owner(owner)
    {
    }
    ~Holder() override
    {
        if (m_owner && m_owner->m_holder == this) {
            m_owner->m_holder = nullptr;
            m_owner->letPictureGo();
            m_owner->m_stale = true;
        }
    }
    void forget() { m_owner = nullptr; }
    // Deletes the parts shown now (with the texture they own).
    void empty()
    {
        while (QSGNode* part = firstChild()) {
            removeChildNode(part);
            delete part;
        }
    }

private:
    PaintedImageItem* m_owner;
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

// One axis of a picture: the pixels painted (clear border aside), the points `paint` draws over them,
// the pixels a point takes, and the spans of the picture (border included) shown over spans of the
// item. A whole picture is one span; a stretched one three: its near end, a sliver of its middle
// stretched over the item's middle, its far end.
struct Axis {
    struct Span {
        double sourceFrom, sourceTo, targetFrom, targetTo;
    };
    int pixels;
    double paintLength;
    double perPoint;
    QList<Span> spans;
};

// `length`: the item's points along the axis, `rounded` of them (what the whole picture stands for),
// `whole` pixels in its whole picture; `nearEnd`, `farEnd`: the points at each end that differ;
// `offset`: where the item starts on the window, in pixels.
Axis axisOf(double length, int rounded, int whole, double scale, bool stretches, double nearEnd, double farEnd, int clear,
            double offset)
{
    if (stretches && nearEnd >= 0 && farEnd >= 0) {
        const int near = int(std::ceil(nearEnd * scale)), far = int(std::ceil(farEnd * scale));
        const int middle = 2;   // pixels: a filtered stretch samples its neighbour, itself alike
        const int pixels = near + middle + far;
        if (pixels + 2 * middle <= whole) {   // else the ends meet: nothing to stretch
            // Each end at the item's own edge, a pixel to a pixel: a whole picture of an item of a
            // fractional size is squeezed to its rounded size and cut there.
            // The far end starts on a whole pixel of the window: the software renderer rounds the
            // stretched middle's end and an unscaled part's start apart, and where the far end began
            // part of the way into a pixel a column (or row) of neither showed as a seam. The end
            // then lies less than half a pixel from the item's edge, as the edge itself does.
            const double point = 1 / scale;
            const double middleFrom = near * point;
            const double middleTo = (std::round(offset + (length - far * point) * scale) - offset) * point;
            return {pixels, pixels * point, scale,
                    {{0, double(clear + near), -clear * point, middleFrom},
                     {double(clear + near), double(clear + near + middle), middleFrom, middleTo},
                     {double(clear + near + middle), double(pixels + 2 * clear), middleTo, middleTo + (far + clear) * point}}};
        }
    }
    const double pixel = double(rounded) / whole;
    return {whole, length, whole / double(rounded), {{0, double(whole + 2 * clear), -clear * pixel, rounded + clear * pixel}}};
}

// Whether the picture is clear all over `area` (its pixels): a part that shows nothing is not drawn.
bool clearIn(const QImage& picture, const QRectF& area)
{
    if (!picture.hasAlphaChannel() || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect pixels = area.toAlignedRect() & picture.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(line + pixels.left(), line + pixels.right() + 1, [](QRgb pixel) { return pixel != 0; }))
            return false;
    }
    return true;
}

// The one opaque colour of the picture all over `area` (its pixels), if it has one; only small areas
// (a stretched sliver) are looked at.
QColor opaqueColourIn(const QImage& picture, const QRectF& area)
{
    const QRect pixels = area.toAlignedRect() & picture.rect();
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > 4096
        || (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32))
        return {};
    const QRgb first = reinterpret_cast<const QRgb*>(picture.constScanLine(pixels.top()))[pixels.left()];
    if (qAlpha(first) != 255)
        return {};
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(line + pixels.left(), line + pixels.right() + 1, [first](QRgb pixel) { return pixel != first; }))
            return {};
    }
    return QColor::fromRgb(first);
}

} // namespace

// How an item's picture is painted and shown: its painted pixels (clear border aside), the size
// `paint` draws at with the painter's pixels per point, and the parts it is shown in.
struct PaintedImageItem::Layout {
    QSize pixels;
    QSizeF paintSize;
    QSizeF perPoint;
    QList<Part> parts;   // one: the whole picture over the item; more: stretched

    bool stretched() const { return parts.size() > 1; }
};

PaintedImageItem::Layout PaintedImageItem::layoutFor(double scale, bool stretchable) const
{
    const QSize logical = logicalSize();
    const QSize whole = pixelSize(scale);
    const int clear = border();
    const Stretch how = stretchable && m_textureSize.isEmpty() ? stretch() : Stretch{};
    const QPointF at = window() ? mapToScene(QPointF(0, 0)) * scale : QPointF();
    const Axis across = axisOf(width(), logical.width(), whole.width(), scale, how.along & Qt::Horizontal,
                               how.ends.left(), how.ends.right(), clear, at.x());
    const Axis down = axisOf(height(), logical.height(), whole.height(), scale, how.along & Qt::Vertical,
                             how.ends.top(), how.ends.bottom(), clear, at.y());
    Layout layout;
    layout.pixels = QSize(across.pixels, down.pixels);
    layout.paintSize = QSizeF(across.paintLength, down.paintLength);
    layout.perPoint = QSizeF(across.perPoint, down.perPoint);
    for (const Axis::Span& row : down.spans) {
        for (const Axis::Span& column : across.spans)
            layout.parts.append({QRectF(QPointF(column.sourceFrom, row.sourceFrom), QPointF(column.sourceTo, row.sourceTo)),
                                 QRectF(QPointF(column.targetFrom, row.targetFrom), QPointF(column.targetTo, row.targetTo))});
    }
    return layout;
}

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
    if (m_holder)
        m_holder->forget();   // the scene graph deletes it later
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
    // The node shown in the window left is that window's to delete; the next window gets a new one.
    if (m_holder) {
        m_holder->forget();
        m_holder = nullptr;
    }
    m_watchedIn = window;
    if (window)
        ViewWatch::of(window)->add(this);
    const bool seen = window && isVisible() && seenInWindow();
    if (seen != m_inView) {
        m_inView = seen;
        Q_EMIT inViewChanged();
    }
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
    m_updateAsked = true;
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
    if (logicalSize().isEmpty())
        return {};
    return renderAt(layoutFor(scale, false));
}

void PaintedImageItem::paintWaiting(const std::function<void()>& paint)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    pool->reserveThread();
    pool->startOnReservedThread([&] {
        paint();
        done.release();
    });
    done.acquire();
}

bool PaintedImageItem::paintedOnPool() const
{
    const QQuickWindow* shownIn = window();
    return paintsOnPool() && drawsInSoftware(shownIn);
}

QImage PaintedImageItem::renderAt(const Layout& layout)
{
    const QSize pixels = layout.pixels;
    const int clear = border();
    QImage picture(pixels + QSize(2 * clear, 2 * clear),
                   m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(m_opaque ? QColor(m_fillColor.rgb()) : QColor(Qt::transparent));
    const bool smooth = antialiasing();
    m_paintSize = layout.stretched() ? layout.paintSize : QSizeF();
    const auto draw = [&] {
        QPainter painter(&picture);
        if (!m_opaque && m_fillColor.alpha() > 0) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(QPoint(clear, clear), pixels), m_fillColor);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (smooth)
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(clear, clear);
        painter.setClipRect(QRect(QPoint(0, 0), pixels));
        painter.scale(layout.perPoint.width(), layout.perPoint.height());
        paint(&painter);
    };
    if (paintedOnPool())
        paintWaiting(draw);
    else
        draw();
    m_paintSize = QSizeF();
    return picture;
}

QSGNode* PaintedImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    m_updateAsked = false;
    if (!window() || logicalSize().isEmpty()) {
        delete old;   // the holder lets the picture go
        letPictureGo();
        m_stale = true;
        return nullptr;
    }
    auto* holder = static_cast<Holder*>(old);   // this item only ever hands out its holder
    if (!holder) {
        holder = new Holder(this);
        m_holder = holder;
        m_stale = true;
    }
    show(*holder);
    return holder;
}

void PaintedImageItem::show(Holder& holder)
{
    QQuickWindow* const shownIn = window();
    if (!shownIn || !m_inView) {
        holder.empty();
        letPictureGo();
        m_stale = true;
        return;
    }
    if (!m_stale)
        return;
    m_stale = false;
    const double scale = shownIn->effectiveDevicePixelRatio() * resolution();
    QList<Part> parts;
    QImage picture = pictureInParts(scale, parts);
    const bool ownParts = !picture.isNull();
    if (ownParts) {
        letPictureGo();
    } else {
        const Layout layout = layoutFor(scale, true);
        parts = layout.parts;
        const QString look = sharedLook();
        if (look.isEmpty()) {
            picture = renderAt(layout);
            letPictureGo();
        } else {
            // A stretched picture is painted at its own smaller size: items of one look share it
            // whatever their size along the stretch.
            const QSize pixels = m_textureSize.isEmpty() ? QSize() : m_textureSize;
            const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6x%7|%8|%9%10")
                                    .arg(QLatin1String(metaObject()->className()), look)
                                    .arg(layout.paintSize.width())
                                    .arg(layout.paintSize.height())
                                    .arg(scale)
                                    .arg(pixels.width())
                                    .arg(pixels.height())
                                    .arg(m_fillColor.name(QColor::HexArgb))
                                    .arg(int(m_opaque))
                                    .arg(int(antialiasing()));
            picture = SharedPictures::shared().hold(m_sharedKey, key, [&] { return renderAt(layout); });
        }
    }
    holder.empty();   // the parts shown before, with their texture
    if (picture.isNull() || parts.isEmpty())
        return;
    // A picture of the item's own parts is scaled where it is smaller than the item.
    addParts(holder, *shownIn, picture, parts, ownParts && smooth() ? QSGTexture::Linear : filtering(*shownIn));
}

// The picture's parts as image nodes over one texture, added to `holder` (a part that shows nothing,
// such as an edge's clear middle, is left out). Unless the item is opaque, the clear border of the
// picture reaches past the item by one pixel: turned or scaled, the picture's edge is then blended by
// the texture's filtering instead of cut.
void PaintedImageItem::addParts(QSGNode& holder, QQuickWindow& shownIn, const QImage& picture, const QList<Part>& parts,
                                QSGTexture::Filtering filtering) const
{
    QList<Part> shown;
    for (const Part& part : parts) {
        if (parts.size() == 1 || !clearIn(picture, part.source))
            shown.append(part);
    }
    if (shown.isEmpty())
        return;
    // A stretched part of one opaque colour (a plate's middle) is that colour filled: the renderer
    // fills it instead of scaling a sliver of the picture over it, and knows nothing behind it shows.
    QList<QColor> plain(shown.size());
    qsizetype pictured = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        plain[i] = shown.size() > 1 ? opaqueColourIn(picture, shown[i].source) : QColor();
        pictured += plain[i].isValid() ? 0 : 1;
    }
    QSGTexture* texture = pictured > 0 ? shownIn.createTextureFromImage(picture) : nullptr;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Part& part = shown[i];
        if (plain[i].isValid()) {
            QSGRectangleNode* fill = shownIn.createRectangleNode();
            fill->setColor(plain[i]);
            fill->setRect(part.target);
            holder.appendChildNode(fill);
        } else {
            QSGImageNode* image = shownIn.createImageNode();
            image->setTexture(texture);
            image->setOwnsTexture(--pictured == 0);   // the last one goes last
            image->setFiltering(filtering);
            image->setSourceRect(part.source);
            image->setRect(part.target);
            holder.appendChildNode(image);
        }
    }
}

QSGTexture::Filtering PaintedImageItem::filtering(QQuickWindow& shownIn) const
{
    if (!smooth())
        return QSGTexture::Nearest;
    if (resolution() != 1)
        return QSGTexture::Linear;   // scaled up on screen
    // The software renderer drew painted items' pictures unfiltered: keep that look, but for a turned
    // item, whose edge (the clear border) the filter smooths.
    if (!drawsInSoftware(&shownIn))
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
    // A stretched picture's far end sits on a whole pixel of the window (see axisOf): moved by a
    // fraction of a pixel, its parts are laid out again (a shared picture is not painted again).
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const auto fraction = [scale](double at) { return at * scale - std::floor(at * scale); };
    if (newGeometry.size() != oldGeometry.size()
        || (stretch().along && (fraction(newGeometry.x()) != fraction(oldGeometry.x())
                                || fraction(newGeometry.y()) != fraction(oldGeometry.y()))))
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

#include "moc_PaintedImageItem.cpp"
