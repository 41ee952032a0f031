/*
 * Turns pointer movement into changes of the grid's tile list. A lift or a resize saves the tile
 * list, marks its key in the shared edit state and gives follow() two callbacks, which the event
 * filter runs on mouse moves and on the left button's release. During a lift one timer drives the
 * tilt and the reorder checks, while another scrolls the view and feeds the distance back into the
 * carry. New layouts are written as they arise, so a release just forgets the saved list and a
 * cancel writes it back.
 */
#include "GridEditController.h"

#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/GridEditing.h"
#include "DashboardGridModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

namespace qm {

GridEditController::GridEditController(QObject* parent) : QObject(parent), m_edit(&DashboardEdit::shared())
{
    // The lambda shares ownership of the timer, so every copy of the clock counts seconds from the
    // same start.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return double(started->nsecsElapsed()) / 1e9; };
    m_ticker.setInterval(16);
    m_edgeTimer.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, &GridEditController::tick);
    connect(&m_edgeTimer, &QTimer::timeout, this, &GridEditController::edgeStep);
    connect(m_edit, &DashboardEdit::isEditingChanged, this, [this] {
        if (!m_edit->isEditing())
            cancelIfNeeded();
    });
}

GridEditController::~GridEditController()
{
    // Cancelling with the button held sets the block, so the block is lifted after it; in the
    // other order the filter would still be wanted.
    cancelIfNeeded();
    setBlocked(false);
    m_watchEscape = false;
    updateFilter();
}

void GridEditController::setEdit(DashboardEdit* edit)
{
    // The edit object is not owned, and the destructor still writes to it through
    // cancelIfNeeded(), so it has to outlive this controller. The old object is disconnected
    // because the handler reads m_edit when it runs and would otherwise answer the old object's
    // signal with the new one's state.
    disconnect(m_edit, nullptr, this, nullptr);
    m_edit = edit;
    connect(m_edit, &DashboardEdit::isEditingChanged, this, [this] {
        if (!m_edit->isEditing())
            cancelIfNeeded();
    });
}

void GridEditController::setModel(DashboardGridModel* model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

QQuickItem* GridEditController::scrollView() const
{
    return m_scrollView;
}

void GridEditController::setScrollView(QQuickItem* view)
{
    if (m_scrollView == view)
        return;
    m_scrollView = view;
    Q_EMIT scrollViewChanged();
}

void GridEditController::lift(const QString& key, QPointF gridPoint, QPointF globalStart)
{
    if (!m_model || !m_edit->dragging().isEmpty() || !m_edit->resizing().isEmpty() || m_blocked)
        return;
    const auto placement = m_model->placement(key);
    if (!placement)
        return;
    // Taken before the first reorder can write, so a cancel restores the layout as it was at the
    // grab.
    m_before = m_model->tiles();
    m_grabPoint = gridPoint;
    m_edit->setDragOffset({});
    m_lastTranslation = {};
    m_scrolledSinceGrab = 0;
    m_settling.reset();
    m_edit->setDragging(key);
    m_watchEscape = true;
    follow(globalStart, [this](QPointF t) { carry(t); }, [this] { drop(); });
    // The motion baseline starts at the grab; otherwise the first tick would measure speed against
    // the time and position of an earlier carry.
    m_tickPrevTime = m_clock();
    m_tickPrevX = 0;
    m_tickSpeed = 0;
    m_tickCount = 0;
    m_ticker.start();
}

// The translation is the whole way from the grab, not a step. Scrolled distance is added because
// the content moves under a still hand: 100 down with 40 scrolled gives an offset of 140.
void GridEditController::carry(QPointF t)
{
    if (m_edit->dragging().isEmpty())
        return;
    m_lastTranslation = t;
    m_edit->setDragOffset({t.x(), t.y() + m_scrolledSinceGrab});
    updateEdgeScroll();
}

void GridEditController::tick()
{
    if (m_edit->dragging().isEmpty()) {
        m_ticker.stop();
        return;
    }
    const double now = m_clock();
    const double x = m_lastTranslation.x();
    GridEditing::Motion motion{m_tickSpeed, m_edit->tilt()};
    motion = GridEditing::tick(motion, x - m_tickPrevX, now - m_tickPrevTime);
    m_tickSpeed = motion.speed;
    m_edit->setTilt(motion.tilt);
    // Reorders are checked on ticks 3, 6, 9 and so on, about every 48 ms, while the tilt follows
    // each tick.
    if (++m_tickCount % 3 == 0)
        reorderAt(now);
    m_tickPrevTime = now;
    m_tickPrevX = x;
}

// Writes a new order once the same destination has held for the dwell time. With the 0.16 s dwell
// and checks 48 ms apart, a slot first seen at 10.000 is still too young at 10.144 and is written
// at 10.192. Slots are not looked at during the throttle and are forgotten after a write, so two
// writes in one carry lie more than 0.26 + 0.16 s apart.
void GridEditController::reorderAt(double now)
{
    const QString key = m_edit->dragging();
    if (key.isEmpty() || !m_model || now - m_lastShuffle <= GridEditing::reorderThrottle)
        return;
    // The hand in grid coordinates: grabbed at y 300, moved 50 and scrolled 120, it is at 470.
    const QPointF hand(m_grabPoint.x() + m_lastTranslation.x(),
                       m_grabPoint.y() + m_lastTranslation.y() + m_scrolledSinceGrab);
    const auto result = GridDesign::reorder(m_model->tiles(), key, hand, m_model->width(), 16, true);
    if (!result) {
        m_settling.reset();
        return;
    }
    // A different slot restarts the dwell, so sweeping across tiles reorders nothing.
    if (!m_settling || m_settling->first != result->destination) {
        m_settling = std::pair(result->destination, now);
        return;
    }
    if (now - m_settling->second < GridEditing::reorderDwell || !result->order)
        return;
    m_lastShuffle = now;
    m_settling.reset();
    m_model->write(*result->order);
}

void GridEditController::rest()
{
    m_edit->setDragging({});
    m_edit->setDragOffset({});
    m_edit->setTilt(0);
}

void GridEditController::drop()
{
    m_watchEscape = false;
    m_edgeTimer.stop();
    m_ticker.stop();
    updateFilter();
    if (m_edit->dragging().isEmpty())
        return;
    rest();
    m_before.reset();
}

void GridEditController::cancelIfNeeded()
{
    // Must come before stopFollowing(), which clears what isFollowing() tests. The block then
    // lasts until the filter sees the left button released.
    if (isFollowing() && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        setBlocked(true);
    stopFollowing();
    m_watchEscape = false;
    m_edgeTimer.stop();
    m_ticker.stop();
    // Emptied before the write, so a second cancel, even one set off by the write itself, restores
    // nothing.
    const auto saved = std::exchange(m_before, std::nullopt);
    if (saved && m_model)
        m_model->write(*saved);
    rest();
    m_edit->setResizing({});
    updateFilter();
}

void GridEditController::beginResize(const QString& key, QPointF globalStart)
{
    if (!m_model || !m_edit->isEditing() || !m_edit->dragging().isEmpty() || !m_edit->resizing().isEmpty() || m_blocked)
        return;
    const auto placement = m_model->placement(key);
    if (!placement)
        return;
    m_before = m_model->tiles();
    m_edit->setResizing(key);
    m_watchEscape = true;
    // Both corners are fixed at the start and each move adds the whole translation to them.
    // Measuring from the frame as last resized would count the same movement again after every
    // snap.
    const QPointF origin = placement->frame.topLeft();
    const QPointF corner = placement->frame.bottomRight();
    follow(globalStart, [this, key, origin, corner](QPointF t) { resizeTo(key, corner + t, origin); },
           [this] { endResize(); });
}

void GridEditController::resizeTo(const QString& key, QPointF corner, QPointF origin)
{
    if (!m_model)
        return;
    QList<GridTile> tiles = m_model->tiles();
    for (GridTile& tile : tiles) {
        if (tile.id != key)
            continue;
        const TileSize size = GridEditing::resized(tile, corner, origin, m_model->width());
        // Many pointer positions give the same size; those moves end here without a write.
        if (size == tile.size)
            return;
        tile.size = size;
        m_model->write(tiles);
        return;
    }
}

void GridEditController::endResize()
{
    m_watchEscape = false;
    updateFilter();
    m_edit->setResizing({});
    m_before.reset();
}

double GridEditController::edgeSpeed() const
{
    if (!m_scrollView || !m_scrollView->window())
        return 0;
    const QPointF local = m_scrollView->mapFromGlobal(m_lastGlobal);
    return GridEditing::edgeSpeed(local.y(), m_scrollView->height(), m_topInset);
}

void GridEditController::updateEdgeScroll()
{
    if (!m_edit->dragging().isEmpty() && m_scrollView && edgeSpeed() != 0) {
        if (!m_edgeTimer.isActive()) {
            // The timer has to be active before the direct call: edgeStep() calls carry(), which
            // comes back here, and only the active timer ends that recursion.
            m_edgeTimer.start();
            edgeStep();   // the first step runs at once
        }
        return;
    }
    m_edgeTimer.stop();
}

void GridEditController::edgeStep()
{
    const double speed = edgeSpeed();
    if (m_edit->dragging().isEmpty() || !m_scrollView || speed == 0) {
        m_edgeTimer.stop();
        return;
    }
    const double y = m_scrollView->property("contentY").toDouble();
    const auto target = GridEditing::scrolled(y, speed, m_scrollView->property("contentHeight").toDouble(),
                                              m_scrollView->height(), m_topInset);
    // No target means there is nowhere left to scroll. A later move inside the edge zone starts
    // the timer and tries again.
    if (!target) {
        m_edgeTimer.stop();
        return;
    }
    m_scrollView->setProperty("contentY", *target);
    // Adds the distance actually scrolled, negative when contentY falls; the repeated carry then
    // keeps the tile under a hand that has not moved.
    m_scrolledSinceGrab += *target - y;
    carry(m_lastTranslation);
}

void GridEditController::follow(QPointF globalStart, std::function<void(QPointF)> moved, std::function<void()> released)
{
    // Restarting drops the old run's release.
    m_followStart = globalStart;
    // Gives edgeSpeed() a valid pointer position before the first move arrives.
    m_lastGlobal = globalStart;
    m_moved = std::move(moved);
    m_released = std::move(released);
    updateFilter();
}

// Drops the release callback without running it, which is what separates a cancel from a drop.
void GridEditController::stopFollowing()
{
    m_moved = nullptr;
    m_released = nullptr;
    updateFilter();
}

void GridEditController::setBlocked(bool on)
{
    if (m_blocked == on)
        return;
    m_blocked = on;
    updateFilter();
    Q_EMIT blockedChanged();
}

// Call this after changing the follower, m_watchEscape or m_blocked: the filter stays installed
// while one of them needs it. m_filtering keeps install and remove paired.
void GridEditController::updateFilter()
{
    const bool wanted = isFollowing() || m_watchEscape || m_blocked;
    if (wanted == m_filtering || !qApp)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool GridEditController::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter sees the events of every object. Taking just those sent to windows
    // keeps a mouse event from being handled again at the items it is passed on to.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_lastGlobal = mouse->globalPosition();
        if (m_moved)
            m_moved(m_lastGlobal - m_followStart);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_released) {
            // Both callbacks are cleared before the call, so the updateFilter() inside drop() or
            // endResize() no longer counts a follower, and the running function stays alive in the
            // local.
            auto released = std::exchange(m_released, nullptr);
            m_moved = nullptr;
            released();
        }
        setBlocked(false);
        updateFilter();
        return false;
    }
    case QEvent::KeyPress:
        // Escape is swallowed only during a gesture; otherwise it goes on to the window.
        if (m_watchEscape && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelIfNeeded();
            return true;
        }
        return false;
    default:
        return false;
    }
}

QVariantMap GridEditController::wobble(const QString& key, double phase, double width, double height, double corner) const
{
    // The beat comes from the key and the phase from the caller, so one running phase can serve
    // all tiles.
    const GridEditing::Wobble w = GridEditing::wobble(phase, GridEditing::wobbleBeat(key), corner, width, height);
    return {{QStringLiteral("degrees"), w.degrees}, {QStringLiteral("scale"), w.scale}};
}

} // namespace qm

#include "moc_GridEditController.cpp"
