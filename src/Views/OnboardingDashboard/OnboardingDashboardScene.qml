import QtQuick
import Quillmoor

// The staged dashboard of the accent page: a dark rounded window in which a small dashboard flies
// into place, its charts drawing themselves, while a slow camera tours it in the accent being chosen.
// `arrival` is how far the page has arrived (0...1); `running` lets its timeline play (at most 30
// frames a second). Drawn by DashboardSceneItem; on a graphics card its halo spreads round the window.
// Decorative: takes no input and is hidden from screen readers.
Item {
    id: scene
    objectName: "onboardingDashboardScene"
    property real arrival: 1
    property bool running: true
    property bool reduceMotion: false
    readonly property bool rich: scene.GraphicsInfo.api !== GraphicsInfo.Software && scene.GraphicsInfo.api !== GraphicsInfo.Unknown
    Accessible.ignored: true

    DashboardSceneItem {
        id: drawing
        objectName: "dashboardSceneItem"
        readonly property real halo: scene.rich ? 60 * scene.width / 640 : 0
        x: -halo
        y: -halo
        width: scene.width + 2 * halo
        height: scene.height + 2 * halo
        inset: halo
        rich: scene.rich
        arrival: scene.arrival
        running: scene.running
        reduceMotion: scene.reduceMotion
    }
}
