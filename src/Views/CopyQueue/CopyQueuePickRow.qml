import QtQuick
import QtQuick.Controls
import Quillmoor

// One queued file in the paste sheet: its tick, its picture (blank until looked up, the dashed
// question mark when it is gone), its name and folder (or "No longer on disk"), its size once
// known, and a remove cross while the pointer is over it. A click (or Space on the focused row)
// ticks it; a missing file cannot be ticked and shows at 60 % opacity.
Item {
    id: row
    property string fileName
    property string folderName
    property string fullPath
    property bool present: true
    property bool ticked: false
    property bool loaded: false
    property string sizeText
    property bool current: false
    // The picture's facts.
    property date modified
    property real fileSize: 0
    property bool isDirectory: false
    property bool isPackage: false
    property int kind: 0
    signal toggleRequested()
    signal removeRequested()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    implicitHeight: 38
    opacity: present ? 1 : 0.6
    Accessible.role: Accessible.CheckBox
    Accessible.name: present ? fileName + ", " + folderName : fileName + ", " + qsTr("No longer on disk")
    Accessible.checkable: present
    Accessible.checked: ticked

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered
        text: row.fullPath
        delay: 700
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered ? Theme.hover : "transparent"
        border.width: row.current ? 2 : 0
        border.color: Theme.focusRing
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.toggleRequested()
    }
    Symbol {
        id: tick
        objectName: "pickTick"
        x: 10
        width: 18
        anchors.verticalCenter: parent.verticalCenter
        name: row.ticked ? "checkmark.circle.fill" : "circle"
        size: 14
        weight: Font.Medium
        color: row.ticked ? Theme.accentInk : row.tertiary
    }
    Item {
        id: picture
        anchors.left: tick.right
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        Thumb {
            anchors.fill: parent
            visible: row.loaded
            path: row.loaded ? row.fullPath : ""
            modified: row.modified
            fileSize: row.fileSize
            isDirectory: row.isDirectory
            isPackage: row.isPackage
            kind: row.kind
            side: 28
            corner: 5
        }
        Symbol {
            anchors.centerIn: parent
            visible: !row.loaded && !row.present
            name: "questionmark.square.dashed"
            size: 14
            color: row.tertiary
        }
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: 9
        // Up to the size once it shows, else up to the cross with the same gap as beside a size.
        anchors.right: size.visible ? size.left : remove.left
        anchors.rightMargin: size.visible ? 9 : 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            width: parent.width
            text: row.fileName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            color: row.present ? Theme.textPrimary : row.tertiary
        }
        Text {
            objectName: "pickFolder"
            width: parent.width
            text: row.present ? row.folderName : qsTr("No longer on disk")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontCaption
            color: row.tertiary
        }
    }
    Text {
        id: size
        anchors.right: remove.left
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        // Its own width (a Text's width bound to its implicit width loops in Qt 6.4's layout).
        visible: row.loaded
        text: row.sizeText
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        color: row.tertiary
    }
    PlainSymbolButton {
        id: remove
        objectName: "pickRemove"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        symbol: "xmark.circle.fill"
        glyph: 11
        tint: row.tertiary
        label: qsTr("Remove from Copy Queue")
        opacity: hover.hovered || activeFocus ? 1 : 0
        onClicked: row.removeRequested()
    }
}
