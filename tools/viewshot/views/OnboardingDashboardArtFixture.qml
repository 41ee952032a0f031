import QtQuick
import Quillmoor

// The program's own dashboard cards laid out as the accent page's staged dashboard places them (a rig
// 660 points wide and 1888 high, each card at its share of it), over the fixture's figures, with the
// dashboard's top bar above them: what tools/onboarding-dashboard.sh cuts the scene's pictures from.
Rectangle {
    id: rig
    color: "transparent"
    implicitWidth: 660
    implicitHeight: 1888
    readonly property var cards: [
        { name: "growth", key: "growth", x: 0, y: 0.02013, w: 0.66288, h: 0.17479 },
        { name: "hero", key: "hero", x: 0.675, y: 0.02013, w: 0.325, h: 0.17479 },
        { name: "reclaimable", key: "reclaimable", x: 0, y: 0.19915, w: 0.325, h: 0.17479 },
        { name: "largest", key: "largestFiles", x: 0.33712, y: 0.19915, w: 0.325, h: 0.17479 },
        { name: "activity", key: "activity", x: 0.67424, y: 0.19915, w: 0.325, h: 0.17479 },
        { name: "breakdown", key: "breakdown", x: 0, y: 0.37818, w: 1.0, h: 0.10593 },
        { name: "hourly", key: "hourly", x: 0, y: 0.48835, w: 0.325, h: 0.10593 },
        { name: "insights", key: "insights", x: 0.33712, y: 0.48835, w: 0.66288, h: 0.10593 },
        { name: "age", key: "age", x: 0, y: 0.59852, w: 0.24091, h: 0.17479 },
        { name: "projects", key: "projects", x: 0.25303, y: 0.59852, w: 0.40985, h: 0.17479 },
        { name: "duplicates", key: "duplicates", x: 0.675, y: 0.59852, w: 0.325, h: 0.17479 },
        { name: "health", key: "health", x: 0, y: 0.77754, w: 1.0, h: 0.10593 },
        { name: "filetypes", key: "fileTypes", x: 0, y: 0.88771, w: 1.0, h: 0.10593 }
    ]

    DashboardScreenModel { id: artScreen }
    StorageChartsModel { id: artCharts }

    DashboardTopBar {
        objectName: "art_topbar"
        width: rig.width
        screenModel: artScreen
    }
    Repeater {
        model: rig.cards
        DashboardPieceView {
            required property var modelData
            objectName: "art_" + modelData.name
            x: Math.round(modelData.x * rig.width)
            y: Math.round(modelData.y * rig.height)
            width: Math.round(modelData.w * rig.width)
            height: Math.round(modelData.h * rig.height)
            key: modelData.key
            screenModel: artScreen
            charts: artCharts
        }
    }
}
