#pragma once

#include "CursorClaim.h"

#include <QJSValue>
#include <functional>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The logic of a stack resize handle between two stacked sections: hover, drag and the up-down
// resize cursor. Each change of a drag offers `onDrag` the vertical travel not applied yet
// (positive downward) and adds what it reports as applied; travel refused at a section's limit is
// offered again with the next change, so the boundary never drifts from the pointer. Main thread.
class StackResizeDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // function(amount) -> applied amount
    Q_PROPERTY(QJSValue onDrag READ onDrag WRITE setOnDrag NOTIFY onDragChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    Q_PROPERTY(double lastTranslation READ lastTranslation NOTIFY stateChanged)
    Q_PROPERTY(bool cursorPushed READ cursorPushed NOTIFY stateChanged)
public:
    using QObject::QObject;

    QJSValue onDrag() const { return m_onDrag; }
    void setOnDrag(const QJSValue& callback);
    bool hovering() const { return m_hovering; }
    bool dragging() const { return m_dragging; }
    double lastTranslation() const { return m_lastTranslation; }
    bool cursorPushed() const { return m_cursor.held(); }

    Q_INVOKABLE void hover(bool inside);
    Q_INVOKABLE void dragChanged(double translation);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void disappeared();

    // For C++ callers (and tests): used when `onDrag` is not a function.
    std::function<double(double)> callback;

Q_SIGNALS:
    void onDragChanged();
    void stateChanged();

private:
    double offer(double amount);

    QJSValue m_onDrag;
    bool m_hovering = false;
    bool m_dragging = false;
    double m_lastTranslation = 0;
    CursorClaim m_cursor{Qt::SplitVCursor};
};

} // namespace qm
