import QtQuick
import QtQuick.Controls
import Quillmoor

// "Growing fastest": the folders that took on the most new data in the dashboard's range. The top
// folder's new bytes are the big figure, with its share of all new data and its average per day; the
// ranked list scrolls, and a row opens to its largest new files and the bulk operations left out of
// its figures; larger tiles add a panel of per-day growth lines. Behind it the still drawing and the
// card picture with its branches (or, without a picture, the growth sliders and their rising light).
// Names, paths and notes are plain text, tooltips too.
AdaptiveTile {
    id: card
    objectName: "growingFastestCard"
    property int range: 30
    readonly property alias model: growing
    title: "Growing fastest"
    subtitle: qsTr("Folders that took on the most new data")
    tone: "plain"

    GrowingFastestCardModel { id: growing; range: card.range }
    readonly property var plan: growing.plan(card.tileSize.width, card.tileSize.height)
    readonly property bool pictured: plan.picture !== undefined
    readonly property color detailInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property var kindSymbols: ({ folder: "folder.fill", audio: "waveform", video: "film.fill", image: "photo.fill",
                                          document: "doc.text.fill", archive: "shippingbox.fill",
                                          code: "chevron.left.forwardslash.chevron.right" })

    titleAccessory: Component {
        ProvenanceTag { objectName: "growingFastestTag"; confidence: growing.confidence; compact: card.plan.compact }
    }

    backdrop: Component {
        Item {
            GrowingFastestArtItem {
                objectName: "growingFastestArt"
                anchors.fill: parent
                growth: growing.growth
                rim: growing.rim
                dimmed: growing.empty
                beams: card.plan.beams
                beamCount: card.plan.beamCount
                variant: card.plan.variant
                sliders: !card.pictured
            }
            PictureTreeItem {
                objectName: "pictureTree"
                anchors.fill: parent
                visible: card.pictured
                kind: "growth"
                readonly property rect p: card.pictured ? card.plan.picture : Qt.rect(0, 0, 0, 0)
                box: Qt.rect(p.x + 0.013 * p.width, p.y + 0.018 * p.width, 0.972 * p.width, 0.73 * p.width)
                strength: growing.empty ? 0.35 : 1
                reachScale: 1
                clear: card.clear
            }
            CardPictureItem {
                objectName: "growingFastestPicture"
                anchors.fill: parent
                visible: card.pictured
                name: "growing-fastest-art"
                rect: card.pictured ? card.plan.picture : Qt.rect(0, 0, 0, 0)
                strength: growing.empty ? 0.35 : 1
            }
            GrowingLifeItem {
                objectName: "growingLife"
                anchors.fill: parent
                visible: !card.pictured && !growing.empty
                growth: growing.growth
                beams: card.plan.beams
                beamCount: card.plan.beamCount
                dimmed: growing.empty
            }
        }
    }

    figure: Component {
        Item {
            id: slot
            objectName: "growingFastestFigureSlot"
            readonly property bool small: card.variant === "small"
            readonly property real maxWidth: Math.min(parent ? parent.width : 0, card.plan.figureMaxWidth)
            width: maxWidth
            height: !small && card.plan.figureHeight >= 0 ? card.plan.figureHeight : content.height
            visible: !(growing.empty && (small || card.plan.figureHeight < 0))
            Flow {
                id: content
                width: slot.maxWidth
                spacing: card.variant === "wide" ? 28 : 10
                flow: card.variant === "wide" ? Flow.LeftToRight : Flow.TopToBottom
                visible: !growing.empty
                ElementFigure {
                    objectName: "growingFastestFigure"
                    value: growing.figureValue
                    caption: growing.caption
                    variant: card.variant
                    hero: card.variant === "small" || card.variant === "large"
                    captionSize: 12.5
                    room: slot.maxWidth
                }
                Column {
                    id: factsColumn
                    objectName: "growingFastestFacts"
                    readonly property bool room: card.variant === "wide" || (card.plan.figureHeight >= 120 && !slot.small)
                    visible: room && growing.facts.length > 0
                    width: Math.min(implicitWidth, slot.maxWidth)
                    spacing: 4
                    Clearance.avoid: true
                    Repeater {
                        model: growing.facts
                        // A fact shows whole within the slot's height or not at all (a tall tile
                        // has room for the first only when it wraps).
                        delegate: Row {
                            required property string modelData
                            spacing: 6
                            opacity: factsColumn.y + y + height <= slot.height + 0.5 ? 1 : 0
                            Rectangle { width: 4; height: 4; radius: 2; color: Theme.accentInk; anchors.verticalCenter: parent.verticalCenter; anchors.verticalCenterOffset: -1 }
                            Text {
                                width: Math.min(implicitWidth, slot.maxWidth - 10)
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                color: Theme.textSecond
                                font.pixelSize: Theme.fontFootnote
                            }
                        }
                    }
                }
            }
        }
    }

    mini: Component {
        Item {
            Rectangle {
                visible: growing.empty
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.withAlpha(Theme.shade, 0.18) }
                }
            }
            EmptyLine {
                objectName: "growingFastestEmpty"
                visible: growing.empty
                width: parent.width
                anchors.bottom: parent.bottom
                text: growing.emptyText
            }
        }
    }

    main: Component {
        Item {
            id: area
            objectName: "growingFastestMain"
            readonly property bool wide: card.variant === "wide"
            readonly property int lines: card.plan.panelLines
            readonly property var slice: growing.empty ? [] : growing.panel(lines)
            readonly property real listWidth: wide ? 0.58 * width : width
            readonly property real listHeight: wide || lines < 1 ? height : height - card.plan.panelHeight - 10
            EmptyLine {
                visible: growing.empty
                width: parent.width
                text: growing.emptyText
            }
            ListView {
                id: list
                objectName: "growingFastestList"
                visible: !growing.empty
                width: area.listWidth
                height: Math.max(0, area.listHeight)
                clip: true
                spacing: 8
                boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                Clearance.avoid: true
                readonly property real rowHeight: growing.fit(height).height
                model: growing.rows
                delegate: Column {
                    id: row
                    required property var modelData
                    readonly property bool expanded: growing.expanded.indexOf(modelData.path) >= 0
                    objectName: "growingRow"
                    width: list.width
                    spacing: 6
                    Row {
                        width: parent.width
                        spacing: 4
                        Item {
                            objectName: "growingRowBody"
                            width: parent.width - chevron.width - reveal.width - 8
                            height: list.rowHeight
                            GlassRow {
                                anchors.fill: parent
                                number: row.modelData.number
                                title: row.modelData.name
                                detail: row.modelData.detail
                                value: row.modelData.value
                                lit: row.modelData.lit
                            }
                            TapHandler { onTapped: growing.toggle(row.modelData.path) }
                            HoverHandler { id: rowHover }
                            PlainToolTip {
                                visible: rowHover.hovered
                                delay: 600
                                text: row.modelData.tooltip
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: row.modelData.name
                        }
                        PlainSymbolButton {
                            id: reveal
                            objectName: "growingRowReveal"
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "arrow.up.forward.app"
                            weight: Font.Medium
                            tint: Theme.textSecond
                            label: qsTr("Reveal in File Manager")
                            onClicked: growing.revealFolder(row.modelData.path)
                        }
                        PlainSymbolButton {
                            id: chevron
                            objectName: "growingRowChevron"
                            width: 22; height: 28
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: row.expanded ? "chevron.up" : "chevron.down"
                            glyph: 10
                            weight: Font.DemiBold
                            tint: card.detailInk
                            label: qsTr("Largest new files")
                            onClicked: growing.toggle(row.modelData.path)
                        }
                    }
                    Column {
                        objectName: "growingRowDetails"
                        visible: row.expanded
                        width: parent.width
                        spacing: 6
                        bottomPadding: 4
                        Text {
                            visible: row.modelData.files.length > 0
                            leftPadding: 6
                            text: qsTr("Largest new files")
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.DemiBold
                        }
                        Repeater {
                            model: row.expanded ? row.modelData.files : []
                            delegate: Item {
                                id: fileRow
                                required property var modelData
                                objectName: "growingFileRow"
                                x: 18
                                width: row.width - 18
                                height: 40
                                readonly property color tint: Theme.kindTint(modelData.kind)
                                GlassRowPlate { anchors.fill: parent; hovering: fileHover.hovered }
                                Rectangle {
                                    id: kindDisc
                                    x: 10; anchors.verticalCenter: parent.verticalCenter
                                    width: 24; height: 24; radius: 12
                                    color: Qt.alpha(fileRow.tint, 0.18)
                                    Symbol { anchors.centerIn: parent; name: card.kindSymbols[fileRow.modelData.kind] || "doc.fill"; size: 11; weight: Font.Medium; color: fileRow.tint }
                                }
                                Text {
                                    objectName: "growingFileName"
                                    x: kindDisc.x + kindDisc.width + 10
                                    width: parent.width - x - fileValue.width - 22
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: fileRow.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    color: Theme.textPrimary
                                    font.pixelSize: Theme.fontCallout; font.weight: Font.Medium
                                }
                                Text {
                                    id: fileValue
                                    anchors.right: parent.right; anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: fileRow.modelData.value
                                    textFormat: Text.PlainText
                                    color: Theme.textSecond
                                    font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold
                                }
                                TapHandler { onTapped: growing.reveal(fileRow.modelData.path) }
                                Accessible.role: Accessible.Button
                                Accessible.name: fileRow.modelData.name
                                HoverHandler { id: fileHover }
                                PlainToolTip {
                                    visible: fileHover.hovered
                                    delay: 600
                                    text: fileRow.modelData.path
                                }
                            }
                        }
                        Text {
                            objectName: "growingRowNote"
                            visible: row.modelData.note.length > 0
                            width: parent.width
                            leftPadding: 6; rightPadding: 6
                            text: row.modelData.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: card.detailInk
                            font.pixelSize: Theme.fontFootnote
                        }
                    }
                }
            }
            InnerPanel {
                objectName: "growingFastestPanel"
                visible: !growing.empty && area.lines >= 1 && area.slice.length > 0
                x: area.wide ? area.width - width : 0
                y: area.wide ? area.height - height : area.listHeight + 10
                width: area.wide ? 0.34 * area.width - 4 : area.width
                title: qsTr("Growth over the period")
                glow: 0.9; corner: 16; padding: 12
                Row {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: area.slice
                        delegate: Column {
                            required property var modelData
                            width: (parent.width - 12 * (area.slice.length - 1)) / Math.max(1, area.slice.length)
                            spacing: 3
                            Text { width: parent.width; text: modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.textSecond; font.pixelSize: Theme.fontFootnote; font.weight: Font.Medium }
                            MiniLine { width: parent.width; height: 44; values: modelData.values; gridlines: 2; endDot: true }
                            Text { text: modelData.value; textFormat: Text.PlainText; color: Theme.accentInk; font.pixelSize: Theme.fontFootnote; font.weight: Font.DemiBold }
                        }
                    }
                }
            }
        }
    }
}
