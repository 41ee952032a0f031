import QtQuick
import Quillmoor

// A capsule text chip that is on or off: the pane's kind filters and quick sorts. On: the accent fill
// and contrast text; off: the control colour (lighter under the pointer) with a firm outline. Turning
// it on or off eases with the selection motion, the pointer's hover with the hover motion (neither
// with animations off or reduced motion). Glass is never in use here, so the drawn form is the only one.
Item {
    id: chip
    property string label
    property bool active: false
    property bool previewHover: false   // the gallery's hovered state without a pointer
    signal clicked()

    readonly property bool hovering: area.containsMouse || previewHover

    implicitWidth: text.implicitWidth + 22
    implicitHeight: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: active
    Accessible.onPressAction: chip.clicked()
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()

    SurfaceShape {
        anchors.fill: parent
        radius: -1
        color: chip.hovering ? Theme.controlHover : Theme.control
        borderWidth: 1
        borderColor: Theme.firmEdgeDefault
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionHover } }
    }
    SurfaceShape {
        objectName: "chipFill"
        anchors.fill: parent
        radius: -1
        opacity: chip.active ? 1 : 0
        visible: opacity > 0
        fill: Theme.accentFill
        direction: Theme.accentFillDiagonal ? SurfaceShape.Diagonal : SurfaceShape.Vertical
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: Theme.motionSelect } }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: chip.activeFocus
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontBody
        font.weight: Font.Medium
        color: chip.active ? Theme.onAccent : Theme.textSecond
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionSelect } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
}
