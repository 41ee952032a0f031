/*
 * Loads one picture on a worker thread, hands it to the owning object and offers a recolouring
 * function for it. preload() starts the work, decode() runs on the pool, and the posted callback
 * stores the result and emits the signal. Until then, and after a failure, the stored picture
 * stays null.
 */
#include "OnboardingHeroImage.h"

#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
Q_LOGGING_CATEGORY(lcHeroImage, "quillmoor.onboarding")
}

OnboardingHeroImage::OnboardingHeroImage(QString resource, QObject* parent)
    : QObject(parent), m_resource(std::move(resource)), m_mailbox(std::make_shared<Mailbox>(this))
{
}

OnboardingHeroImage::~OnboardingHeroImage()
{
    // The posted callback holds a bare `this`, so the mailbox is closed before the members it
    // writes are destroyed.
    m_mailbox->close();
}

OnboardingHeroImage& OnboardingHeroImage::shared()
{
    // Allocated once and not deleted, so the reference stays valid until the process ends, even
    // during static destruction.
    static OnboardingHeroImage* image = new OnboardingHeroImage(QStringLiteral(":/Quillmoor/OnboardingPages/dash-top.png"));
    return *image;
}

void OnboardingHeroImage::preload()
{
    if (m_started)
        return;
    // Set before the file check, so a missing file also counts as started and later calls return
    // at once.
    m_started = true;
    if (!QFile::exists(m_resource)) {
        qCInfo(lcHeroImage) << "The welcome page's dashboard picture is missing:" << m_resource;
        return;
    }
    // The worker gets a copy of the path and so never touches this object from the pool.
    const QString path = m_resource;
    Mailbox::runThenPost<QImage>(*QThreadPool::globalInstance(), m_mailbox, [path] { return decode(path); },
                                 [this, path](QImage image) {
                                     if (image.isNull()) {
                                         qCInfo(lcHeroImage) << "The welcome page's dashboard picture cannot be read:" << path;
                                         return;
                                     }
                                     image.setDevicePixelRatio(2);
                                     m_picture = std::move(image);
                                     Q_EMIT pictureChanged();
                                 });
}

QImage OnboardingHeroImage::decode(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // Only larger pictures are scaled: 3400 x 2000 is read as 1700 x 1000, while 800 x 600 keeps
    // its size.
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixels)
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage OnboardingHeroImage::tinted(const QImage& image, double degrees, double saturation)
{
    if (image.isNull() || (std::fmod(degrees, 360.0) == 0 && saturation == 1))
        return image;
    // Premultiplied channels would skew hue and saturation in translucent pixels, so the work is
    // done on plain ARGB and converted back at the end.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QColor c = QColor::fromRgba(line[x]);
            float h = 0, s = 0, l = 0, a = 0;
            c.getHslF(&h, &s, &l, &a);
            // Greys report a hue of -1 and are given 0; their saturation is 0, so they stay grey.
            // Adding 360 keeps turns down to -360 from going negative: hue 30 turned by -90 gives
            // 300.
            if (h >= 0)
                h = float(std::fmod(h * 360.0 + degrees + 360.0, 360.0) / 360.0);
            else
                h = 0;
            s = float(std::clamp(s * saturation, 0.0, 1.0));
            c.setHslF(h, s, l, a);
            line[x] = c.rgba();
        }
    }
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace qm

#include "moc_OnboardingHeroImage.cpp"
