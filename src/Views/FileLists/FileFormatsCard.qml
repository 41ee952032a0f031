import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// "File formats": one panel per largest category with its formats (an extension tag, the file
// count, the bytes and a bar of the format's share), fitted to the panel's height; formats that could
// be converted to a smaller encoding carry the estimated saving. The small tile names the leading
// format; large and tall show what converting could save (the side column in wide). Without data:
// the empty line over faint placeholder panels. All names are plain text.
AdaptiveTile {
    id: card
    title: qsTr("File formats")
    subtitle: qsTr("The formats behind the biggest categories.")
    tone: "plain"
    hasSide: true

    FormatsCardModel { id: formats; variant: card.variant }

    figure: card.variant === "small" ? (formats.hasData ? leadingFigure : null)
          : (card.variant === "large" || card.variant === "tall") && formats.showsSaving ? savingFigure : null
    Component {
        id: leadingFigure
        ElementFigure {
            objectName: "formatsLeadingFigure"
            value: formats.leadingExt
            caption: formats.leadingCaption
            variant: "small"
            captionSize: 12.5
        }
    }
    Component {
        id: savingFigure
        ElementFigure {
            objectName: "formatsSavingFigure"
            value: formats.savingText
            caption: qsTr("could be saved by converting")
            variant: card.variant
            confidence: "estimated"
            captionSize: 12.5
        }
    }
    mini: formats.hasData ? null : emptyMini
    Component { id: emptyMini; EmptyLine { text: formats.emptyText } }
    side: card.variant === "wide" && formats.showsSaving ? savingFigure : null
    main: Component {
        Item {
            id: mainArea
            objectName: "formatsMain"
            TilePlateGrid {
                objectName: "formatsPanels"
                visible: formats.hasData
                anchors.fill: parent
                count: formats.panels.length
                minWidth: card.variant === "tall" ? 200 : 190
                minHeight: 116
                maxHeight: 250
                spacing: 12
                aspect: 1.5
                plate: Component {
                    InnerPanel {
                        id: panel
                        // The plate's place, from the grid's loader.
                        readonly property int plateIndex: parent ? parent.index : 0
                        readonly property var category: formats.panels[plateIndex] || ({})
                        objectName: "formatsPanel"
                        title: category.label || ""
                        glow: category.glow || 0.25
                        corner: 16
                        padding: 12
                        Column {
                            width: panel.width - 24
                            spacing: 4
                            Repeater {
                                model: formats.rows(panel.category.kind || "", panel.width, panel.height)
                                delegate: Item {
                                    id: formatRow
                                    required property var modelData
                                    objectName: "formatRow"
                                    width: parent.width
                                    height: modelData.detailed ? 55 : 41
                                    Rectangle {
                                        visible: formatRow.modelData.convertible
                                        x: -6; width: parent.width + 12; height: parent.height
                                        radius: 10
                                        color: Theme.withAlpha(Theme.accent, 0.1)
                                        border.width: 1
                                        border.color: Theme.withAlpha(Theme.accent, 0.55)
                                    }
                                    HoverHandler { id: rowHover }
                                    PlainToolTip {
                                        visible: rowHover.hovered && formatRow.modelData.convertible
                                        text: qsTr("Estimated from a fixed factor; the index does not read codecs.")
                                    }
                                    Column {
                                        y: 4
                                        width: parent.width
                                        spacing: 4
                                        Item {
                                            width: parent.width
                                            height: 19
                                            FormatTagItem {
                                                id: tag
                                                objectName: "formatTag"
                                                // 7 before the text, 7 + 0.4 × fold after it (room for the folded corner).
                                                width: extText.implicitWidth + 7 + 7 + 0.4 * fold
                                                height: 19
                                                convertible: formatRow.modelData.convertible
                                                fold: 6
                                                Text {
                                                    id: extText
                                                    objectName: "formatTagText"
                                                    x: 7
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    text: formatRow.modelData.ext
                                                    textFormat: Text.PlainText
                                                    color: Theme.textPrimary
                                                    font.pixelSize: Theme.fontCaption
                                                    font.weight: Font.DemiBold
                                                    font.letterSpacing: 0.4
                                                }
                                            }
                                            Text {
                                                x: tag.width + 8
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: formatRow.modelData.count
                                                textFormat: Text.PlainText
                                                color: Theme.textTertiary
                                                font.pixelSize: Theme.fontFootnote
                                            }
                                            Text {
                                                objectName: "formatBytes"
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: (formatRow.modelData.convertible && !formatRow.modelData.detailed
                                                       ? "\u2212" + formatRow.modelData.saving + "   " : "") + formatRow.modelData.bytes
                                                textFormat: Text.PlainText
                                                color: Theme.textSecond
                                                font.pixelSize: Theme.fontFootnote
                                            }
                                        }
                                        Row {
                                            visible: formatRow.modelData.detailed
                                            spacing: 6
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: qsTr("Could save about %1").arg(formatRow.modelData.saving)
                                                textFormat: Text.PlainText
                                                color: Theme.textSecond
                                                font.pixelSize: Theme.fontCaption
                                            }
                                            ProvenanceTag { confidence: "estimated" }
                                        }
                                        StripedProgress {
                                            width: parent.width
                                            barHeight: 10
                                            stripeWidth: 6
                                            fraction: formatRow.modelData.fraction
                                        }
                                    }
                                }
                            }
                        }
                        Rectangle {
                            // The category's badge over the panel's top-right corner, beside its
                            // title (a child of the panel's content would sit on the first row's size).
                            objectName: "formatsBadge"
                            parent: panel
                            x: panel.width - 10 - 24 - 12; y: 9 - 12
                            width: 24; height: 24; radius: 12
                            color: Theme.withAlpha(Theme.accent, 0.2)
                            border.width: 0.9
                            border.color: Theme.withAlpha(Theme.accent, 0.5)
                            Accessible.ignored: true
                            Symbol { anchors.centerIn: parent; name: panel.category.symbol || ""; size: 11 }
                        }
                    }
                }
            }
            Column {
                objectName: "formatsEmpty"
                visible: !formats.hasData
                anchors.fill: parent
                spacing: 10
                EmptyLine { width: parent.width; text: formats.emptyText }
                TilePlateGrid {
                    width: parent.width
                    height: Math.max(0, parent.height - 30)
                    opacity: 0.5
                    count: formats.placeholders.length
                    minWidth: card.variant === "tall" ? 200 : 190
                    minHeight: 96
                    maxHeight: 250
                    spacing: 12
                    aspect: 1.5
                    plate: Component {
                        InnerPanel {
                            title: formats.placeholders[parent ? parent.index : 0] || ""
                            glow: 0.2
                            corner: 16
                            padding: 12
                            Column {
                                spacing: 10
                                StripedProgress { width: 120; barHeight: 10; fraction: 0 }
                                StripedProgress { width: 120; barHeight: 10; fraction: 0 }
                            }
                        }
                    }
                }
            }
        }
    }
    // The atmosphere and the corner grid; with data the leading extension's lettering, without the
    // horizon.
    backdrop: Component {
        Item {
            clip: true
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
            CornerGridItem { anchors.fill: parent; reach: Math.min(parent.width * 0.5, 280); strength: formats.hasData ? 1 : 0.5 }
            FormatsLettersItem {
                objectName: "formatsLetters"
                anchors.fill: parent
                visible: formats.hasData
                opacity: 0.5
                text: formats.leadingExt
                letterSize: formats.hasData ? formats.letterSize(parent.width, parent.height) : 24
            }
            HorizonItem {
                anchors.fill: parent
                visible: !formats.hasData
                crown: 0; radiusFactor: Infinity; rimStrength: 0.5; glowHeight: 0.45; cometX: -1; ground: true; strength: 0.5
            }
        }
    }
}
