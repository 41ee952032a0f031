/*
 * Derives the shown column widths and their upper bounds from the window width, the stored widths
 * and two flags. The static functions do the arithmetic without touching any state; each setter
 * that changes an input runs update(), which recomputes everything and signals only the results
 * that differ. The stored widths are never overwritten with the limited ones.
 */
#include "PaneLayout.h"

#include <algorithm>

namespace qm {

namespace {
// Lowered to the upper bound first, then raised to the lower: a window too narrow for both keeps
// the lower bound.
double within(double value, double lowest, double highest) { return std::max(std::min(value, highest), lowest); }
} // namespace

double PaneLayout::inspectorLimit(double available, double storedSidebar, double mainPaneLeast)
{
    // With 1200 available and a sidebar of 300, 1200 - 20 - 360 - 300 leaves 520. With 1000 it
    // leaves 320, which is raised to 402 at the main pane's expense.
    return within(available - 2 * handleWidth - mainPaneLeast - storedSidebar, inspectorLowest, inspectorHighest);
}

double PaneLayout::inspectorWidth(double available, double storedSidebar, double storedInspector, double mainPaneLeast)
{
    return std::min(std::max(storedInspector, inspectorLowest), inspectorLimit(available, storedSidebar, mainPaneLeast));
}

double PaneLayout::sidebarLimit(double available, double storedSidebar, double storedInspector, bool panelOpen,
                                double mainPaneLeast)
{
    // For 1200 with a panel shown at 420: 830 less 430 leaves the sidebar at most 400.
    double limit = available - handleWidth - mainPaneLeast;
    if (panelOpen)
        limit -= inspectorWidth(available, storedSidebar, storedInspector, mainPaneLeast) + handleWidth;
    return within(limit, sidebarLowest, sidebarHighest);
}

PaneLayout::Widths PaneLayout::compute(double available, double storedSidebar, double storedInspector, bool panelOpen,
                                       double mainPaneLeast)
{
    Widths w;
    w.sidebarMaximum = sidebarLimit(available, storedSidebar, storedInspector, panelOpen, mainPaneLeast);
    w.sidebar = std::min(std::max(storedSidebar, sidebarLowest), w.sidebarMaximum);
    w.inspectorMaximum = inspectorLimit(available, storedSidebar, mainPaneLeast);
    w.inspector = inspectorWidth(available, storedSidebar, storedInspector, mainPaneLeast);
    return w;
}

bool PaneLayout::panelFits(double available, double storedSidebar, double mainPaneLeast)
{
    if (available <= 0)
        return true;
    // A stored 500 counts as 440, the widest the sidebar is shown.
    const double sidebar = within(storedSidebar, sidebarLowest, sidebarHighest);
    return available - 2 * handleWidth - mainPaneLeast - sidebar >= inspectorLowest;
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

void PaneLayout::setDashboardShown(bool shown)
{
    if (shown == m_dashboardShown)
        return;
    m_dashboardShown = shown;
    update();
}

void PaneLayout::update()
{
    // Sent before the results are recomputed, so a directly connected handler still reads the
    // previous widths and fit.
    Q_EMIT inputsChanged();
    const bool fits = panelFits(m_available, m_storedSidebar, mainPaneLeast());
    if (fits != m_panelFits) {
        m_panelFits = fits;
        Q_EMIT panelFitsChanged();
    }
    // Reads the members after the fit signal: if a handler there changes an input, such as closing
    // the panel, the nested update finishes first and this one finds the widths already current.
    const Widths next = compute(m_available, m_storedSidebar, m_storedInspector, m_panelOpen, mainPaneLeast());
    if (next == m_widths)
        return;
    m_widths = next;
    Q_EMIT widthsChanged();
}

} // namespace qm

#include "moc_PaneLayout.cpp"
