#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The widths of the main window's side columns. The user's stored widths are kept as they are;
// only what is shown is limited by the width the window offers: the main pane keeps 360 points
// while the side columns can shrink (sidebar 286 to 440, control panel 402 to 620), one 10-point
// handle beside each side column. The control panel is sized first, against the stored sidebar
// width; the sidebar takes what it leaves. `panelFits` says whether the window has room for the panel
// at its lowest width beside the sidebar and the main pane's least width (360, or 688 while the
// dashboard shows, so that its grid keeps two columns inside its margins): a narrower window drops
// the panel first, before the sidebar gives way (see PanelRoom). Plain arithmetic on the main thread;
// never fails.
class PaneLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double available READ available WRITE setAvailable NOTIFY inputsChanged)
    Q_PROPERTY(double storedSidebar READ storedSidebar WRITE setStoredSidebar NOTIFY inputsChanged)
    Q_PROPERTY(double storedInspector READ storedInspector WRITE setStoredInspector NOTIFY inputsChanged)
    Q_PROPERTY(bool panelOpen READ panelOpen WRITE setPanelOpen NOTIFY inputsChanged)
    Q_PROPERTY(bool dashboardShown READ dashboardShown WRITE setDashboardShown NOTIFY inputsChanged)
    Q_PROPERTY(bool panelFits READ panelFits NOTIFY panelFitsChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY widthsChanged)
    Q_PROPERTY(double sidebarMaximum READ sidebarMaximum NOTIFY widthsChanged)
    Q_PROPERTY(double inspectorWidth READ inspectorWidth NOTIFY widthsChanged)
    Q_PROPERTY(double inspectorMaximum READ inspectorMaximum NOTIFY widthsChanged)
    Q_PROPERTY(double sidebarMinimum READ sidebarMinimum CONSTANT)
    Q_PROPERTY(double inspectorMinimum READ inspectorMinimum CONSTANT)
public:
    static constexpr double mainPaneKeeps = 360;
    static constexpr double handleWidth = 10;
    static constexpr double sidebarLowest = 286;
    static constexpr double sidebarHighest = 440;
    static constexpr double inspectorLowest = 402;
    static constexpr double inspectorHighest = 620;
    static constexpr double padding = 10;
    static constexpr double windowControlGutter = 68;
    // The dashboard's grid packs two columns from 640 points on; the page keeps 24 on either side.
    static constexpr double dashboardKeeps = 640 + 2 * 24;

    struct Widths {
        double sidebar = 0;
        double sidebarMaximum = 0;      // the sidebar handle's upper bound
        double inspector = 0;
        double inspectorMaximum = 0;    // the control-panel handle's upper bound
        bool operator==(const Widths&) const = default;
    };

    // `mainPaneLeast` below is the width the main pane keeps while the side columns can shrink.
    // The limit the control panel may take beside the stored sidebar width, within 402...620.
    static double inspectorLimit(double available, double storedSidebar, double mainPaneLeast = mainPaneKeeps);
    // The control panel's displayed width.
    static double inspectorWidth(double available, double storedSidebar, double storedInspector,
                                 double mainPaneLeast = mainPaneKeeps);
    // The limit the sidebar may take, within 286...440.
    static double sidebarLimit(double available, double storedSidebar, double storedInspector, bool panelOpen,
                               double mainPaneLeast = mainPaneKeeps);
    static Widths compute(double available, double storedSidebar, double storedInspector, bool panelOpen,
                          double mainPaneLeast = mainPaneKeeps);
    // Whether the control panel at its lowest width fits beside the stored sidebar width (within
    // 286...440) and `mainPaneLeast`. A width not laid out yet (0) decides nothing: it fits.
    static bool panelFits(double available, double storedSidebar, double mainPaneLeast = mainPaneKeeps);

    using QObject::QObject;

    double available() const { return m_available; }
    void setAvailable(double value);
    double storedSidebar() const { return m_storedSidebar; }
    void setStoredSidebar(double value);
    double storedInspector() const { return m_storedInspector; }
    void setStoredInspector(double value);
    bool panelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    bool dashboardShown() const { return m_dashboardShown; }
    void setDashboardShown(bool shown);
    bool panelFits() const { return m_panelFits; }

    double sidebarWidth() const { return m_widths.sidebar; }
    double sidebarMaximum() const { return m_widths.sidebarMaximum; }
    double inspectorWidth() const { return m_widths.inspector; }
    double inspectorMaximum() const { return m_widths.inspectorMaximum; }
    double sidebarMinimum() const { return sidebarLowest; }
    double inspectorMinimum() const { return inspectorLowest; }

Q_SIGNALS:
    void inputsChanged();
    void widthsChanged();
    void panelFitsChanged();

private:
    void update();
    double mainPaneLeast() const { return m_dashboardShown ? dashboardKeeps : mainPaneKeeps; }

    double m_available = 0;
    double m_storedSidebar = sidebarLowest;
    double m_storedInspector = 420;
    bool m_panelOpen = false;
    bool m_dashboardShown = false;
    bool m_panelFits = true;
    Widths m_widths = compute(0, sidebarLowest, 420, false);
};

} // namespace qm
