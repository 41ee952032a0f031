#pragma once

#include "CursorClaim.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

// The logic of a pane resize handle: the hover, the drag and the left-right resize cursor of a
// 10-point strip beside a pane. A drag writes (width at the drag's start, brought into the range)
// plus the pointer's horizontal travel since the drag began (negated for a strip on the pane's
// leading side), held to the range: the pane's edge follows the pointer, stops at a bound and moves
// again as soon as the pointer is back inside. It persists nothing: `widthRequested` carries the
// new width to the caller. Main thread.
class PaneResizeDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Edge edge READ edge WRITE setEdge NOTIFY edgeChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY rangeChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY rangeChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    Q_PROPERTY(bool cursorPushed READ cursorPushed NOTIFY stateChanged)
public:
    enum class Edge { Leading, Trailing };
    Q_ENUM(Edge)

    using QObject::QObject;

    // The width a drag asks for (pure; `start` already in the range).
    static double widthFor(double start, double translation, Edge edge, double minimum, double maximum);

    Edge edge() const { return m_edge; }
    void setEdge(Edge edge);
    double width() const { return m_width; }
    void setWidth(double width);
    double minimum() const { return m_minimum; }
    void setMinimum(double value);
    double maximum() const { return m_maximum; }
    void setMaximum(double value);
    bool hovering() const { return m_hovering; }
    bool dragging() const { return m_startWidth.has_value(); }
    bool cursorPushed() const { return m_cursor.held(); }

    // The pointer entered (true) or left (false) the strip.
    Q_INVOKABLE void hover(bool inside);
    // A change of the drag: `translation` is the pointer's horizontal travel since the press.
    Q_INVOKABLE void dragChanged(double translation);
    Q_INVOKABLE void dragEnded();
    // The strip left the window (also run on destruction).
    Q_INVOKABLE void disappeared();

Q_SIGNALS:
    void edgeChanged();
    void widthChanged();
    void rangeChanged();
    void stateChanged();
    void widthRequested(double width);

private:
    double clampToRange(double value) const;

    Edge m_edge = Edge::Trailing;
    double m_width = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    bool m_hovering = false;
    std::optional<double> m_startWidth;
    CursorClaim m_cursor{Qt::SplitHCursor};
};

} // namespace qm
