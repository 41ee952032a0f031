import QtQuick
import QtQuick.Controls
import Quillmoor

// The "You can free up" card: the sum of the reclaimable rows, one row per kind of space (as many as
// the tile holds), the first items of the largest kind in the side column of a wide tile. A filled
// row opens its file list (or the Trash sheet) in a sheet over the window; "Scan" starts the
// duplicate scan and "Allow" explains which folders could not be read. Behind it all stands a
// straight lit horizon whose glow rises with the share of the used space that could go. The frame,
// heading and slots are the tile kit's (AdaptiveTile).
AdaptiveTile {
    id: card
    property string open: ""   // the category whose sheet is open
    title: qsTr("You can free up")
    subtitle: qsTr("What could go, and why")
    tone: "glow"
    hasSide: true

    ReclaimCardModel { id: cardModel; variant: card.variant }

    trailing: Component {
        Text { objectName: "reclaimTrailing"; text: qsTr("Sum of the rows"); color: Theme.textSecond; font.pixelSize: Theme.fontFootnote }
    }

    figure: Component {
        // One of the two columns shows; the outer column is as tall as that one (a binding that read
        // their heights looped while a wrapped line of the empty state was laid out again).
        Column {
            Column {
                id: figureColumn
                visible: !cardModel.emptyState
                spacing: 4
                GiantNumeral {
                    objectName: "reclaimFigure"
                    text: cardModel.figure
                    kind: "figure"
                    size: ({ small: 34, medium: 44, large: 56, wide: 44, tall: 46 })[card.variant] || 56
                }
                Row {
                    spacing: 6
                    Text {
                        objectName: "reclaimCaption"
                        text: qsTr("could be freed")
                        color: Theme.textSecond
                        font.pixelSize: card.variant === "small" ? 12 : 13 // 11.5 and 12.5, whole pixels
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ProvenanceTag {
                        objectName: "reclaimTag"
                        visible: cardModel.confidence.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        confidence: cardModel.confidence || "exact"
                        compact: false
                    }
                }
            }
            Column {
                id: emptyColumn
                visible: cardModel.emptyState
                width: parent.width
                spacing: 8
                Text {
                    objectName: "reclaimNothing"
                    width: parent.width
                    text: qsTr("Nothing to free up right now")
                    color: Theme.textPrimary
                    font.pixelSize: card.variant === "small" ? 16 : 22
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(font.pixelSize * 0.7)
                }
                EmptyLine { objectName: "reclaimEmptyLine"; width: parent.width; text: cardModel.emptyText }
            }
        }
    }

    // The rows that fit the main area, at the top.
    main: Component {
        Column {
            id: rowsColumn
            objectName: "reclaimRows"
            spacing: 6
            Binding { target: cardModel; property: "mainHeight"; value: rowsColumn.height }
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
                        symbol: rowItem.modelData.symbol
                        confidence: rowItem.modelData.confidence
                        trailingRoom: rowItem.modelData.pill.length > 0 ? 76 : 0
                    }
                    PlainToolTip {
                        visible: rowHover.hovered && rowItem.modelData.help.length > 0
                        text: rowItem.modelData.help
                    }
                    HoverHandler { id: rowHover; cursorShape: rowItem.modelData.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor }
                    TapHandler {
                        enabled: rowItem.modelData.pressable
                        onTapped: if (cardModel.press(rowItem.modelData.category)) card.open = rowItem.modelData.category
                    }
                    NeonPill {
                        objectName: "reclaimPill"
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
    }

    // The largest kind that lists items: its name and its first four items.
    side: Component {
        Column {
            objectName: "reclaimSide"
            spacing: 6
            Text {
                visible: text.length > 0
                text: cardModel.sideTitle
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote; font.weight: Font.DemiBold; font.letterSpacing: 0.7
            }
            EmptyLine {
                visible: cardModel.sideItems.length === 0
                width: parent.width
                text: qsTr("Nothing here yet \u2014 the first scan finds what can go.")
            }
            Repeater {
                model: cardModel.sideItems
                delegate: GlassRow {
                    required property var modelData
                    required property int index
                    objectName: "reclaimSideItem"
                    width: parent.width
                    height: 44
                    number: index + 1
                    title: modelData.title
                    detail: modelData.detail
                    value: modelData.value
                    symbol: modelData.isFolder ? "folder" : "doc"
                    confidence: modelData.confidence
                }
            }
        }
    }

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

    // The open row's sheet, over the whole window.
    Popup {
        id: sheetPopup
        objectName: "reclaimSheet"
        // Takes the keys while open, so that Escape closes it (not what lies under it).
        focus: true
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
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        padding: 16
        background: Rectangle { radius: 14; color: Theme.panel; border.width: 1; border.color: Theme.edgeDefault }
        contentItem: Column {
            spacing: 12
            Text { text: qsTr("Folders that could not be read"); color: Theme.textPrimary; font.pixelSize: Theme.fontHeadline; font.weight: Font.DemiBold }
            Text { width: 348; text: cardModel.accessHelp(); textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
            PrimaryButton { text: qsTr("Done"); onClicked: accessPopup.close() }
        }
    }
}
