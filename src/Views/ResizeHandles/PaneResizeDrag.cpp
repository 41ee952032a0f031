/*
 * Turns pointer travel into requested widths. The first change of a drag records the start width,
 * later changes are measured from it, and ending or disappearing clears it; whether it is set is
 * what dragging means. The current width is never written here: the owner sets it in answer to the
 * request.
 */
#include "PaneResizeDrag.h"

#include <algorithm>

namespace qm {

double PaneResizeDrag::widthFor(double start, double translation, Edge edge, double minimum, double maximum)
{
    const double amount = edge == Edge::Trailing ? translation : -translation;
    // The maximum is applied last, so it wins if the bounds cross. Leading, start 300, travel -50
    // gives 350 before the bounds.
    return std::min(std::max(start + amount, minimum), maximum);
}

void PaneResizeDrag::setEdge(Edge edge)
{
    if (edge == m_edge)
        return;
    m_edge = edge;
    Q_EMIT edgeChanged();
}

void PaneResizeDrag::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

void PaneResizeDrag::setMinimum(double value)
{
    if (value == m_minimum)
        return;
    m_minimum = value;
    Q_EMIT rangeChanged();
}

void PaneResizeDrag::setMaximum(double value)
{
    if (value == m_maximum)
        return;
    m_maximum = value;
    Q_EMIT rangeChanged();
}

double PaneResizeDrag::clampToRange(double value) const
{
    return std::min(std::max(value, m_minimum), m_maximum);
}

void PaneResizeDrag::hover(bool inside)
{
    if (inside == m_hovering)
        return;
    m_hovering = inside;
    m_cursor.set(m_hovering || dragging());
    Q_EMIT stateChanged();
}

void PaneResizeDrag::dragChanged(double translation)
{
    const bool began = !m_startWidth;
    // Taken once, so a width written back during the drag does not count the travel twice.
    if (began)
        m_startWidth = clampToRange(m_width);
    m_cursor.set(true);
    const double next = widthFor(*m_startWidth, translation, m_edge, m_minimum, m_maximum);
    if (began)
        Q_EMIT stateChanged();
    Q_EMIT widthRequested(next);
}

void PaneResizeDrag::dragEnded()
{
    if (!m_startWidth)
        return;
    m_startWidth.reset();
    m_cursor.set(m_hovering);
    Q_EMIT stateChanged();
}

void PaneResizeDrag::disappeared()
{
    m_hovering = false;
    m_startWidth.reset();
    // The claim is held exactly while hovering or dragging, so this also tells whether there is a
    // change to announce.
    if (m_cursor.held()) {
        m_cursor.set(false);
        Q_EMIT stateChanged();
    }
}

} // namespace qm

#include "moc_PaneResizeDrag.cpp"
