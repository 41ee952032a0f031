/*
 * Animates a dashboard scene and shows it as a finished picture, painted on a pool thread where
 * possible. updatePacing() decides whether the timer runs; each tick, advanceFrame() asks the
 * model for a frame, and paintAway() sends a snapshot of it to the pool. The result returns
 * through the mailbox to take(), and paint() copies it out, painting on the spot only when no
 * picture fits the item. Tinted copies of the library are made on the pool too, and the old
 * pictures serve until they arrive. Painting works from snapshots alone, so it never reads the
 * item's members.
 */
#include "DashboardSceneItem.h"

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/ShadowBlur.h"
#include "Core/OnboardingStage/DashboardLibrary.h"
#include "Core/Settings/AppSettings.h"
#include "DashboardScenePainter.h"
#include "OnboardingDashboardAssets.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QThread>

#include <cmath>
#include <utility>

namespace qm {

DashboardSceneItem::DashboardSceneItem(QQuickItem* parent)
    : PaintedImageItem(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_clock.start();
    m_timer.setInterval(tickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DashboardSceneItem::advanceFrame);
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::accentChanged, this, &DashboardSceneItem::readAccent);
    connect(&settings, &AppSettings::colorIntensityChanged, this, &DashboardSceneItem::readAccent);
    readAccent();
    OnboardingDashboardAssets& assets = OnboardingDashboardAssets::shared();
    connect(&assets, &OnboardingDashboardAssets::libraryChanged, this, &DashboardSceneItem::takeLibrary);
    // The library may have been loaded before this item existed, in which case no signal would
    // come.
    takeLibrary();
}

DashboardSceneItem::~DashboardSceneItem()
{
    // Pool jobs still under way hold `this` in their replies, so the mailbox they answer through
    // is closed first.
    m_mailbox->close();
}

void DashboardSceneItem::componentComplete()
{
    PaintedImageItem::componentComplete();
    OnboardingDashboardAssets::shared().preload();
    updatePacing();
}

void DashboardSceneItem::setArrival(double v)
{
    if (v == m_arrival)
        return;
    // Nothing is repainted here: the next advanceFrame() hands the value to the model.
    m_arrival = v;
    Q_EMIT inputsChanged();
}

void DashboardSceneItem::setRunning(bool v)
{
    if (v == m_running)
        return;
    m_running = v;
    Q_EMIT inputsChanged();
    updatePacing();
}

void DashboardSceneItem::setReduceMotion(bool v)
{
    if (v == m_reduceMotion)
        return;
    m_reduceMotion = v;
    Q_EMIT inputsChanged();
}

void DashboardSceneItem::setRich(bool v)
{
    if (v == m_rich)
        return;
    m_rich = v;
    Q_EMIT inputsChanged();
    // Repaints the current frame in the other style without moving the animation on.
    paintAway();
}

void DashboardSceneItem::setInset(double v)
{
    if (v == m_inset)
        return;
    m_inset = v;
    Q_EMIT inputsChanged();
    // The inset takes its share from both sides, so the scene size changes and updatePacing()
    // draws a frame for it, even when paused.
    updatePacing();
}

void DashboardSceneItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    PaintedImageItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Drops the old window's signal, so that an item moved to another window no longer follows
        // the first one.
        if (m_window)
            disconnect(m_window, nullptr, this, nullptr);
        m_window = value.window;
        if (m_window)
            connect(m_window, &QWindow::visibilityChanged, this, &DashboardSceneItem::updatePacing);
    }
    // Comes after m_window is replaced, since updatePacing() reads the new window's state.
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updatePacing();
}

void DashboardSceneItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    PaintedImageItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        updatePacing();
}

QSizeF DashboardSceneItem::sceneSize() const
{
    return {width() - 2 * m_inset, height() - 2 * m_inset};
}

// The one place that starts and stops the timer. It must run after any change to visibility,
// window, size, inset, accent or `running`. Hiding lets go of the picture's image but keeps its
// halo, which the next painting can use again.
void DashboardSceneItem::updatePacing()
{
    const QSizeF size = sceneSize();
    const bool shown = isVisible() && m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized
                       && m_window->visibility() != QWindow::Hidden && size.width() > 1 && size.height() > 1;
    // A scene shown for the first time draws its first frame at once, ticking or not; one not shown
    // holds no picture.
    if (!shown)
        m_picture.image = QImage();
    if (shown && (!m_frame || m_frame->size != size))
        advanceFrame();
    // A paused timeline still plays an accent change to its end, then stops again.
    const bool tick = shown && (m_running || !m_model.accentSettledOn(m_accent));
    // Going on only when the state flips keeps tickingChanged to real starts and stops.
    if (tick == m_timer.isActive())
        return;
    if (tick)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT tickingChanged();
}

void DashboardSceneItem::readAccent()
{
    const AppSettings& settings = AppSettings::shared();
    const AccentPalette palette = AccentPalette::resolve(settings.accent(), ColourDial::fromSetting(settings.colorIntensity()));
    m_accent = DashboardAccent::fromAmbience(palette.ambience);
    updatePacing();
}

void DashboardSceneItem::advanceFrame()
{
    const QSizeF size = sceneSize();
    // Written as a negated comparison so that a NaN size is turned away as well.
    if (!(size.width() > 1) || !(size.height() > 1))
        return;
    // The clock runs from construction and does not pause with the timer, so the time given to the
    // model can jump after a rest.
    m_frame = m_model.advance(m_arrival, m_clock.nsecsElapsed() / 1e9, size, m_reduceMotion, m_accent);
    ++m_frames;
    askTint();
    paintAway();
    Q_EMIT advanced();
    // While paused, the timer runs only for an accent fade, so each frame checks whether the fade
    // has settled and the timer can stop.
    if (!m_running)
        updatePacing();
}

void DashboardSceneItem::takeLibrary()
{
    std::shared_ptr<const DashboardLibrary> library = OnboardingDashboardAssets::shared().library();
    // Null means that nothing is loaded yet; the same pointer means that there is nothing new.
    if (!library || library == m_library)
        return;
    m_library = std::move(library);
    // The tint and both keys belong to the old library. If the keys stayed, askTint() would find a
    // match and never tint the new pictures.
    m_tinted.reset();
    m_tintKey.reset();
    m_tintAsked.reset();
    askTint();
    paintAway();
    Q_EMIT picturesChanged();
}

// Works on a copy and starts from the untinted library, so successive accents don't add up their
// shifts.
DashboardLibrary DashboardSceneItem::tintedLibrary(const DashboardLibrary& library, double hueShift, double saturation)
{
    DashboardLibrary out = library;
    for (auto& [name, card] : out.cards) {
        card.base = DashboardLibrary::tinted(card.base, hueShift, saturation);
        for (QImage& crop : card.crops)
            crop = DashboardLibrary::tinted(crop, hueShift, saturation);
    }
    out.topbar = DashboardLibrary::tinted(out.topbar, hueShift, saturation);
    return out;
}

void DashboardSceneItem::askTint()
{
    // The pictures follow the accent the scene fades to; the fade's other colours follow it frame by frame.
    if (!m_library || !m_model.accentTarget())
        return;
    const DashboardAccent& target = *m_model.accentTarget();
    // Rounding makes near-equal accents share one tint: a shift of 12.34 and a saturation of 0.876
    // give the key (12.3, 0.88). The tint is made from the rounded values too.
    const std::pair<double, double> key(std::round(target.hueShift * 10) / 10, std::round(target.saturation * 100) / 100);
    if (m_tintKey == key || m_tintAsked == key)
        return;
    m_tintAsked = key;
    // The shared pointer keeps the library alive for the job and lets the reply tell whether it
    // has been replaced meanwhile.
    std::shared_ptr<const DashboardLibrary> library = m_library;
    Mailbox::runThenPost<DashboardLibrary>(*QThreadPool::globalInstance(), m_mailbox,
                                           [library, key] { return tintedLibrary(*library, key.first, key.second); },
                                           [this, library, key](DashboardLibrary tinted) {
                                               // Discards a result for a replaced library or for a
                                               // key that a later request has superseded.
                                               if (library != m_library || m_tintAsked != key)
                                                   return;
                                               m_tinted = std::make_shared<const DashboardLibrary>(std::move(tinted));
                                               m_tintKey = key;
                                               m_tintAsked.reset();
                                               paintAway();
                                           });
}

double DashboardSceneItem::pixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1;
}

// Must compute the pixel size exactly as paintSnapshot() does, rounding up: 300.4 points at ratio
// 1.5 are 450.6, so 451 pixels. If the two differed, every picture would be refused and paint()
// would paint in place each time.
bool DashboardSceneItem::fits(const QImage& image, double ratio) const
{
    const double now = pixelRatio();
    return !image.isNull() && ratio == now
           && image.size() == QSize(int(std::ceil(width() * now)), int(std::ceil(height() * now)));
}

DashboardSceneItem::Snapshot DashboardSceneItem::snapshot() const
{
    // Until a tint is ready, the plain library stands in. The halo travels along so that the pool
    // can reuse it.
    Snapshot s{.frame = *m_frame,
               .library = m_tinted ? m_tinted : m_library,
               .itemSize = QSizeF(width(), height()),
               .inset = m_inset,
               .ratio = pixelRatio(),
               .rich = m_rich,
               .antialiasing = antialiasing(),
               .halo = m_picture.halo,
               .haloPixels = m_picture.haloPixels,
               .haloColour = m_picture.haloColour,
               .guiThread = thread(),
               .sequence = m_frames};
    return s;
}

DashboardSceneItem::Picture DashboardSceneItem::paintSnapshot(const Snapshot& s)
{
    // The halo and sequence are filled in first, so the early returns below keep them and lack
    // only an image.
    Picture out{.ratio = s.ratio, .halo = s.halo, .haloPixels = s.haloPixels, .haloColour = s.haloColour, .sequence = s.sequence};
    const double w = s.itemSize.width(), h = s.itemSize.height();
    const QSize logical(qRound(w), qRound(h));
    const QSize pixels(int(std::ceil(w * s.ratio)), int(std::ceil(h * s.ratio)));
    if (logical.isEmpty() || pixels.isEmpty())
        return out;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return out;
    // A new QImage starts with undefined pixels.
    image.fill(Qt::transparent);
    // Set up as a drawn item's picture is: the item's points scaled to its whole pixels.
    QPainter painter(&image);
    if (s.antialiasing)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRect(QPoint(0, 0), pixels));
    // The scale comes from whole sizes, not from the ratio: a width of 300.4 at ratio 1.5 gives
    // 451 / 300, about 1.503, so the content reaches the last pixel.
    painter.scale(double(pixels.width()) / logical.width(), double(pixels.height()) / logical.height());
    if (s.rich && s.inset > 0) {
        const DashboardAccent::Rgb& o1 = s.frame.accent.o1;
        const QColor colour = QColor::fromRgbF(float(o1[0]), float(o1[1]), float(o1[2]), 0.4f);
        const QSize haloPixels = QSizeF(w * s.ratio, h * s.ratio).toSize();
        // The blur is rendered again only for a new pixel size or colour. During an accent fade
        // the colour can change with every frame; once it settles, the same halo is drawn each
        // time.
        if (out.halo.isNull() || out.haloPixels != haloPixels || out.haloColour != colour) {
            const double u = s.frame.unit;
            QPainterPath shape;
            // The glowing shape lies inside the scene's edges, by 15 points a side at a unit of
            // 0.5; the corner radius does not scale with the unit.
            shape.addRoundedRect(QRectF(QPointF(s.inset, s.inset), s.frame.size).adjusted(30 * u, 30 * u, -30 * u, -30 * u), 28, 28);
            out.halo = ShadowBlur::render(s.itemSize.toSize(), s.ratio, shape, colour, 70 * u, QPointF(0, 0), false);
            out.haloPixels = haloPixels;
            out.haloColour = colour;
        }
        painter.drawImage(QRectF(0, 0, w, h), out.halo);
    }
    // The halo covers the whole item and is drawn before this shift; the scene starts at the
    // inset.
    painter.translate(s.inset, s.inset);
    const DashboardScenePainter::Drawn d = DashboardScenePainter::paint(painter, s.frame, s.library.get(), s.rich);
    // The painter must let go of the image before it is moved out.
    painter.end();
    out.image = std::move(image);
    out.drawn = {{QStringLiteral("cards"), d.cards},
                 {QStringLiteral("pictured"), d.pictured},
                 {QStringLiteral("parts"), d.parts},
                 {QStringLiteral("topbar"), d.topbar},
                 {QStringLiteral("pooled"), QThread::currentThread() != s.guiThread}};
    return out;
}

void DashboardSceneItem::paintAway()
{
    if (!m_frame)
        return;
    // Without a picture of this size and ratio to show meanwhile, the next sync paints the frame.
    if (!fits(m_picture.image, m_picture.ratio)) {
        update();
        return;
    }
    // One painting runs at a time. Requests made meanwhile merge into one flag, so three ticks
    // during a slow painting lead to a single further one, of the latest frame.
    if (m_painting) {
        m_paintAgain = true;
        return;
    }
    m_painting = true;
    // The snapshot is taken here, as the lambda is built, not when the pool gets round to it.
    Mailbox::runThenPost<Picture>(*QThreadPool::globalInstance(), m_mailbox,
                                  [taken = snapshot()] { return paintSnapshot(taken); },
                                  [this](Picture picture) {
                                      // Cleared before the repeat below, or paintAway() would only
                                      // set the flag again and no painting would follow.
                                      m_painting = false;
                                      take(std::move(picture));
                                      if (std::exchange(m_paintAgain, false))
                                          paintAway();
                                  });
}

// A repaint of the same frame, as after a new tint, has an equal sequence and is accepted.
void DashboardSceneItem::take(Picture picture)
{
    // A picture painted before a resize, or older than the one shown, is dropped; so is any while
    // the item is not shown (its picture let go).
    if (m_picture.image.isNull() || !fits(picture.image, picture.ratio) || picture.sequence < m_picture.sequence)
        return;
    m_picture = std::move(picture);
    m_drawn = m_picture.drawn;
    update();
}

void DashboardSceneItem::paint(QPainter* painter)
{
    if (!m_frame)
        return;
    // True for the first frame and after a change of size or pixel ratio. Painting at once avoids
    // showing a stretched or missing picture.
    if (!fits(m_picture.image, m_picture.ratio)) {
        m_picture = paintSnapshot(snapshot());
        m_drawn = m_picture.drawn;
        ++m_paintedInPlace;
    }
    // The picture copied pixel for pixel where the item's origin falls in the painter's.
    const QPointF origin = painter->worldTransform().map(QPointF(0, 0));
    // With the transform reset, the image lands on whole device pixels and is not resampled; only
    // the mapped origin is kept from the transform.
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPoint(qRound(origin.x()), qRound(origin.y())), m_picture.image);
    painter->restore();
}

} // namespace qm

#include "moc_DashboardSceneItem.cpp"
