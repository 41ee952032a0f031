import QtQuick
import Quillmoor

// One tour stop over a stand-in window: a sidebar, a pane with a search field; the hole round the
// search field, its ring, and the card below it.
Rectangle {
    id: page
    color: Theme.base
    TourLayout { id: stops }
    Rectangle { x: 10; y: 10; width: 220; height: parent.height - 20; radius: 14; color: Theme.panel }
    Rectangle {
        x: 240; y: 10; width: parent.width - 250; height: parent.height - 20; radius: 14; color: Theme.panel
        Rectangle { id: field; x: 20; y: 14; width: 260; height: 28; radius: 8; color: Theme.panelDeep
            Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "Search"; color: Theme.textTertiary; font.pixelSize: Theme.fontBody } }
        Column {
            x: 20; y: 60; spacing: 10
            Repeater { model: 8; Rectangle { width: page.width - 290; height: 26; radius: 6; color: Theme.panelRaised } }
        }
    }
    readonly property rect target: Qt.rect(260, 24, 260, 28)
    readonly property rect hole: Qt.rect(target.x - 5, target.y - 5, target.width + 10, target.height + 10)
    TourScrim {
        anchors.fill: parent
        hasHole: true
        hole: page.hole
        holeRadius: 14
        dimColor: Theme.withAlpha("black", 0.36)
        ringColor: Theme.accent
        glowColor: Theme.accentGlow
    }
    TourCalloutCard {
        readonly property var stop: stops.stopAt(1)
        x: Math.max(16, page.target.x + page.target.width / 2 - 160)
        y: page.hole.y + page.hole.height + 22
        symbol: stop.symbol
        kicker: stop.kicker
        title: stop.title
        message: stop.message
        current: 1
        edge: "top"
        pointerOffset: page.target.x + page.target.width / 2 - (x + 160)
    }
}
