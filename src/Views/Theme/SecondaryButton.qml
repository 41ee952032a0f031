import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The plain button of dialogs, sheets and toolbars: the control fill (lighter hovered, lighter still
// pressed) with the firmed default edge; destructive: red label and a faint red edge. A capsule
// unless `radius` is set. Pressed shrinks slightly; disabled is drawn at 45 % opacity.
T.Button {
    id: button
    property var radius: undefined
    property bool destructive: false
    property bool glassSuppressed: false
    property bool previewHover: false
    property bool previewPressed: false

    readonly property bool hovering: (hovered || previewHover) && enabled
    readonly property bool pressing: down || previewPressed
    readonly property real shapeRadius: radius === undefined || radius === null ? -1 : radius

    implicitHeight: 28
    implicitWidth: Math.max(implicitHeight, contentItem.implicitWidth + leftPadding + rightPadding)
    horizontalPadding: 14
    font.pixelSize: Theme.fontBody
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    scale: pressing ? 0.985 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    Behavior on scale {
        enabled: Theme.animate
        NumberAnimation { duration: Theme.motionPress; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
    }

    contentItem: Text {
        text: button.text
        font: button.font
        textFormat: Text.PlainText
        color: button.destructive ? Theme.destructiveTint : Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        implicitHeight: 28
        SurfaceShape {
            anchors.fill: parent
            radius: button.shapeRadius
            color: button.pressing ? Theme.pressed : button.hovering ? Theme.controlHover : Theme.control
            borderWidth: 1
            borderColor: button.destructive ? Theme.withAlpha(Theme.destructiveTint, 0.22) : Theme.firmEdgeDefault
            Behavior on color {
                enabled: Theme.animate
                ColorAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: button.shapeRadius < 0 ? height / 2 : button.shapeRadius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }
}
