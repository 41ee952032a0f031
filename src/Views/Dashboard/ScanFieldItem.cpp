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
    m_born = now() + 0.35;
    m_stageSince = now();
    m_timer.setInterval(1000 / 30);
    connect(&m_timer, &QTimer::timeout, this, [this] {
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
    if (const Clock& clock = scanFieldItemClock())
        return clock();
    static QElapsedTimer steady = [] { QElapsedTimer t; t.start(); return t; }();
    return double(steady.nsecsElapsed()) / 1e9;
}

void ScanFieldItem::setStage(int stage)
{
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

// The frame is drawn here, on the GUI thread (the palette lives there); paint() only shows it.
void ScanFieldItem::updatePolish()
{
    const QSizeF size(width(), height());
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The canvas is kept from frame to frame (paint() only reads it while this thread waits).
    const QSize pixels = (size * dpr).toSize();
    if (pixels.isEmpty()) {
        m_image = {};
        return;
    }
    if (m_image.size() != pixels || m_image.devicePixelRatio() != dpr) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
    }
    QImage& image = m_image;
    image.fill(Qt::transparent);
    ScanFieldFrame frame;
    frame.stage = DuplicateProgress::Stage(std::clamp(m_stage, 0, 2));
    frame.fraction = m_fraction;
    if (m_timer.isActive()) {
        const double t = now();
        frame.age = t - m_born;
        frame.stageAge = t - m_stageSince;
        frame.confirmations = &m_confirmations;
    }
    QElapsedTimer cost;
    cost.start();
    if (m_mask.size() != image.size() || m_mask.devicePixelRatio() != dpr || m_maskCorner != m_cornerClear) {
        m_mask = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(dpr);
        m_maskCorner = m_cornerClear;
        m_mask.fill(Qt::white);
        QPainter m(&m_mask);
        m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(QPointF(0, 0), QPointF(0, size.height()));
        fade.setStops({{0, Qt::white}, {0.9, Qt::white}, {1, Qt::transparent}});
        m.fillRect(QRectF(QPointF(0, 0), size), fade);
        if (m_cornerClear) {
            QRadialGradient corner(QPointF(0, 0), 380);
            corner.setStops({{0, Qt::transparent}, {0.5, Qt::transparent}, {1, Qt::white}});
            m.fillRect(QRectF(QPointF(0, 0), size), corner);
        }
    }
    {
        QPainter p(&image);
        ScanFieldPainter::draw(p, size, frame, ElementStyle::current().light, &m_pages);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPointF(0, 0), m_mask);
    }
    // A slow machine gets fewer frames rather than a busy window: drawing takes at most a third of it.
    m_timer.setInterval(std::max(1000 / 30, int(3 * cost.elapsed())));
    ++m_frames;
    update();
    Q_EMIT framesChanged();
}

void ScanFieldItem::paint(QPainter* painter)
{
    if (!m_image.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

} // namespace qm
