#pragma once

// Keeps a top-level window inside the available area of its screen (what the desktop's panels
// leave), at any scale: the least size and the size are bounded by the area less the window
// manager's frame, and the framed window is moved inside the area. It fits the window when it is
// attached, each time the window is shown, once more at the first expose after each showing (a
// window manager places the window and adds its title bar only then: without this the status bar
// lies below a small screen's edge), when the frame becomes known later, and when the window moves to another screen or its screen's area changes. A size
// the person or a test sets on a shown window is theirs. Main thread; nothing fails: a window
// without a screen or an empty area is left as it is.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QScreen;
class QWindow;

namespace qm {

class WindowFit : public QObject {
    Q_OBJECT
public:
    // The window's geometry (without frame) that keeps it and its `frame` inside `available`.
    static QRect fitted(const QRect& geometry, const QMargins& frame, const QRect& available);
    // The least size bounded the same way.
    static QSize fittedMinimum(const QSize& minimum, const QMargins& frame, const QRect& available);

    // Fits `window` now and from then on; the fit is the window's child.
    static void attach(QWindow& window);

    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFit(QWindow& window);
    void followScreen(QScreen* screen);
    void fitWith(bool sizeToo);

    QPointer<QWindow> m_window;
    QPointer<QScreen> m_screen;
    QMargins m_frame;   // the frame the last fit counted
    bool m_placing = false;   // shown, not yet exposed where the window manager put it
    QMetaObject::Connection m_areaLink;
};

} // namespace qm
