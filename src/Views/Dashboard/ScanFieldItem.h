#pragma once

// The living picture behind the duplicates card while a scan runs (QML `ScanFieldItem`). It keeps the
// moment the field was born (0.35 s after creation, so the first instants are a lead-in), the moment
// the current stage began and the stage's confirmation clock, and draws ScanFieldPainter frames at
// most 30 times a second (fewer when frames are slow: drawing never holds the window more than a
// third of the time), only while it is visible, inside its window's visible area and `motion` is
// allowed; otherwise it shows one still frame (age and stage age 6 s, no confirmation clock), so two
// captures without motion are identical. The lowest tenth fades out; `cornerClear` keeps the field
// out of the card's top-left corner (clear to 190 points, full from 380). What stays still from frame
// to frame (the pages' pictures, that mask) is drawn once per size and kept.
//
// Main thread. The clock is injectable (seconds, monotonic); nothing fails.

#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Duplicates/DuplicateTypes.h"
#include "ScanFieldPainter.h"

#include <QImage>
#include "Theme/PaintedImageItem.h"
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

class ScanFieldItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int stage READ stage WRITE setStage NOTIFY inputsChanged)   // 0 sizing, 1 sampling, 2 hashing
    Q_PROPERTY(double fraction MEMBER m_fraction NOTIFY inputsChanged)
    Q_PROPERTY(int groups MEMBER m_groups NOTIFY inputsChanged)
    Q_PROPERTY(bool motion READ motion WRITE setMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool cornerClear MEMBER m_cornerClear NOTIFY inputsChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(int frames READ frames NOTIFY framesChanged)

public:
    using Clock = std::function<double()>;
    explicit ScanFieldItem(QQuickItem* parent = nullptr);

    static void setClock(Clock clock); // tests; an empty clock restores the steady one
    static double now();

    int stage() const { return m_stage; }
    void setStage(int stage);
    bool motion() const { return m_motion; }
    void setMotion(bool on);
    bool ticking() const { return m_timer.isActive(); }
    int frames() const { return m_frames; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void inputsChanged();
    void tickingChanged();
    void framesChanged();

protected:
    // The canvas itself is the picture (no copy of it a frame).
    QImage pictureInParts(double scale, QList<Part>& parts) override;
    void updatePolish() override;
    void geometryChange(const QRectF& next, const QRectF& old) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    bool onScreen() const;
    void reconsider();

    int m_stage = 0;
    double m_fraction = 0;
    int m_groups = 0;
    bool m_motion = true;
    bool m_cornerClear = false;
    double m_born = 0;
    double m_stageSince = 0;
    ScanField::Confirmations m_confirmations;
    QTimer m_timer;
    QMetaObject::Connection m_watch;
    int m_frames = 0;
    // Two canvases drawn in turn: the one the screen shows is not drawn over (which would copy it).
    QImage m_canvases[2];
    int m_shown = 0;
    // Kept per canvas: the pages' still pictures and the mask of the faded foot and the clear corner,
    // with the span of each of its rows that is not wholly opaque (none: first > last).
    ScanFieldPainter::Pages m_pages;
    QImage m_mask;
    QList<std::pair<int, int>> m_maskSpans;
    bool m_maskCorner = false;
};

} // namespace qm
