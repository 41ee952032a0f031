import QtQuick
import QtQuick.Controls
import Quillmoor

// The "Largest files" card: the largest file's size with its name, the ranked rows that fit the tile
// (click shows the file; the context menu and, on wide rows, small buttons reveal it or move it to
// the Trash), and how much of the indexed space the top files take. Names are plain text. Behind it
// the card's picture (or its drawn file stack), dimmed while there are no files. The frame, heading
// and slots are the tile kit's (AdaptiveTile).
AdaptiveTile {
    id: card
    // The last measured width of the concentration sentence: the figure's caption never runs past it.
    property real concentrationTextWidth: 0
    readonly property var kindSymbols: ({ folder: "folder.fill", audio: "waveform", video: "film.fill", image: "photo.fill",
                                          document: "doc.text.fill", archive: "shippingbox.fill",
                                          code: "chevron.left.forwardslash.chevron.right" })
    readonly property var actionTitles: ({ show: qsTr("Show in Quillmoor"), reveal: qsTr("Show in Files"), preview: qsTr("Preview"),
                                           trash: qsTr("Move to Trash") })
    readonly property var actionSymbols: ({ show: "arrow.turn.down.right", reveal: "arrow.up.forward.app", preview: "eye", trash: "trash" })
    readonly property string emptyText: qsTr("Nothing here yet \u2014 the largest files appear after the first scan.")
    title: qsTr("Largest files")
    tone: "plain"

    LargestFilesCardModel { id: filesModel; variant: card.variant }

    backdrop: Component { LargestFilesBackdrop { variant: card.variant; dimmed: !filesModel.hasFiles } }
    titleAccessory: filesModel.hasFiles ? tagComponent : null
    Component {
        id: tagComponent
        ProvenanceTag { objectName: "largestFilesTag"; confidence: filesModel.confidence; compact: card.width > 0 && card.width < 300 }
    }

    // The largest file's size, its name in a pill that opens whole on hover or a tap.
    figure: filesModel.hasFiles ? figureComponent : null
    Component {
        id: figureComponent
        ElementFigure {
            objectName: "largestFigure"
            value: filesModel.figure
            caption: filesModel.caption
            captionPill: true
            captionSize: 11
            captionExpands: true
            variant: card.variant
            hero: card.variant === "small" || card.variant === "large"
            // The caption stops short of the picture (never past the measured concentration sentence);
            // a wide card has the whole row.
            readonly property real reach: CardArtPlacement.largestFilesCaptionReach(card.variant, Qt.size(card.width, card.height),
                                                                                    card.concentrationTextWidth)
            room: reach < 0 ? card.width - 2 * card.inset : reach
        }
    }
    mini: filesModel.hasFiles ? null : emptyComponent
    Component {
        id: emptyComponent
        Item { EmptyLine { objectName: "largestEmpty"; width: parent.width; text: card.emptyText } }
    }

    main: Component {
        Item {
            id: main
            objectName: "largestMain"
            Binding { target: filesModel; property: "mainSize"; value: Qt.size(main.width, main.height) }
            EmptyLine { objectName: "largestEmpty"; visible: !filesModel.hasFiles; width: parent.width; text: card.emptyText }

            Column {
                id: concentrationBlock
                visible: filesModel.concentration.length > 0
                x: card.variant === "wide" ? parent.width * 0.66 : 0
                y: card.variant === "wide" ? parent.height - height : 0
                width: card.variant === "wide" ? parent.width * 0.34 : parent.width
                height: visible ? 44 : 0
                spacing: 8
                PlainToolTip {
                    visible: concentrationHover.hovered
                    text: filesModel.concentrationHelp
                }
                HoverHandler { id: concentrationHover }
                Text {
                    id: concentrationText
                    objectName: "largestConcentration"
                    width: parent.width
                    text: filesModel.concentration
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody; font.weight: Font.Medium
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    elide: Text.ElideRight
                    // Measured when it first shows and on every change of its width.
                    readonly property real laidOut: visible ? Math.min(implicitWidth, width) : 0
                    onLaidOutChanged: if (laidOut > 0) card.concentrationTextWidth = laidOut
                    Component.onCompleted: if (laidOut > 0) card.concentrationTextWidth = laidOut
                }
                StripedProgress { width: parent.width; barHeight: 10; fraction: filesModel.share }
            }
            Column {
                y: card.variant === "wide" ? 0 : concentrationBlock.height + (concentrationBlock.visible ? 8 : 0)
                width: filesModel.rowWidth
                spacing: 8
                Repeater {
                    model: filesModel.rows
                    delegate: Item {
                        id: fileRow
                        required property var modelData
                        objectName: "largestRow"
                        width: filesModel.rowWidth
                        height: filesModel.rowHeight
                        readonly property color tint: Theme.kindTint(modelData.kind)
                        PlainToolTip {
                            visible: rowHover.hovered
                            delay: 700
                            text: fileRow.modelData.path
                        }
                        GlassRow {
                            anchors.fill: parent
                            number: fileRow.modelData.number
                            title: ""
                            lit: fileRow.modelData.number === 1
                            value: fileRow.modelData.value
                        }
                        Row {
                            x: 44
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Rectangle {
                                width: 28; height: 28; radius: 14
                                anchors.verticalCenter: parent.verticalCenter
                                color: Theme.withAlpha(tintColor, 0.18)
                                border.width: 1
                                border.color: Theme.withAlpha(tintColor, 0.35)
                                readonly property color tintColor: fileRow.tint
                                Symbol { anchors.centerIn: parent; name: card.kindSymbols[fileRow.modelData.kind] || "doc.fill"; size: 12; weight: Font.Medium; color: fileRow.tint }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: fileRow.width - 44 - 36 - 90 - buttons.width
                                Text { width: parent.width; text: fileRow.modelData.title; textFormat: Text.PlainText; elide: Text.ElideMiddle; color: Theme.textPrimary; font.pixelSize: Theme.fontCallout; font.weight: Font.Medium }
                                Text { width: parent.width; text: fileRow.modelData.detail; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary; font.pixelSize: Theme.fontFootnote }
                            }
                        }
                        HoverHandler { id: rowHover }
                        TapHandler { acceptedButtons: Qt.LeftButton; onTapped: filesModel.act(fileRow.modelData.path, "show") }
                        // The row menu opens on the right-button press, as context menus do here: a slow press
                        // (longer than a tap) still opens it.
                        TapHandler { acceptedButtons: Qt.RightButton; onPressedChanged: if (pressed) rowMenu.popup() }
                        Menu {
                            id: rowMenu
                            Repeater {
                                model: fileRow.modelData.actions
                                delegate: FileMenuEntry {
                                    required property string modelData
                                    objectName: "largestMenuEntry"
                                    key: modelData
                                    destructive: modelData === "trash"
                                    text: card.actionTitles[modelData]
                                    onTriggered: filesModel.act(fileRow.modelData.path, modelData)
                                }
                            }
                        }
                        Row {
                            id: buttons
                            anchors.right: parent.right; anchors.rightMargin: 90
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Repeater {
                                model: fileRow.modelData.buttons
                                delegate: PlainSymbolButton {
                                    id: tipOwner
                                    required property string modelData
                                    symbol: card.actionSymbols[modelData]
                                    PlainToolTip {
                                        visible: tipOwner.hovered
                                        text: card.actionTitles[tipOwner.modelData]
                                    }
                                    onClicked: filesModel.act(fileRow.modelData.path, modelData)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
