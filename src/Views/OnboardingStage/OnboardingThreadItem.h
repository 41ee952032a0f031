#pragma once

#include "Core/OnboardingStage/ThreadGeometry.h"
#include "Theme/PaintedImageItem.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StageContextAttached;

// The glowing thread of the first run's stage, the size of the stage: the faint line through the
// places the pages marked (read from `stage`, the item whose StageContext names the pages item),
// lit in the accent's colours above the reading line, with its bright head where the light ends,
// larger while the stage moves fast (`velocity`). `pos` is the stage's position in pages. Repainted
// when the position, velocity, marked places or accent change, that is every frame while the stage
// moves and never at rest. Under the software renderer the picture holds only the bands of the
// stage the thread's drawing reaches (ThreadGeometry::reach), so a frame paints, and the renderer
// blends, that much and not a stage-sized picture mostly clear; under a graphics API the picture is
// the stage's. Takes no input; hidden from screen readers. GUI thread; an empty map of places draws
// nothing.
class OnboardingThreadItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* stage READ stage WRITE setStage NOTIFY threadChanged)
    Q_PROPERTY(double pos MEMBER m_pos WRITE setPos NOTIFY threadChanged)
    Q_PROPERTY(double velocity MEMBER m_velocity WRITE setVelocity NOTIFY threadChanged)
    Q_PROPERTY(QVariantList ramp MEMBER m_ramp WRITE setRamp NOTIFY threadChanged)
    // What the last paint drew: stretches, traces, marks, whether it drew a head, and the areas of
    // the stage its picture shows ("shown", a list of rectangles; absent when it is the whole item)
    // (tests).
    Q_PROPERTY(QVariantMap drawn READ drawn)
public:
    explicit OnboardingThreadItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QQuickItem* stage() const { return m_stage; }
    void setStage(QQuickItem* item);
    void setPos(double v);
    void setVelocity(double v);
    void setRamp(const QVariantList& v);
    QVariantMap drawn() const { return m_drawn; }

Q_SIGNALS:
    void threadChanged();

protected:
    QImage pictureInParts(double scale, QList<Part>& parts) override;
    bool paintsOnPool() const override { return true; }

private:
    ThreadPlan currentPlan();
    void drawPlan(QPainter* painter, const ThreadPlan& plan) const;

    QPointer<QQuickItem> m_stage;
    QPointer<StageContextAttached> m_context;
    double m_pos = 0;
    double m_velocity = 0;
    QVariantList m_ramp;
    QVariantMap m_drawn;
};

} // namespace qm
