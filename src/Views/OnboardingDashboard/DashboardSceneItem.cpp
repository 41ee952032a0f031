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

#include <cmath>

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
    takeLibrary();
}

DashboardSceneItem::~DashboardSceneItem()
{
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
    update();
}

void DashboardSceneItem::setInset(double v)
{
    if (v == m_inset)
        return;
    m_inset = v;
    Q_EMIT inputsChanged();
    updatePacing();
}

void DashboardSceneItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    PaintedImageItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        if (m_window)
            disconnect(m_window, nullptr, this, nullptr);
        m_window = value.window;
        if (m_window)
            connect(m_window, &QWindow::visibilityChanged, this, &DashboardSceneItem::updatePacing);
    }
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

void DashboardSceneItem::updatePacing()
{
    const QSizeF size = sceneSize();
    const bool shown = isVisible() && m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized
                       && m_window->visibility() != QWindow::Hidden && size.width() > 1 && size.height() > 1;
    // A scene shown for the first time draws its first frame at once, ticking or not.
    if (shown && (!m_frame || m_frame->size != size))
        advanceFrame();
    const bool tick = shown && m_running;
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
}

void DashboardSceneItem::advanceFrame()
{
    const QSizeF size = sceneSize();
    if (!(size.width() > 1) || !(size.height() > 1))
        return;
    m_frame = m_model.advance(m_arrival, m_clock.nsecsElapsed() / 1e9, size, m_reduceMotion, m_accent);
    ++m_frames;
    askTint();
    update();
    Q_EMIT advanced();
}

void DashboardSceneItem::takeLibrary()
{
    std::shared_ptr<const DashboardLibrary> library = OnboardingDashboardAssets::shared().library();
    if (!library || library == m_library)
        return;
    m_library = std::move(library);
    m_tinted.reset();
    m_tintKey.reset();
    m_tintAsked.reset();
    askTint();
    update();
    Q_EMIT picturesChanged();
}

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
    const std::pair<double, double> key(std::round(target.hueShift * 10) / 10, std::round(target.saturation * 100) / 100);
    if (m_tintKey == key || m_tintAsked == key)
        return;
    m_tintAsked = key;
    std::shared_ptr<const DashboardLibrary> library = m_library;
    Mailbox::runThenPost<DashboardLibrary>(*QThreadPool::globalInstance(), m_mailbox,
                                           [library, key] { return tintedLibrary(*library, key.first, key.second); },
                                           [this, library, key](DashboardLibrary tinted) {
                                               if (library != m_library || m_tintAsked != key)
                                                   return;
                                               m_tinted = std::make_shared<const DashboardLibrary>(std::move(tinted));
                                               m_tintKey = key;
                                               m_tintAsked.reset();
                                               update();
                                           });
}

const QImage& DashboardSceneItem::halo(const QSize& pixels, double ratio)
{
    const DashboardAccent::Rgb& o1 = m_frame->accent.o1;
    const QColor colour = QColor::fromRgbF(float(o1[0]), float(o1[1]), float(o1[2]), 0.4f);
    if (m_halo.isNull() || m_haloPixels != pixels || m_haloColour != colour) {
        const double u = m_frame->unit;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(m_inset, m_inset), m_frame->size).adjusted(30 * u, 30 * u, -30 * u, -30 * u), 28, 28);
        m_halo = ShadowBlur::render(QSizeF(width(), height()).toSize(), ratio, shape, colour, 70 * u, QPointF(0, 0), false);
        m_haloPixels = pixels;
        m_haloColour = colour;
    }
    return m_halo;
}

void DashboardSceneItem::paint(QPainter* painter)
{
    if (!m_frame)
        return;
    if (m_rich && m_inset > 0) {
        const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
        painter->drawImage(QRectF(0, 0, width(), height()), halo(QSizeF(width() * ratio, height() * ratio).toSize(), ratio));
    }
    painter->save();
    painter->translate(m_inset, m_inset);
    const DashboardLibrary* library = m_tinted ? m_tinted.get() : m_library.get();
    const DashboardScenePainter::Drawn d = DashboardScenePainter::paint(*painter, *m_frame, library, m_rich);
    painter->restore();
    m_drawn = {{QStringLiteral("cards"), d.cards},
               {QStringLiteral("pictured"), d.pictured},
               {QStringLiteral("parts"), d.parts},
               {QStringLiteral("topbar"), d.topbar}};
}

} // namespace qm
