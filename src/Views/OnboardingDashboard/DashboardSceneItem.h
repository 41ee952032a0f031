#pragma once

#include "Core/OnboardingStage/DashboardScene.h"
#include "Platform/Mailbox.h"
#include "Theme/PaintedImageItem.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QThread;

namespace qm {

struct DashboardLibrary;

// The staged dashboard of the accent page, drawn: a scene model advanced by the item's own timeline
// and painted by DashboardScenePainter, with the pictures of OnboardingDashboardAssets recoloured
// toward the accent the scene fades to. `arrival` is how far the page has arrived (0...1); the
// timeline ticks at most 30 times a second, and only while `running` (the page pauses it beyond 0.85
// of a page and with motion off) or an accent change is still fading in, the item is shown in a shown
// window and it has an area; the first frame is drawn at once when the item is shown. The accent is the accent setting at the colour-intensity step. With
// `rich` (a graphics card draws the window) the halo round the window, the halos of focused cards and
// the light added onto the charts are drawn too; the halo needs `inset` points round the scene.
//
// GUI thread; the frames are painted on the global pool: each tick takes a snapshot of what a frame
// needs (the scene's frame for that time, the size and pixel ratio, the accent's halo, the recoloured
// pictures, implicitly shared and only read) and a pool thread paints it into an image, handed back
// through a Mailbox and shown by `paint`, which only copies it. One paint at most is under way: a tick
// meanwhile asks for one more, with the newest frame, once it is back. When no picture of the item's
// size and pixel ratio is there yet (first shown, resized, moved to another screen), `paint` paints
// the frame itself, so nothing shows empty. The pictures are decoded and recoloured on the pool too.
// Nothing fails: without pictures the cards show as faint panels and the plate bare.
class DashboardSceneItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double arrival READ arrival WRITE setArrival NOTIFY inputsChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool rich READ rich WRITE setRich NOTIFY inputsChanged)
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY inputsChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    // Frames advanced, and what the last picture shown drew: cards, pictured, parts, topbar, and
    // pooled (painted away from the GUI thread) (tests, bench).
    Q_PROPERTY(int frames READ frames NOTIFY advanced)
    Q_PROPERTY(QVariantMap drawn READ drawn)
    // Pictures painted in place by `paint`, on the GUI thread (the first of each size) (bench).
    Q_PROPERTY(int paintedInPlace READ paintedInPlace)
    Q_PROPERTY(bool pictures READ pictures NOTIFY picturesChanged)
public:
    static constexpr int tickMs = 34;   // at most 30 frames a second

    explicit DashboardSceneItem(QQuickItem* parent = nullptr);
    ~DashboardSceneItem() override;
    void paint(QPainter* painter) override;

    double arrival() const { return m_arrival; }
    void setArrival(double v);
    bool running() const { return m_running; }
    void setRunning(bool v);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool v);
    bool rich() const { return m_rich; }
    void setRich(bool v);
    double inset() const { return m_inset; }
    void setInset(double v);
    bool ticking() const { return m_timer.isActive(); }
    int frames() const { return m_frames; }
    QVariantMap drawn() const { return m_drawn; }
    int paintedInPlace() const { return m_paintedInPlace; }
    bool pictures() const { return bool(m_library); }

    // The scene's own copy of the library recoloured by `accent`'s turn and saturation.
    static DashboardLibrary tintedLibrary(const DashboardLibrary& library, double hueShift, double saturation);

    // Everything one frame's picture is painted from, copied or shared read-only: safe on any thread.
    struct Snapshot {
        DashboardSceneFrame frame;
        std::shared_ptr<const DashboardLibrary> library;   // may be null (still loading)
        QSizeF itemSize;
        double inset = 0;
        double ratio = 1;
        bool rich = false;
        bool antialiasing = false;
        QImage halo;   // the halo last painted, and what it was painted for
        QSize haloPixels;
        QColor haloColour;
        const QThread* guiThread = nullptr;
        int sequence = 0;
    };
    struct Picture {
        QImage image;   // the item's pixels, ceil(size x ratio), without the drawn item's clear border
        double ratio = 1;
        QVariantMap drawn;
        QImage halo;
        QSize haloPixels;
        QColor haloColour;
        int sequence = 0;
    };
    // Paints a snapshot; on any thread.
    static Picture paintSnapshot(const Snapshot& snapshot);

Q_SIGNALS:
    void inputsChanged();
    void tickingChanged();
    void advanced();
    void picturesChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void advanceFrame();
    void updatePacing();
    void readAccent();
    void takeLibrary();
    void askTint();
    QSizeF sceneSize() const;
    double pixelRatio() const;
    Snapshot snapshot() const;
    void paintAway();
    void take(Picture picture);
    bool fits(const QImage& image, double ratio) const;

    OnboardingDashboardSceneModel m_model;
    std::optional<DashboardSceneFrame> m_frame;
    DashboardAccent m_accent;
    double m_arrival = 1;
    bool m_running = true;
    bool m_reduceMotion = false;
    bool m_rich = false;
    double m_inset = 0;
    int m_frames = 0;
    int m_paintedInPlace = 0;
    QVariantMap m_drawn;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<QQuickWindow> m_window;

    std::shared_ptr<const DashboardLibrary> m_library;
    std::shared_ptr<const DashboardLibrary> m_tinted;
    std::optional<std::pair<double, double>> m_tintKey;
    std::optional<std::pair<double, double>> m_tintAsked;
    std::shared_ptr<Mailbox> m_mailbox;

    Picture m_picture;          // the picture shown (and the halo it was painted with)
    bool m_painting = false;    // a paint is under way on the pool
    bool m_paintAgain = false;  // and a newer frame waits for it
};

} // namespace qm
