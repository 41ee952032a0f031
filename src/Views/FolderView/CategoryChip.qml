import QtQuick
import Quillmoor

// A capsule text chip that is on or off: the pane's kind filters and quick sorts. On: accent fill
// and contrast text; off: the control colour (lighter under the pointer) with a firm outline.
// Glass is never in use on Linux, so the drawn form is the only one.
Item {
    id: chip
    property string label
    property bool active: false
    property bool previewHover: false
    signal clicked()

    readonly property bool hovering: area.containsMouse || previewHover

    implicitWidth: text.implicitWidth + 22
    implicitHeight: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: active
    Accessible.onPressAction: chip.clicked()
    Keys.onSpacePressed: chip.clicked()

    SurfaceShape {
        anchors.fill: parent
        radius: -1
        visible: chip.active
        fill: Theme.accentFill
        direction: SurfaceShape.Diagonal
    }
    SurfaceShape {
        anchors.fill: parent
        radius: -1
        visible: !chip.active
        color: chip.hovering ? Theme.controlHover : Theme.control
        borderWidth: 1
        borderColor: Theme.firmEdgeDefault
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionHover } }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.focusHalo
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
