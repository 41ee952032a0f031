#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Drops the control panel when the window has no room for it and brings it back when the room
// returns. The root view binds `room` to its pane layout's `panelFits`: when the room goes while the
// panel is open, the panel closes as the program's own doing (the person's setting, which the next
// start opens from, stays); when the room comes back and the panel is still closed, it opens again. A
// panel the person opens or hides meanwhile is theirs: a later narrowing drops an open one again,
// nothing else moves it.
// One per window; main thread; nothing fails.
class PanelRoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(bool dropped READ dropped NOTIFY droppedChanged)
public:
    explicit PanelRoom(QObject* parent = nullptr);

    bool room() const { return m_room; }
    void setRoom(bool room);
    // The panel is closed because the window is too narrow for it.
    bool dropped() const { return m_dropped; }

Q_SIGNALS:
    void roomChanged();
    void droppedChanged();

private:
    void setDropped(bool dropped);

    bool m_room = true;
    bool m_dropped = false;
};

} // namespace qm
