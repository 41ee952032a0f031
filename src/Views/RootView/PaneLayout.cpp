#include "PaneLayout.h"

#include <algorithm>

namespace qm {

namespace {
// Lowered to the upper bound first, then raised to the lower: a window too narrow for both keeps
// the lower bound.
double within(double value, double lowest, double highest) { return std::max(std::min(value, highest), lowest); }
} // namespace

double PaneLayout::inspectorLimit(double available, double storedSidebar)
{
    return within(available - 2 * handleWidth - mainPaneKeeps - storedSidebar, inspectorLowest, inspectorHighest);
}

double PaneLayout::inspectorWidth(double available, double storedSidebar, double storedInspector)
{
    return std::min(std::max(storedInspector, inspectorLowest), inspectorLimit(available, storedSidebar));
}

double PaneLayout::sidebarLimit(double available, double storedSidebar, double storedInspector, bool panelOpen)
{
    double limit = available - handleWidth - mainPaneKeeps;
    if (panelOpen)
        limit -= inspectorWidth(available, storedSidebar, storedInspector) + handleWidth;
    return within(limit, sidebarLowest, sidebarHighest);
}

PaneLayout::Widths PaneLayout::compute(double available, double storedSidebar, double storedInspector, bool panelOpen)
{
    Widths w;
    w.sidebarMaximum = sidebarLimit(available, storedSidebar, storedInspector, panelOpen);
    w.sidebar = std::min(std::max(storedSidebar, sidebarLowest), w.sidebarMaximum);
    w.inspectorMaximum = inspectorLimit(available, storedSidebar);
    w.inspector = inspectorWidth(available, storedSidebar, storedInspector);
    return w;
}

void PaneLayout::setAvailable(double value)
{
    if (value == m_available)
        return;
    m_available = value;
    update();
}

void PaneLayout::setStoredSidebar(double value)
{
    if (value == m_storedSidebar)
        return;
    m_storedSidebar = value;
    update();
}

void PaneLayout::setStoredInspector(double value)
{
    if (value == m_storedInspector)
        return;
    m_storedInspector = value;
    update();
}

void PaneLayout::setPanelOpen(bool open)
{
    if (open == m_panelOpen)
        return;
    m_panelOpen = open;
    update();
}

void PaneLayout::update()
{
    Q_EMIT inputsChanged();
    const Widths next = compute(m_available, m_storedSidebar, m_storedInspector, m_panelOpen);
    if (next == m_widths)
        return;
    m_widths = next;
    Q_EMIT widthsChanged();
}

} // namespace qm
