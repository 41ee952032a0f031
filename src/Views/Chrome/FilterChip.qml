import QtQuick
import Quillmoor

// A capsule text chip that is on or off (the pane's kind filters and quick sorts): on, the accent
// fill with contrast text; off, the control colour (lighter under the pointer) with a firm outline.
Item {
    id: chip
    property string label
    property bool active: false
    signal clicked()

    implicitWidth: caption.implicitWidth + 22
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
        visible: chip.active
        fill: Theme.accentFill
        direction: Theme.accentFillDiagonal ? SurfaceShape.Diagonal : SurfaceShape.Vertical
    }
    Rectangle {
        anchors.fill: parent
        visible: !chip.active
        radius: height / 2
        color: area.containsMouse ? Theme.controlHover : Theme.control
        border.width: 1
        border.color: Theme.firmEdgeDefault
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionHover } }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: height / 2
        color: "transparent"
        visible: chip.activeFocus
        border.width: 2
        border.color: Theme.focusHalo
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontBody
        font.weight: Font.Medium
        color: chip.active ? Theme.onAccent : Theme.textSecond
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
}
