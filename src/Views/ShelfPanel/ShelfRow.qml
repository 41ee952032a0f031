import QtQuick
import QtQuick.Controls
import Quillmoor

// One file of the active shelf: thumbnail, name, the folder holding it, size and a remove cross that
// shows while the pointer is over the row. A click shows the file in Details (the folder view stays),
// a double click opens its folder with it selected, a drag hands the file out (it stays on the
// shelf). Files just added are highlighted for a moment.
Item {
    id: row
    objectName: "shelfRow"
    required property int index
    required property string path
    required property string name
    required property string folder
    required property string sizeText
    required property bool highlighted
    required property var modified
    required property var fileSize
    required property int kind
    required property bool isDirectory
    required property bool isPackage
    property ShelfSectionModel model
    property DragStarter dragStarter
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary
    readonly property bool hovering: pointer.containsMouse

    height: 38
    Accessible.role: Accessible.ListItem
    Accessible.name: name

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.highlighted ? Theme.accentTint : row.hovering ? Theme.hover : "transparent"
        border.width: 1
        border.color: row.highlighted ? Theme.rowSelectedStroke : "transparent"
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: 280; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        x: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 2.5
        height: 20
        radius: 2
        color: Theme.accentInk
        opacity: row.highlighted ? 1 : 0
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        property point pressedAt
        property bool dragging: false
        ToolTipSlot {
            shown: pointer.containsMouse && !pointer.dragging
            delay: 900
            text: row.path
        }
        onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); dragging = false }
        onClicked: row.model.click(row.index)
        onPositionChanged: (mouse) => {
            if (!(mouse.buttons & Qt.LeftButton) || dragging)
                return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 8)
                return
            dragging = true
            // A drag from the shelf does not bring up the landing strip.
            if (row.dragStarter)
                row.dragStarter.start(row, [row.path], row.path)
        }
        DoubleClickHandler { onDoubleClicked: row.model.doubleClick(row.index) }
    }

    Row {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        Thumb {
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            path: row.path
            modified: row.modified
            fileSize: row.fileSize
            isDirectory: row.isDirectory
            isPackage: row.isPackage
            kind: row.kind
            side: 28
            corner: 5
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 20 - 28 - 9 - 4 - size.implicitWidth - 9 - 16 - 9
            spacing: 1
            Text {
                objectName: "shelfRowName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.textPrimary
            }
            Text {
                objectName: "shelfRowFolder"
                width: parent.width
                text: row.folder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontCaption
                color: row.tertiary
            }
        }
        Item { width: 4; height: 1 }
        Text {
            id: size
            anchors.verticalCenter: parent.verticalCenter
            text: row.sizeText
            font.pixelSize: Theme.fontCaption
            color: row.tertiary
        }
        PlainSymbolButton {
            objectName: "shelfRowRemove"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "xmark.circle.fill"
            glyph: 11
            tint: row.tertiary
            label: qsTr("Take it off the shelf")
            opacity: row.hovering || hovered || activeFocus ? 1 : 0
            onClicked: row.model.remove(row.path)
        }
    }
}
