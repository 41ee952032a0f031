#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QQuickItem>
#include <QSGTexture>

#include <functional>

namespace qm {

// A drawn item: paints itself with QPainter into an image and shows that image through one texture
// node. It stands where a QQuickPaintedItem would, for one reason: under the software scene graph a
// painted item keeps its picture twice (its pixmap, and the copy its first paint detaches from the
// texture that shares it), and the window shows a hundred and more drawn items. Here the texture is
// made from the painted image itself (under the software renderer it shares the image's pixels; under
// a GPU it is uploaded and the image let go), so the picture is held once.
//
// An item whose picture is the same for many instances names its look (`sharedLook`: everything the
// picture depends on but the item's size and pixel ratio, which are added): items of one look share
// one picture, painted once, through SharedPictures. An item not visible (itself or through a parent:
// a hidden page, a closed popup) holds no picture; shown again, it paints again.
//
// An item whose picture is alike all along its middle (a plate with rounded corners over a plain or
// top-down fill) says so (`stretch`): its picture is painted at a smaller size, its two ends and a
// sliver of the middle, and shown as parts of that one texture, the middle stretched by the scene
// graph; items of one look then share one small picture whatever their size. An item may also make a
// smaller picture of its own and say where its parts go (`pictureInParts`).
//
// The picture is painted at the window's device pixel ratio (or at `textureSize`, when set) while the
// scene graph syncs, the GUI thread waiting; `paint` may read the item's state. Call update() after
// anything the picture shows changed. Nothing fails: an empty item shows nothing.
class PaintedImageItem : public QQuickItem {
    Q_OBJECT
public:
    explicit PaintedImageItem(QQuickItem* parent = nullptr);
    ~PaintedImageItem() override;

    // Draws the picture in the item's logical coordinates (the painter is scaled to the pixels).
    virtual void paint(QPainter* painter) = 0;

    // The picture is painted again, all of it (`dirty` names what changed; it is drawn whole).
    void update(const QRect& dirty);

    // An opaque item paints every pixel: its picture starts from `fillColor` made opaque.
    bool opaquePainting() const { return m_opaque; }
    void setOpaquePainting(bool opaque);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& colour);
    // The picture's size in pixels; empty (the default): the item's size at the window's pixel ratio.
    QSize textureSize() const { return m_textureSize; }
    void setTextureSize(const QSize& pixels);

    // Whether the item is shown and in the window's view (false while it has no window); brought
    // up to date as the scene graph starts each sync. inViewChanged() tells a change; it comes from
    // the thread that syncs (under a GPU the render thread), so connect across threads with a context
    // object of the GUI thread.
    bool inView() const { return m_inView; }

    // The picture as painted for the item's size at `scale` pixels per point (or at textureSize),
    // without touching the scene graph. Unless the item is opaque, one clear pixel surrounds it: the
    // node shows that border just outside the item, so a turned item's edge is smooth.
    QImage render(double scale);

    // A part of a picture shown in parts: the picture's pixels in `source` (clear border included)
    // shown over `target`, in the item's points.
    struct Part {
        QRectF source;
        QRectF target;
    };

public Q_SLOTS:
    void update();

protected:
    // How the picture may be stretched: along `along`, the picture is alike (column for column when
    // along Qt::Horizontal, row for row when along Qt::Vertical) but for `ends`, the points from
    // each edge where it differs (left and right, top and bottom). Nothing (the default): never.
    struct Stretch {
        Qt::Orientations along;
        QMarginsF ends;
    };
    virtual Stretch stretch() const { return {}; }
    // The size `paint` draws at: the item's, or the smaller one a stretched picture is painted at.
    QSizeF paintSize() const { return m_paintSize.isEmpty() ? size() : m_paintSize; }
    // For an item that makes a smaller picture its own way: the picture at `scale` pixels per point
    // and where its parts show (filtered when scaled). Null (the default): the item's picture is
    // painted by `paint`. Not for items that share their look.
    virtual QImage pictureInParts(double scale, QList<Part>& parts)
    {
        Q_UNUSED(scale);
        Q_UNUSED(parts);
        return {};
    }

    // Whether `paint` may run on a thread of the global pool while the thread that syncs the scene
    // graph waits, under the software renderer (see paintWaiting). For items whose painting reads
    // only their own state and draws shapes, pictures and text with QPainter. False (the default):
    // painted where the sync runs.
    virtual bool paintsOnPool() const { return false; }
    // Runs `paint` (a QPainter drawing into an image) on a reserved thread of the global pool and waits
    // for it. QPainter's raster engine cuts each large fill into slices for the global pool's threads
    // and waits for them, unless it already runs on one of them: from the GUI thread, with the pool
    // busy (the silk's decoding, the staged dashboard's frames), every fill waited behind that work,
    // and even on an idle pool the hand-overs cost several times the drawing. A reserved thread
    // starts at once, whatever the pool is doing, and fills serially.
    static void paintWaiting(const std::function<void()>& paint);
    // Whether this item's picture is painted on the pool (paintsOnPool, shown by the software renderer).
    bool paintedOnPool() const;
    // The look this item shares with others of its kind; empty: its picture is its own.
    virtual QString sharedLook() const { return {}; }
    // The share of the window's pixel ratio the picture is painted at (1: every pixel; 0.5: half
    // the pixels each way, scaled up on screen with filtering).
    virtual double resolution() const { return 1; }
    // A look made of values (numbers, colours, strings, lists of them), for sharedLook.
    static QString lookOf(const QVariantList& values);

Q_SIGNALS:
    void inViewChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void releaseResources() override;

private:
    struct Layout;
    Layout layoutFor(double scale, bool stretchable) const;
    QImage renderAt(const Layout& layout);
    class Holder;
    // Paints the picture into `holder` (or empties it, out of view); the scene graph syncs meanwhile.
    void show(Holder& holder);
    void addParts(QSGNode& holder, QQuickWindow& shownIn, const QImage& picture, const QList<Part>& parts,
                  QSGTexture::Filtering filtering) const;
    QSize logicalSize() const;
    QSize pixelSize(double scale) const;   // the painted area, without the clear border
    int border() const;
    QSGTexture::Filtering filtering(QQuickWindow& shownIn) const;
    void letPictureGo();
    void watchIn(QQuickWindow* window);
    bool seenInWindow() const;   // not clipped away by a parent, and inside the window
    friend class ViewWatch;

    bool m_opaque = false;
    QColor m_fillColor = Qt::transparent;
    QSize m_textureSize;
    QSizeF m_paintSize;   // while a stretched picture is painted: the size it is painted at
    bool m_stale = true;   // the node no longer shows the item's picture
    QString m_sharedKey;   // the shared picture this item holds, if any
    bool m_inView = false;
    bool m_updateAsked = false;   // update() was called: updatePaintNode comes at the next sync
    Holder* m_holder = nullptr;   // the node the scene graph holds, while it holds one
    QPointer<QQuickWindow> m_watchedIn;   // the window whose watch holds this item
};

} // namespace qm
