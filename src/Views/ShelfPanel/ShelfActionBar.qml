import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// The foot of the Shelf section: Move here and Copy here (into the folder shown), Rename… (the batch
// rename of the shelf's files) and Add to Collection (an existing one or a new one), with the line
// naming where "here" is. The whole bar is disabled while the shelf is empty.
Column {
    id: bar
    objectName: "shelfActions"
    property ShelfSectionModel model
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary
    readonly property real half: (width - 24 - 6) / 2
    enabled: model ? model.actionsEnabled : false
    padding: 12
    spacing: 6

    component ActionButton: SecondaryButton {
        id: action
        property string symbol
        property string tip
        radius: 6
        height: 26
        horizontalPadding: 8
        ToolTipSlot {
            shown: action.tip.length > 0 && action.hovered
            delay: 500
            text: action.tip
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 5
                Symbol { name: action.symbol; size: 10; weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: action.text
                    font.pixelSize: Theme.fontFootnote
                    font.weight: Font.Medium
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    color: Theme.textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Row {
        spacing: 6
        ActionButton {
            width: bar.half
            objectName: "shelfMoveHere"
            symbol: "arrow.right"
            text: qsTr("Move here")
            enabled: bar.model.moveCopyEnabled
            tip: bar.model.moveCopyTip
            onClicked: bar.model.moveHere()
        }
        ActionButton {
            width: bar.half
            objectName: "shelfCopyHere"
            symbol: "doc.on.doc"
            text: qsTr("Copy here")
            enabled: bar.model.moveCopyEnabled
            tip: bar.model.moveCopyTip
            onClicked: bar.model.copyHere()
        }
    }
    Row {
        spacing: 6
        ActionButton {
            width: bar.half
            objectName: "shelfRename"
            symbol: "character.cursor.ibeam"
            text: qsTr("Rename…")
            onClicked: bar.model.renameAll()
        }
        ActionButton {
            id: collectionButton
            width: bar.half
            objectName: "shelfAddToCollection"
            symbol: "square.stack.3d.down.right.fill"
            text: qsTr("Add to Collection")
            onClicked: collectionMenu.open()
            Popup {
                id: collectionMenu
                objectName: "collectionMenu"
                y: collectionButton.height + 4
                width: Math.max(collectionButton.width, 180)
                padding: 4
                background: Rectangle {
                    color: Theme.floating
                    radius: 8
                    border.width: 1
                    border.color: Theme.firmEdgeDefault
                }
                contentItem: Column {
                    spacing: 1
                    Repeater {
                        model: bar.model.collections
                        MenuEntry {
                            required property var modelData
                            objectName: "collectionEntry"
                            text: modelData.name
                            onClicked: { collectionMenu.close(); bar.model.addToCollection(modelData.id) }
                        }
                    }
                    Rectangle {
                        visible: bar.model.collections.length > 0
                        width: parent.width
                        height: 1
                        color: Theme.firmEdgeSubtle
                    }
                    MenuEntry {
                        objectName: "newCollectionEntry"
                        text: qsTr("New Collection…")
                        onClicked: { collectionMenu.close(); bar.model.newCollection() }
                    }
                }
            }
        }
    }
    Row {
        objectName: "shelfDestination"
        topPadding: 2
        width: bar.width - 24
        spacing: 5
        Symbol { name: "folder"; size: 9; weight: Font.Medium; color: bar.tertiary; anchors.top: parent.top; anchors.topMargin: 4 }
        Text {
            objectName: "shelfDestinationText"
            width: parent.width - 14
            text: bar.model.destination
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: bar.tertiary
            wrapMode: bar.model.moveCopyEnabled ? Text.NoWrap : Text.WordWrap
            maximumLineCount: bar.model.moveCopyEnabled ? 1 : 2
            elide: bar.model.moveCopyEnabled ? Text.ElideMiddle : Text.ElideRight
        }
    }

    component MenuEntry: T.ItemDelegate {
        id: entry
        width: parent ? parent.width : 160
        height: 26
        leftPadding: 10
        rightPadding: 10
        hoverEnabled: true
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.textPrimary
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { radius: 5; color: entry.hovered || entry.visualFocus ? Theme.hover : "transparent" }
    }
}
