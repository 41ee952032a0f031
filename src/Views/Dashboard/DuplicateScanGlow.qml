import QtQuick
import QtQuick.Shapes
import Quillmoor

// The backdrop of the duplicates lift: the dashboard dimmed to 40 % black, and a soft round glow in
// the accent colours around `centre` (the middle when unset), lighting up over 0.55 s while it grows
// from 88 % (at once under reduce motion). A click anywhere on it asks to dismiss the lift.
Item {
    id: glow
    objectName: "duplicateScanGlow"
    property point centre: Qt.point(width / 2, height / 2)
    property bool lit: false
    signal dismiss()

    opacity: lit ? 1 : 0
    Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
    Component.onCompleted: lit = true
    Accessible.ignored: true

    Rectangle {
        objectName: "liftScrim"
        anchors.fill: parent
        color: Theme.withAlpha(Theme.shade, 0.4)
        MouseArea {
            anchors.fill: parent
            onClicked: glow.dismiss()
        }
    }
    Shape {
        anchors.fill: parent
        enabled: false
        opacity: 0.3
        scale: glow.lit ? 1 : 0.88
        Behavior on scale { enabled: Theme.animate; NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        readonly property real reach: 0.62 * Math.max(width, height)
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.centre.x; centerY: glow.centre.y
                focalX: glow.centre.x; focalY: glow.centre.y
                centerRadius: Math.max(1, 0.62 * Math.max(glow.width, glow.height))
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 0.42; color: Theme.withAlpha(Theme.accentInk, 0.55) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
