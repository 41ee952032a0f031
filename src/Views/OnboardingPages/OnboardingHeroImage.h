#pragma once

// The welcome page's dashboard picture, decoded once per process away from the GUI thread before
// the page needs it (`preload()`, called as the introduction opens): the picture that travels with
// the program ("OnboardingPages/dash-top.png" among its resources), read no larger than 1700 pixels
// on its longer side and shown at double density. A missing or unreadable picture leaves `picture`
// empty (the mock window keeps its empty picture area) and says so once in the log; it is not tried
// again. The shown picture is recoloured toward the accent (`tinted`).
//
// One per process (`shared()`), GUI thread; the decoding runs on the global pool.

#include "Platform/Mailbox.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace qm {

class OnboardingHeroImage : public QObject {
    Q_OBJECT
public:
    static constexpr int maxPixels = 1700;
    explicit OnboardingHeroImage(QString resource, QObject* parent = nullptr);
    ~OnboardingHeroImage() override;
    static OnboardingHeroImage& shared();

    void preload();
    bool started() const { return m_started; }
    const QImage& picture() const { return m_picture; }
    // The decode itself: the file at `path` scaled to fit maxPixels; null when it cannot be read.
    static QImage decode(const QString& path);
    // `image` with its hue turned by `degrees` and its saturation multiplied by `saturation`.
    static QImage tinted(const QImage& image, double degrees, double saturation);

Q_SIGNALS:
    void pictureChanged();

private:
    QString m_resource;
    bool m_started = false;
    QImage m_picture;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
