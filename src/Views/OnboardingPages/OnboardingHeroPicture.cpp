/*
 * Draws the shared picture into the item's box through a privately kept tinted copy. The picture's
 * arrival and tint changes both ask for a repaint, and paint() renews the copy only when its
 * source or tint differs.
 */
#include "OnboardingHeroPicture.h"

#include "OnboardingHeroImage.h"

#include <QPainter>

namespace qm {

OnboardingHeroPicture::OnboardingHeroPicture(QQuickItem* parent) : PaintedImageItem(parent)
{
    OnboardingHeroImage& source = OnboardingHeroImage::shared();
    // The first item made starts the decoding; for later ones this call does nothing.
    source.preload();
    connect(&source, &OnboardingHeroImage::pictureChanged, this, [this] {
        update();
        Q_EMIT pictureChanged();
    });
}

bool OnboardingHeroPicture::hasPicture() const
{
    return !OnboardingHeroImage::shared().picture().isNull();
}

void OnboardingHeroPicture::setHue(double degrees)
{
    if (m_hue == degrees)
        return;
    m_hue = degrees;
    update();
    Q_EMIT tintChanged();
}

void OnboardingHeroPicture::setSaturation(double factor)
{
    if (m_saturation == factor)
        return;
    m_saturation = factor;
    update();
    Q_EMIT tintChanged();
}

void OnboardingHeroPicture::paint(QPainter* painter)
{
    const QImage& source = OnboardingHeroImage::shared().picture();
    if (source.isNull() || width() <= 0 || height() <= 0)
        return;
    // Tinting visits each pixel, so a repaint for a new size alone reuses the copy. The cache key
    // tells when the source image itself has changed.
    if (m_tintedFrom != source.cacheKey() || m_tintedHue != m_hue || m_tintedSaturation != m_saturation) {
        m_tinted = OnboardingHeroImage::tinted(source, m_hue, m_saturation);
        m_tintedFrom = source.cacheKey();
        m_tintedHue = m_hue;
        m_tintedSaturation = m_saturation;
    }
    // Fills the box with its proportions kept, anchored at the top.
    const QSizeF shown = (QSizeF(source.size()) / source.devicePixelRatio()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - shown.width()) / 2, 0, shown.width(), shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(0, 0, width(), height()));
    painter->drawImage(target, m_tinted);
}

} // namespace qm

#include "moc_OnboardingHeroPicture.cpp"
