import QtQuick
import QtQuick.Controls
import Quillmoor

// One row of the file-list sheet: tick box, symbol, name over its folder (home as "~") and detail,
// and the size or day at the end; while hovered, Show, Preview (files only) and Show in Files instead.
// Plain text throughout.
Item {
    id: row
    property var item: ({})
    signal toggle()
    signal show()
    signal preview()
    signal reveal()
    readonly property bool hovering: hover.hovered

    height: 40
    PlainToolTip {
        visible: hover.hovered && !showButton.hovered && !previewButton.hovered && !revealButton.hovered
        delay: 700
        text: row.item.path || ""
    }

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.withAlpha(Theme.wash, row.item.marked ? 0.08 : (row.hovering ? 0.05 : 0))
    }
    Row {
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            objectName: "fileListTick"
            width: 22; height: 30
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.CheckBox
            Accessible.name: row.item.name || ""
            Accessible.checked: row.item.marked === true
            Symbol {
                anchors.centerIn: parent
                name: row.item.marked ? "checkmark.circle.fill" : "circle"
                size: 14
                weight: Font.Medium
                color: row.item.marked ? Theme.accentInk : Theme.textTertiary
            }
            TapHandler { onTapped: row.toggle() }
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            name: row.item.isFolder ? "folder" : "doc"
            size: 12
            weight: Font.Medium
            color: Theme.textSecond
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 6 - 22 - 18 - 30 - trailing.width - 16
            spacing: 1
            Text {
                objectName: "fileListName"
                width: parent.width
                text: row.item.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
            }
            Text {
                width: parent.width
                text: row.item.where || ""
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
            }
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right; anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(sizeText.implicitWidth, actions.implicitWidth)
        height: 24
        Text {
            id: sizeText
            visible: !row.hovering
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: row.item.trailing || ""
            textFormat: Text.PlainText
            color: Theme.textSecond
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
        }
        Row {
            id: actions
            visible: row.hovering
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            SecondaryButton { id: showButton; objectName: "fileListShow"; text: qsTr("Show"); implicitHeight: 22; onClicked: row.show() }
            SecondaryButton {
                id: previewButton
                objectName: "fileListPreview"
                visible: !row.item.isFolder
                implicitHeight: 22
                horizontalPadding: 8
                text: qsTr("Preview")
                contentItem: Symbol { name: "eye"; size: 10; weight: Font.DemiBold; color: Theme.textPrimary }
                PlainToolTip {
                    visible: previewButton.hovered
                    text: previewButton.text
                }
                onClicked: row.preview()
            }
            SecondaryButton {
                id: revealButton
                objectName: "fileListReveal"
                implicitHeight: 22
                horizontalPadding: 8
                text: qsTr("Show in Files")
                contentItem: Symbol { name: "arrow.up.forward.app"; size: 10; weight: Font.DemiBold; color: Theme.textPrimary }
                PlainToolTip {
                    visible: revealButton.hovered
                    text: revealButton.text
                }
                onClicked: row.reveal()
            }
        }
    }
}
