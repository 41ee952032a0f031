#pragma once

#include "Views/Components/DragBadge.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace qm {

class DragBadgeWindow;

// Shows the drag badge in a borderless window of its own that floats above every window (other
// programs' too), takes no click and follows the pointer about 120 times a second while files are
// dragged out of the program; the drag's own picture is then an invisible dot, so this window is the
// only picture of the drag. The drag session calls show() when a drag begins and hide() when it ends
// or is abandoned (through its hooks, which the application sets).
//
// The window is made anew for each drag and measured once. Where the desktop blends transparent
// windows the badge floats with its clear margin and soft shadow; where it does not (X11 without a
// compositing manager, where those pixels would show as a box) the card alone is drawn opaque and the
// window is cut to its rounded shape. Where the desktop lets no program place a window at the pointer
// (Wayland), nothing is shown here and the drag carries the badge as its own picture.
//
// Main thread only. No errors: an empty drag, or a pictured file whose record cannot be built (gone,
// unreadable), leaves the presenter hidden.
class DragBadgePresenter : public QObject {
    Q_OBJECT
public:
    // What the presenter asks of the desktop (by default DesktopWindows and QCursor).
    struct Desktop {
        std::function<bool()> placesWindows;
        std::function<bool()> composites;
        std::function<QPoint()> pointer;   // in the screen's points
    };
    static constexpr int followIntervalMs = 8;

    explicit DragBadgePresenter(QObject* parent = nullptr);
    ~DragBadgePresenter() override;
    static DragBadgePresenter& shared();

    // Replaces the desktop's answers; an empty function keeps the default.
    void setDesktop(Desktop desktop);

    // Shows a badge for a drag of `paths`, picturing `grabbed` (else the first path); at most one.
    void show(const QStringList& paths, const std::optional<QString>& grabbed);
    void hide();

    bool isShown() const { return m_window != nullptr; }
    QWindow* window() const;
    // What the shown window draws (null while hidden), and on which ground.
    QImage picture() const { return m_picture; }
    DragBadge::Ground ground() const { return m_ground; }
    bool isFollowing() const { return m_follow.isActive(); }
    // How many times the window was placed since the presenter was made (show and each tick).
    int placements() const { return m_placements; }

    // The window's top-left corner for the pointer at `pointer`: the pointer over the thumbnail.
    static QPoint origin(QPoint pointer, DragBadge::Ground ground) { return pointer - DragBadge::hotSpot(ground); }

private:
    void place();
    bool placesWindows() const;
    bool composites() const;
    QPoint pointer() const;

    Desktop m_desktop;
    std::unique_ptr<DragBadgeWindow> m_window;
    QTimer m_follow;
    QImage m_picture;
    DragBadge::Ground m_ground = DragBadge::Ground::floating;
    int m_placements = 0;
};

} // namespace qm
