import QtQuick
import Quillmoor

// The duplicates card brought forward over the whole dashboard: the glow and scrim behind a second,
// fully working duplicates card of the grid tile's size (560 x 400 without one, at least 280 x 240),
// grown towards the overlay's width less 96 (never below 100 %, at most 118 %), lifted on a shadow. It
// rises 24 points and grows from 94 % on a spring when it appears; while `phase` is "leaving" it fades
// and grows to 104 %. Under reduce motion every change takes its end state at once. Clicks on the card
// stay with the card; clicks around it ask to dismiss. The screen decides when it comes and goes.
Item {
    id: lift
    objectName: "duplicateLift"
    property string phase: "up"          // "up" or "leaving"
    property rect target
    property DashboardScreenModel screenModel
    property bool arrived: false
    signal dismiss()

    readonly property size cardSize: screenModel ? screenModel.liftCardSize(Qt.size(target.width, target.height)) : Qt.size(560, 400)
    readonly property real fit: screenModel ? screenModel.liftScale(width, cardSize.width) : 1

    enabled: phase === "up"
    Component.onCompleted: arrived = true

    DuplicateScanGlow {
        anchors.fill: parent
        opacity: lift.phase === "up" ? 1 : 0
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        onDismiss: lift.dismiss()
    }

    Item {
        id: holder
        objectName: "liftedCard"
        width: lift.cardSize.width
        height: lift.cardSize.height
        x: (lift.width - width) / 2
        // Only the rise and the growth animate: the overlay's own size moves the card at once.
        property real rise: lift.arrived ? 0 : 24
        property real growth: lift.phase === "leaving" ? 1.04 : lift.arrived ? 1 : 0.94
        y: (lift.height - height) / 2 + rise
        scale: lift.fit * growth
        opacity: lift.phase === "up" ? 1 : 0
        Behavior on rise { enabled: Theme.animate; SpringAnimation { spring: 4; damping: 0.82; epsilon: 0.25 } }
        Behavior on growth { enabled: Theme.animate; SpringAnimation { spring: 4; damping: 0.82; epsilon: 0.002 } }
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }

        ShadowPlate {
            anchors.fill: parent
            anchors.margins: -margin
            margin: 30 * 1.6 + 14 + 1
            radius: 22
            shadowColor: Theme.withAlpha(Theme.shade, 0.45)
            blur: 30
            offsetY: 14
        }
        // Clicks on the card never reach the scrim beneath.
        MouseArea { anchors.fill: parent }
        DuplicatesCard {
            anchors.fill: parent
            tileSize: Qt.size(holder.width, holder.height)
        }
    }
}
