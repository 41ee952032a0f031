/*
 * Draws an animated progress picture into an image and shows that image. While motion is on and
 * the item is on screen a timer asks for polishes; updatePolish() draws a frame into one of two
 * canvases, and paint() or pictureInParts() then hands that canvas out. reconsider() decides
 * whether the timer runs and, for an item off screen, watches the window's frames for its return.
 * Animation ages are differences of now(), whose clock can be replaced.
 */
#include "ScanFieldItem.h"

#include "ScanFieldPainter.h"

#include "Core/Tiles/DashboardLight.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QQuickWindow>

namespace qm {

namespace {

ScanFieldItem::Clock& scanFieldItemClock()
{
    static ScanFieldItem::Clock clock;
    return clock;
}

} // namespace

ScanFieldItem::ScanFieldItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    // The canvas is shown pixel for pixel, unfiltered, as a drawn item's picture always was.
    setSmooth(false);
    // Set 0.35 seconds ahead, so a frame's age starts negative: 0.1 seconds after creation it is
    // -0.25.
    m_born = now() + 0.35;
    m_stageSince = now();
    m_timer.setInterval(1000 / 30);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Tested on each tick because scrolling moves an ancestor, which reaches neither
        // itemChange() nor geometryChange() of this item.
        if (!onScreen()) {
            reconsider();
            return;
        }
        polish();
    });
    connect(this, &ScanFieldItem::inputsChanged, this, [this] {
        polish();
        reconsider();
    });
}

void ScanFieldItem::setClock(Clock clock) { scanFieldItemClock() = std::move(clock); }

double ScanFieldItem::now()
{
    // An empty clock passed to setClock() brings back the steady one. That one counts from its
    // first use, so its values mean something as differences, not as times of day.
    if (const Clock& clock = scanFieldItemClock())
        return clock();
    static QElapsedTimer steady = [] { QElapsedTimer t; t.start(); return t; }();
    return double(steady.nsecsElapsed()) / 1e9;
}

void ScanFieldItem::setStage(int stage)
{
    // Setting the same stage again must not restart its age or drop its confirmations, which
    // belong to the stage that is running.
    if (stage == m_stage)
        return;
    m_stage = stage;
    m_stageSince = now();
    m_confirmations.clear();
    Q_EMIT inputsChanged();
}

void ScanFieldItem::setMotion(bool on)
{
    if (on == m_motion)
        return;
    m_motion = on;
    Q_EMIT inputsChanged();
}

bool ScanFieldItem::onScreen() const
{
    const QQuickWindow* w = window();
    if (!w || !w->isVisible() || !isVisible() || width() <= 0 || height() <= 0)
        return false;
    // Compared in scene coordinates, so the offsets of ancestors count; an item that is partly in
    // view is on screen.
    const QRectF inScene = mapRectToScene(QRectF(0, 0, width(), height()));
    return inScene.intersects(QRectF(0, 0, w->width(), w->height()));
}

void ScanFieldItem::reconsider()
{
    const bool was = m_timer.isActive();
    const bool shown = onScreen();
    if (m_motion && shown)
        m_timer.start();
    else
        m_timer.stop();
    // Off screen but otherwise live: look again whenever the window draws (a scroll brings it back).
    disconnect(m_watch);
    // The old connection is dropped above on each call, so there is one watch at most. When the
    // item comes back, the nested reconsider() removes the watch and starts the timer.
    if (m_motion && !shown && window())
        m_watch = connect(window(), &QQuickWindow::afterAnimating, this, [this] {
            if (onScreen())
                reconsider();
        });
    if (was != m_timer.isActive())
        Q_EMIT tickingChanged();
}

void ScanFieldItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    PaintedImageItem::itemChange(change, data);
    // Queued, so the timer is decided from the event loop after the scene has finished this
    // change.
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        QMetaObject::invokeMethod(this, &ScanFieldItem::reconsider, Qt::QueuedConnection);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        polish();
}

void ScanFieldItem::geometryChange(const QRectF& next, const QRectF& old)
{
    PaintedImageItem::geometryChange(next, old);
    polish();
}

namespace {

// `canvas` (painted by `p`) times the mask's alpha where the mask is not opaque (its rows' `spans`),
// in bands of 64 rows: laid over the whole canvas, the mask touched every pixel and the painter
// handed the canvas to its helper threads.
void applyMask(QPainter& p, const QImage& mask, const QList<std::pair<int, int>>& spans)
{
    // Spans and mask are counted in device pixels while the painter works in logical units, hence
    // the target is divided by the ratio and the source is not.
    const double ratio = mask.devicePixelRatio();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (int top = 0; top < spans.size(); top += 64) {
        int first = mask.width(), last = -1;
        for (int y = top; y < std::min<int>(top + 64, int(spans.size())); ++y) {
            first = std::min(first, spans[y].first);
            last = std::max(last, spans[y].second);
        }
        // A fully opaque row carries the span {width, width - 1}, so a band made of such rows ends
        // with first past last and needs no masking.
        if (first > last)
            continue;
        // The last band may be shorter: 150 rows give 64, 64 and 22.
        const QRect pixels(first, top, last - first + 1, std::min<int>(64, int(spans.size()) - top));
        p.drawImage(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio), mask, QRectF(pixels));
    }
    p.restore();
}

} // namespace

// The frame is drawn here, on the GUI thread (the palette lives there); paint() only shows it.
void ScanFieldItem::updatePolish()
{
    const QSizeF size(width(), height());
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The canvas is kept from frame to frame (paint() only reads it while this thread waits).
    const QSize pixels = (size * dpr).toSize();
    if (pixels.isEmpty()) {
        m_canvases[0] = m_canvases[1] = {};
        return;
    }
    // Draws into the canvas that is not being shown. After a resize the two are replaced one by
    // one, each on its own turn, which is why the size is tested per canvas.
    m_shown = 1 - m_shown;
    QImage& image = m_canvases[m_shown];
    if (image.size() != pixels || image.devicePixelRatio() != dpr) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
    }
    // A reused canvas still holds the frame before last.
    image.fill(Qt::transparent);
    ScanFieldFrame frame;
    frame.stage = DuplicateProgress::Stage(std::clamp(m_stage, 0, 2));
    frame.fraction = m_fraction;
    // With the timer stopped the frame keeps its default ages and gets no confirmations, which
    // makes it a still picture.
    if (m_timer.isActive()) {
        const double t = now();
        frame.age = t - m_born;
        frame.stageAge = t - m_stageSince;
        frame.confirmations = &m_confirmations;
    }
    QElapsedTimer cost;
    // The time measured takes in both the mask and the painting, and three times it sets the
    // timer: 12 ms gives an interval of 36, while 5 ms stays at the floor of 33.
    cost.start();
    // The mask depends on pixel size, ratio and the corner setting, so it is kept until one of
    // them changes.
    if (m_mask.size() != image.size() || m_mask.devicePixelRatio() != dpr || m_maskCorner != m_cornerClear) {
        m_mask = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(dpr);
        m_maskCorner = m_cornerClear;
        m_mask.fill(Qt::white);
        QPainter m(&m_mask);
        m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(QPointF(0, 0), QPointF(0, size.height()));
        // Opaque down to 90% of the height, then fading out: from 360 to 400 in a height of 400.
        fade.setStops({{0, Qt::white}, {0.9, Qt::white}, {1, Qt::transparent}});
        m.fillRect(QRectF(QPointF(0, 0), size), fade);
        if (m_cornerClear) {
            QRadialGradient corner(QPointF(0, 0), 380);
            // Fully clear up to 190 from the top left corner, half the radius, then rising to
            // opaque at 380.
            corner.setStops({{0, Qt::transparent}, {0.5, Qt::transparent}, {1, Qt::white}});
            m.fillRect(QRectF(QPointF(0, 0), size), corner);
        }
        m.end();
        m_maskSpans.resize(m_mask.height());
        for (int y = 0; y < m_mask.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y));
            int first = 0, last = m_mask.width() - 1;
            // The two scans close in from both sides on the pixels that are not opaque. In a fully
            // opaque row the first runs to the width and the second does not move, which gives the
            // empty span applyMask() skips.
            while (first <= last && qAlpha(line[first]) == 255)
                ++first;
            while (last >= first && qAlpha(line[last]) == 255)
                --last;
            m_maskSpans[y] = {first, last};
        }
    }
    {
        QPainter p(&image);
        ScanFieldPainter::draw(p, size, frame, ElementStyle::current().light, &m_pages);
        applyMask(p, m_mask, m_maskSpans);
    }
    // A slow machine gets fewer frames rather than a busy window: drawing takes at most a third of it.
    m_timer.setInterval(std::max(1000 / 30, int(3 * cost.elapsed())));
    ++m_frames;
    update();
    Q_EMIT framesChanged();
}

QImage ScanFieldItem::pictureInParts(double, QList<Part>& parts)
{
    const QImage& image = m_canvases[m_shown];
    if (image.isNull())
        return {};
    // The source is given in image pixels and the target in item units, so a dense screen's larger
    // image still fills the item exactly.
    parts = {Part{QRectF(QPointF(0, 0), QSizeF(image.size())), QRectF(0, 0, width(), height())}};
    return image;
}

void ScanFieldItem::paint(QPainter* painter)
{
    const QImage& image = m_canvases[m_shown];
    if (!image.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), image);
}

} // namespace qm

#include "moc_ScanFieldItem.cpp"
