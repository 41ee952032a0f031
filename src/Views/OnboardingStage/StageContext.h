#pragma once

#include "Core/OnboardingStage/StageMotion.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StageContextAttached;

// What the first run's stage hands down to everything drawn on its pages: the page an element lives
// on, the stage's size, whether motion is allowed, the scroll position and velocity (in pages and
// pages per second). An item reads them as attached properties (`StageContext.pos`); a value set on
// an item (`StageContext.page: 2`) holds for it and every item below it, and an item where none of
// its ancestors set a value reads the default (page 0, 1000 x 700, motion on, position 0, velocity
// 0). Items follow their ancestors' changes and a change of parent.
//
// The stage also keeps the places its pages mark for the thread: an item sets `StageContext.anchor:
// "pill1"` and is registered with the nearest ancestor that names a `pagesItem` (the stage); the
// thread asks that stage for the marked frames in the pages' own coordinates. Main thread; nothing
// fails (an unknown anchor name marks nothing the thread uses).
class StageContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("StageContext is an attached object")
    QML_ATTACHED(StageContextAttached)
public:
    static StageContextAttached* qmlAttachedProperties(QObject* object);
    // The context of `item` (made when it has none yet).
    static StageContextAttached* of(QQuickItem* item);
};

class StageContextAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool motion READ motion WRITE setMotion NOTIFY changed)
    Q_PROPERTY(double pos READ pos WRITE setPos NOTIFY changed)
    Q_PROPERTY(double velocity READ velocity WRITE setVelocity NOTIFY changed)
    // The stage's item in whose coordinates the pages mark their places (set by the stage).
    Q_PROPERTY(QQuickItem* pagesItem READ pagesItem WRITE setPagesItem NOTIFY pagesItemChanged)
    Q_PROPERTY(QString anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
public:
    explicit StageContextAttached(QQuickItem* item);
    ~StageContextAttached() override;

    StageState state() const { return m_resolved; }
    int page() const { return m_resolved.page; }
    QSizeF size() const { return m_resolved.size; }
    bool motion() const { return m_resolved.motion; }
    double pos() const { return m_resolved.pos; }
    double velocity() const { return m_resolved.velocity; }
    void setPage(int v);
    void setSize(const QSizeF& v);
    void setMotion(bool v);
    void setPos(double v);
    void setVelocity(double v);
    // Sets position and velocity together: one change for the subtree.
    void setMotionState(double pos, double velocity);

    QQuickItem* pagesItem() const { return m_pagesItem; }
    void setPagesItem(QQuickItem* item);
    QString anchor() const { return m_anchor; }
    void setAnchor(const QString& id);

    // On a stage: the marked places' frames in its pages item, by anchor name. A frame is where the
    // place is laid out (its position summed up to the pages item), not where an entrance's scale
    // or slide shows it at the moment, so the thread stays put while the pages ease in.
    QHash<QString, QRectF> anchorFrames() const;
    Q_INVOKABLE QVariantMap anchorFrameMap() const;

Q_SIGNALS:
    void changed();
    void pagesItemChanged();
    void anchorChanged();
    // On a stage: a place was marked or let go.
    void anchorsChanged();
    // A stage came or went above this item: places marked below look for it again.
    void stageChangedAbove();

private:
    enum Field { Page = 1, Size = 2, Motion = 4, Pos = 8, Velocity = 16 };
    void follow();        // (re)connects to the parent item's context
    void resolve();
    StageContextAttached* stage() const;   // the nearest context with a pages item, self included
    void registerAnchor();
    void unregisterAnchor();

    QPointer<QQuickItem> m_item;
    QPointer<StageContextAttached> m_parent;
    QMetaObject::Connection m_parentLink;
    QMetaObject::Connection m_stageLink;
    int m_set = 0;
    StageState m_own;
    StageState m_resolved;
    QPointer<QQuickItem> m_pagesItem;
    QString m_anchor;
    QPointer<StageContextAttached> m_registeredWith;
    QHash<QString, QPointer<QQuickItem>> m_anchors;   // on a stage
};

} // namespace qm
