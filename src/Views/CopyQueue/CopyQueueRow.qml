import QtQuick
import QtQuick.Controls
import Quillmoor

// One gathered file in the operations section: "doc" (or the dashed question mark once the file is
// found gone), its name, its folder or "No longer on disk", and a remove cross drawn while the
// pointer is over the row (or the cross has the keyboard). The tooltip is the full path.
Item {
    id: row
    property string fileName
    property string folderName
    property string fullPath
    property bool present: true
    signal removeRequested()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property bool hovering: hover.hovered

    implicitHeight: Math.max(lines.implicitHeight, 16) + 6
    height: implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: present ? fileName + ", " + folderName : fileName + ", " + qsTr("No longer on disk")

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered
        text: row.fullPath
        delay: 700
    }

    Symbol {
        id: mark
        objectName: "queueMark"
        width: 14
        anchors.verticalCenter: parent.verticalCenter
        name: row.present ? "doc" : "questionmark.square.dashed"
        size: 10
        weight: Font.Medium
        color: row.present ? Theme.textPrimary : row.tertiary
    }
    Column {
        id: lines
        anchors.left: mark.right
        anchors.leftMargin: 8
        anchors.right: remove.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            width: parent.width
            text: row.fileName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: Theme.fontFootnote
            color: row.present ? Theme.textPrimary : row.tertiary
        }
        Text {
            objectName: "queueFolder"
            width: parent.width
            text: row.present ? row.folderName : qsTr("No longer on disk")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontCaption
            color: Theme.textSecond
        }
    }
    PlainSymbolButton {
        id: remove
        objectName: "queueRemove"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        symbol: "xmark.circle.fill"
        glyph: 11
        tint: row.tertiary
        label: qsTr("Remove from Copy Queue")
        opacity: row.hovering || activeFocus ? 1 : 0
        onClicked: row.removeRequested()
    }
}
