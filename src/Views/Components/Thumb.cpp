/*
 * Draws one file's picture and drives the load that improves it. Setters that touch the record or
 * the side go through keyMayHaveChanged(), which drops the stored key and, in an exposed window,
 * leaves the rest to updatePolish(). pictureMayHaveChanged() then repaints and may call restart(),
 * which delivers an icon, asks for a remembered preview and, failing that, lets the timer call
 * render(). Results enter through deliver() while their generation is current. paint(),
 * sharedLook() and showsPreview() take their picture from artwork(), so they agree on what is
 * shown.
 */
#include "Thumb.h"

#include "Core/Settings/AppSettings.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

Thumb::Thumb(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
    m_patience.setSingleShot(true);
    m_patience.setInterval(std::chrono::milliseconds(120));
}

Thumb::~Thumb()
{
    cancel();
}

// Unlike the single-field setters, this does not compare first: setting an equal record still
// signals and checks for a load.
void Thumb::setItem(const FileItem& item)
{
    m_item = item;
    Q_EMIT itemChanged();
    keyMayHaveChanged();
}

void Thumb::setPath(const QString& path)
{
    if (path == m_item.path)
        return;
    m_item.path = path;
    // The name follows the path: "/a/b.png" gives "b.png".
    m_item.name = path.section(QLatin1Char('/'), -1);
    Q_EMIT itemChanged();
    keyMayHaveChanged();
}

void Thumb::setModified(const QDateTime& modified)
{
    if (modified == m_item.modified)
        return;
    m_item.modified = modified;
    Q_EMIT itemChanged();
    keyMayHaveChanged();
}

void Thumb::setFileSize(qint64 size)
{
    if (size == m_item.size)
        return;
    m_item.size = size;
    Q_EMIT itemChanged();
    keyMayHaveChanged();
}

void Thumb::setIsPackage(bool isPackage)
{
    if (isPackage == m_item.isPackage)
        return;
    m_item.isPackage = isPackage;
    Q_EMIT itemChanged();
    keyMayHaveChanged();
}

void Thumb::setIsDirectory(bool isDirectory)
{
    if (isDirectory == m_item.isDirectory)
        return;
    m_item.isDirectory = isDirectory;
    if (isDirectory)
        m_item.kind = FileKind::folder;
    Q_EMIT itemChanged();
    m_taskLive = false; // as for the kind
    keyMayHaveChanged();
}

void Thumb::setKind(int kind)
{
    if (kind == int(m_item.kind) || kind < 0 || kind > int(FileKind::other))
        return;
    m_item.kind = FileKind(FileKind::Value(kind));
    Q_EMIT itemChanged();
    // The kind decides whether a preview is asked for at all, though the key stays the same: a
    // load started before the kind arrived (delegates set their properties in any order) gave up.
    m_taskLive = false;
    keyMayHaveChanged();
}

void Thumb::setSide(qreal side)
{
    if (qFuzzyCompare(side, m_side))
        return;
    m_side = side;
    setImplicitSize(side, side);
    Q_EMIT sideChanged();
    keyMayHaveChanged();
}

void Thumb::setCorner(qreal corner)
{
    if (qFuzzyCompare(corner, m_corner))
        return;
    m_corner = corner;
    Q_EMIT cornerChanged();
    update();
}

void Thumb::setWashColor(const QColor& colour)
{
    if (colour == m_wash)
        return;
    m_wash = colour;
    Q_EMIT washColorChanged();
    update();
}

std::optional<Artwork> Thumb::artwork() const
{
    const ThumbKey current = key();
    // The key is compared on every read, so a picture loaded for an earlier record or side stays
    // stored but is passed over until deliver() replaces it.
    if (m_loaded && m_loaded->key == current)
        return m_loaded->artwork;
    ThumbSource& source = ThumbSource::shared();
    if (auto hit = source.peek(current))
        return hit;
    if (m_item.path.isEmpty())
        return std::nullopt;
    return source.cachedIcon(m_item.path, m_side, m_item.isPackage);
}

bool Thumb::showsPreview() const
{
    const auto picture = artwork();
    return picture && !picture->isIcon;
}

bool Thumb::onScreen() const
{
    return window() != nullptr && isVisible();
}

void Thumb::itemChange(ItemChange change, const ItemChangeData& data)
{
    PaintedImageItem::itemChange(change, data);
    // Leaving the screen cancels the load and clears m_taskLive, so coming back under the same key
    // starts a new one.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        if (onScreen())
            keyMayHaveChanged();
        else
            cancel();
    }
}

bool Thumb::loadWanted() const
{
    // The last test keeps repeated polishes and signals from restarting a load that already ran or
    // is running for this key.
    return onScreen() && !m_item.path.isEmpty() && m_side > 0 && !(m_taskLive && m_taskKey == key());
}

void Thumb::keyMayHaveChanged()
{
    // This has to come first, because artwork(), loadWanted() and restart() all read key() and
    // would otherwise work with the previous record.
    m_key.reset();
    // In a window that draws, the picture changes (and its load starts) when the window is next
    // polished, before that frame: a cell reused by a scroll sets the record's fields one at a time,
    // and each would otherwise ask for a picture (and start and cancel a load) of its own.
    if (onScreen() && window()->isExposed()) {
        m_keyPending = true;
        polish();
        return;
    }
    pictureMayHaveChanged();
}

void Thumb::pictureMayHaveChanged()
{
    // Cleared before the signal, so that a change made by a handler of pictureChanged() can mark
    // the picture pending again.
    m_keyPending = false;
    update();
    Q_EMIT pictureChanged();
    if (loadWanted())
        restart();
}

void Thumb::updatePolish()
{
    PaintedImageItem::updatePolish();
    if (m_keyPending)
        pictureMayHaveChanged();
    else if (loadWanted())
        restart();
}

// Requests already handed to the source are not withdrawn; raising the generation makes their
// callbacks return without effect.
void Thumb::cancel()
{
    ++m_generation;
    m_taskLive = false;
    m_patience.stop();
    // restart() connects a new lambda for each wait, so old connections must go or they would pile
    // up on the timer.
    m_patience.disconnect(this);
}

void Thumb::restart()
{
    cancel();
    // Read after cancel() has raised it; a number taken earlier would make this load's own
    // callbacks look outdated.
    const quint64 generation = m_generation;
    const ThumbKey current = key();
    m_taskKey = current;
    m_taskLive = true;
    ThumbSource& source = ThumbSource::shared();

    // Nothing needs delivering here, since artwork() finds the same memory entry by itself.
    if (source.peek(current)) {
        return;
    }
    // The icon comes before the preview checks, so folders and switched-off previews still get
    // one. The last argument keeps it from replacing a preview already loaded under this key, as
    // when the view returns to the screen.
    deliver(generation, current, source.icon(m_item.path, m_side, m_item.isPackage), true);
    if (!AppSettings::shared().generatePreviews() || !source.isPreviewable(m_item))
        return;
    source.remembered(m_item, m_side, this, [this, generation, current](std::optional<Artwork> found) {
        if (generation != m_generation)
            return;
        if (found) {
            deliver(generation, current, std::move(*found), false);
            return;
        }
        connect(&m_patience, &QTimer::timeout, this, [this, generation] { render(generation); });
        m_patience.start();
    });
}

void Thumb::render(quint64 generation)
{
    if (generation != m_generation)
        return;
    // m_taskKey still belongs to this generation, because only restart() sets it, right after
    // raising the number.
    const ThumbKey current = m_taskKey;
    ThumbSource::shared().preview(m_item.path, current, m_side, this,
                                  [this, generation, current](std::optional<Artwork> rendered) {
                                      if (generation != m_generation)
                                          return;
                                      if (rendered)
                                          deliver(generation, current, std::move(*rendered), false);
                                  });
}

// The one place that fills m_loaded. With `onlyWhenNew`, a picture already held under the same key
// stays; without it, a preview replaces the icon held under that key.
void Thumb::deliver(quint64 generation, const ThumbKey& key, Artwork artwork, bool onlyWhenNew)
{
    if (generation != m_generation)
        return;
    if (onlyWhenNew && m_loaded && m_loaded->key == key)
        return;
    m_loaded = Loaded{key, std::move(artwork)};
    update();
    Q_EMIT pictureChanged();
}

QString Thumb::sharedLook() const
{
    const std::optional<Artwork> picture = artwork();
    if (picture && !picture->isIcon)
        return {};
    // An icon image is one in the cache's table, shared by every file of its type: its cache key
    // names the pixels.
    const qint64 icon = picture && !picture->image.isNull() ? picture->image.cacheKey() : 0;
    return lookOf({icon, m_side, m_corner, m_wash});
}

void Thumb::paint(QPainter* painter)
{
    // Until a side is set, the square takes the item's shorter edge and sits in the middle: a 60
    // by 40 item gets a 40 square starting at x 10.
    const qreal side = m_side > 0 ? m_side : qMin(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath shape;
    shape.addRoundedRect(square, m_corner, m_corner);
    const std::optional<Artwork> picture = artwork();
    const bool plain = !picture || picture->isIcon;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    painter->setClipPath(shape);
    if (plain) {
        QColor wash = m_wash;
        wash.setAlphaF(0.06f);
        painter->fillRect(square, wash);
    }
    if (picture && !picture->image.isNull()) {
        const QImage& image = picture->image;
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (picture->isIcon) {
            // Fitted inside an inset of 8 % of the side.
            const QRectF inner = square.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08);
            // With a side of 100 the inset square is 84 wide, so a 64 by 32 icon is drawn at 84 by
            // 42.
            QSizeF fitted = QSizeF(image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            painter->drawImage(QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        } else {
            // Filling the square, the overflow cut by the clip.
            QSizeF filled = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
            // A 200 by 100 preview in a square of 100 keeps its 200 by 100 size, and the clip cuts
            // 50 from the left and right.
            painter->drawImage(QRectF(square.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), image);
        }
    }
    // Drops the clip before the edge is stroked, while antialiasing, set before save(), stays on.
    painter->restore();
    QColor edge = m_wash;
    edge.setAlphaF(plain ? 0.10f : 0.07f);
    QPainterPath inner;
    // Half a unit of inset keeps the 1 wide pen inside the square. The radius shrinks with it, 6
    // to 5.5, and qMax stops a corner of 0 from going negative.
    inner.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), qMax(0.0, m_corner - 0.5), qMax(0.0, m_corner - 0.5));
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(inner);
}

} // namespace qm

#include "moc_Thumb.cpp"
