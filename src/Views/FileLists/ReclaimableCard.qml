import QtQuick
import QtQuick.Controls
import Quillmoor

// The "You can free up" card: the sum of the reclaimable rows, one row per kind of space (as many as
// the tile holds), the first items of the largest kind beside them on wide tiles. A filled row opens
// its file list (or the Trash sheet) in a sheet over the window; "Scan" starts the duplicate scan and
// "Allow" explains which folders could not be read. Behind it all stands a straight lit horizon whose
// glow rises with the share of the used space that could go.
DashboardTile {
    id: card
    property string open: ""   // the category whose sheet is open
    readonly property string variant: card.Tile.variant || "large"
    readonly property bool beside: (variant === "large" || variant === "wide") && width >= 560
    title: qsTr("You can free up")
    glow: true

    backdrop: Component {
        Item {
            id: reclaimGround
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: cardModel.strength }
            HorizonItem {
                objectName: "reclaimHorizon"
                anchors.fill: parent
                // A thin crown that keeps about the same height on every tile.
                crown: reclaimGround.height <= 1 ? 0.07
                       : Math.max(0.01, Math.min(0.07, (card.variant === "small" ? 10 : 14) / reclaimGround.height))
                radiusFactor: Infinity
                rimStrength: cardModel.rimStrength
                glowHeight: cardModel.glowHeight
                cometX: -1
                ground: true
                strength: Math.min(cardModel.strength, 0.6)
            }
        }
    }

    ReclaimCardModel {
        id: cardModel
        variant: card.variant
        mainHeight: Math.max(0, card.height - rowsColumn.y - 16)
    }

    Text {
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 16
        visible: card.variant !== "small"
        text: qsTr("Sum of the rows")
        color: Theme.textSecond
        font.pixelSize: 11
    }
    Text {
        x: 20; y: 32
        visible: card.variant !== "small"
        text: qsTr("What could go, and why")
        color: Theme.textTertiary
        font.pixelSize: 11
    }
    Column {
        id: figureColumn
        x: 20; y: card.variant === "small" ? 36 : 52
        width: card.width - 40
        spacing: 4
        visible: !cardModel.emptyState
        GiantNumeral {
            objectName: "reclaimFigure"
            text: cardModel.figure
            kind: "figure"
            size: ({ small: 34, medium: 44, large: 56, wide: 44, tall: 46 })[card.variant] || 56
        }
        Row {
            spacing: 6
            Text { text: qsTr("could be freed"); color: Theme.textSecond; font.pixelSize: card.variant === "small" ? 12 : 13; anchors.verticalCenter: parent.verticalCenter }
            ProvenanceTag { objectName: "reclaimTag"; anchors.verticalCenter: parent.verticalCenter; confidence: cardModel.confidence; compact: false }
        }
    }
    Column {
        x: 20; y: figureColumn.y
        width: card.width - 40
        spacing: 8
        visible: cardModel.emptyState
        Text {
            width: parent.width
            text: qsTr("Nothing to free up right now")
            color: Theme.textPrimary
            font.pixelSize: card.variant === "small" ? 16 : 22
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Text { text: cardModel.emptyText; color: Theme.textTertiary; font.pixelSize: 12 }
    }

    Column {
        id: rowsColumn
        x: 20
        y: figureColumn.y + figureColumn.height + 14
        width: card.beside ? (card.width - 40) * 0.6 : card.width - 40
        spacing: 6
        Repeater {
            model: cardModel.rows
            delegate: Item {
                id: rowItem
                required property var modelData
                objectName: "reclaimRow:" + modelData.category
                width: rowsColumn.width
                height: cardModel.rowHeight
                opacity: modelData.opacity
                GlassRow {
                    anchors.fill: parent
                    number: rowItem.modelData.number
                    title: rowItem.modelData.title
                    detail: rowItem.modelData.detail
                    value: rowItem.modelData.pill.length > 0 ? "" : rowItem.modelData.value
                    lit: rowItem.modelData.lit
                    tag: rowItem.modelData.tag
                    trailingRoom: rowItem.modelData.pill.length > 0 ? 76 : 0
                }
                ToolTip.visible: rowHover.hovered && rowItem.modelData.help.length > 0
                ToolTip.text: rowItem.modelData.help
                HoverHandler { id: rowHover; cursorShape: rowItem.modelData.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor }
                TapHandler {
                    enabled: rowItem.modelData.pressable
                    onTapped: if (cardModel.press(rowItem.modelData.category)) card.open = rowItem.modelData.category
                }
                NeonPill {
                    visible: rowItem.modelData.pill.length > 0
                    anchors.right: parent.right; anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.pill
                    kind: "button"
                    actionable: true
                    onClicked: {
                        if (rowItem.modelData.category === "duplicates")
                            cardModel.scan()
                        else
                            accessPopup.open()
                    }
                }
            }
        }
    }
    Column {
        id: sideColumn
        visible: card.beside
        x: 20 + rowsColumn.width + 16
        y: rowsColumn.y
        width: card.width - x - 20
        spacing: 6
        Text {
            visible: text.length > 0
            text: cardModel.sideTitle
            color: Theme.textSecond
            font.pixelSize: 11; font.weight: Font.DemiBold; font.letterSpacing: 0.7
        }
        Text {
            visible: cardModel.sideItems.length === 0
            width: parent.width
            text: qsTr("Nothing here yet \u2014 the first scan finds what can go.")
            color: Theme.textTertiary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Repeater {
            // As many of the first four items as the card's height holds (44 pt rows, 6 apart).
            model: cardModel.sideItems.slice(0, Math.max(0, Math.floor((card.height - sideColumn.y - 16 - 21 + 6) / 50)))
            delegate: Rectangle {
                required property var modelData
                required property int index
                width: parent.width
                height: 44
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.035)
                Row {
                    x: 12; anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Symbol { name: modelData.isFolder ? "folder" : "doc"; size: 11; color: Theme.textSecond; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text { width: 150; text: modelData.title; textFormat: Text.PlainText; elide: Text.ElideMiddle; color: Theme.textPrimary; font.pixelSize: 12 }
                        Text { width: 150; text: modelData.detail; textFormat: Text.PlainText; elide: Text.ElideMiddle; color: Theme.textTertiary; font.pixelSize: 11 }
                    }
                }
                Text {
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.value
                    color: Theme.textSecond
                    font.pixelSize: 12
                }
            }
        }
    }

    // The open row's sheet, over the whole window.
    Popup {
        id: sheetPopup
        objectName: "reclaimSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        visible: card.open.length > 0
        onClosed: card.open = ""
        background: Item {}
        contentItem: Loader {
            focus: true
            sourceComponent: card.open === "trash" ? trashSheet : (card.open.length > 0 ? listSheet : null)
        }
    }
    Component {
        id: listSheet
        FileListSheet { objectName: "fileListSheet"; category: card.open; focus: true; onClose: card.open = "" }
    }
    Component {
        id: trashSheet
        EmptyTrashSheet { objectName: "emptyTrashSheet"; focus: true; onClose: card.open = "" }
    }
    Popup {
        id: accessPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        padding: 16
        background: Rectangle { radius: 14; color: Theme.panel; border.width: 1; border.color: Theme.edgeDefault }
        contentItem: Column {
            spacing: 12
            Text { text: qsTr("Folders that could not be read"); color: Theme.textPrimary; font.pixelSize: 15; font.weight: Font.DemiBold }
            Text { width: 348; text: cardModel.accessHelp(); textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Theme.textSecond; font.pixelSize: 12 }
            PrimaryButton { text: qsTr("Done"); onClicked: accessPopup.close() }
        }
    }
}
