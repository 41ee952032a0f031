#pragma once

// Editing the dashboard grid in place: lift a tile and carry it (the others make room after the hand
// rests 0.16 s on a slot, at most one reshuffle per 0.26 s), drop it, cancel with Escape or by leaving
// edit mode (the layout at the grab comes back; new grabs wait for the button's release), resize a
// tile by its corner (span and height snap), and scroll the page while a carried tile nears its top
// or bottom edge. Every reshuffle and resize step is stored at once, so the setting always holds what
// the user sees. The pointer is followed through an application event filter, installed only while
// something needs it; one ticker and one edge-scroll timer belong to this object and stop with it.
// Main thread; the clock is injectable (seconds).

#include "Core/DashboardGrid/GridDesign.h"
#include "Core/DashboardGrid/GridEditing.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace qm {

class DashboardEdit;
class DashboardGridModel;

class GridEditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::DashboardGridModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQuickItem* scrollView READ scrollView WRITE setScrollView NOTIFY scrollViewChanged)
    Q_PROPERTY(double topInset MEMBER m_topInset NOTIFY topInsetChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    // The tiles' wobble in edit mode: how far their corners travel and one cycle's length.
    Q_PROPERTY(double wobbleCorner READ wobbleCorner CONSTANT)
    Q_PROPERTY(int wobbleCycleMs READ wobbleCycleMs CONSTANT)

public:
    using Clock = std::function<double()>;
    explicit GridEditController(QObject* parent = nullptr);
    ~GridEditController() override;

    DashboardGridModel* model() const { return m_model; }
    void setModel(DashboardGridModel* model);
    QQuickItem* scrollView() const;
    void setScrollView(QQuickItem* view);
    bool blocked() const { return m_blocked; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setEdit(DashboardEdit* edit);

    // `gridPoint` is where the drag began in the grid; `globalStart` the same point on the screen.
    Q_INVOKABLE void lift(const QString& key, QPointF gridPoint, QPointF globalStart);
    Q_INVOKABLE void beginResize(const QString& key, QPointF globalStart);
    Q_INVOKABLE void cancelIfNeeded();
    // A tile's wobble at `phase` (0 ... 1): {degrees, scale} about its centre.
    Q_INVOKABLE QVariantMap wobble(const QString& key, double phase, double width, double height, double corner) const;
    static double wobbleCorner() { return GridEditing::wobbleCorner; }
    static int wobbleCycleMs() { return GridEditing::wobbleCycleMs; }

    // The follower's moves and release, and the timers' steps (tests drive them directly).
    void carry(QPointF translation);
    void drop();
    void tick();
    void reorderAt(double now);
    void edgeStep();
    bool isEdgeScrolling() const { return m_edgeTimer.isActive(); }
    bool isFollowing() const { return bool(m_moved); }

Q_SIGNALS:
    void modelChanged();
    void scrollViewChanged();
    void topInsetChanged();
    void blockedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QPointF globalStart, std::function<void(QPointF)> moved, std::function<void()> released);
    void stopFollowing();
    void updateFilter();
    void setBlocked(bool on);
    void resizeTo(const QString& key, QPointF corner, QPointF origin);
    void endResize();
    void updateEdgeScroll();
    double edgeSpeed() const;
    void rest();

    QPointer<DashboardGridModel> m_model;
    QPointer<QQuickItem> m_scrollView;
    DashboardEdit* m_edit;
    Clock m_clock;
    double m_topInset = 0;

    std::optional<QList<GridTile>> m_before;
    QPointF m_grabPoint;
    QPointF m_lastTranslation;
    double m_scrolledSinceGrab = 0;
    double m_lastShuffle = -1e9;
    std::optional<std::pair<int, double>> m_settling;

    // The pointer follower.
    QPointF m_followStart;
    QPointF m_lastGlobal;
    std::function<void(QPointF)> m_moved;
    std::function<void()> m_released;
    bool m_watchEscape = false;
    bool m_blocked = false;
    bool m_filtering = false;

    QTimer m_ticker;
    double m_tickPrevTime = 0;
    double m_tickPrevX = 0;
    double m_tickSpeed = 0;
    int m_tickCount = 0;
    QTimer m_edgeTimer;
};

} // namespace qm
