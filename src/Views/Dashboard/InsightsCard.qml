import QtQuick
import QtQuick.Controls
import Quillmoor

// Sentences drawn from the numbers: up to five insights as numbered rows, in one column or, on a
// wide tile, in as many columns as the height asks for; ghost rows before the first scan. A row
// leads to what it is about: another card (shown if hidden, then scrolled to), the Trash in the
// browser, or the list of the files it counted in a popover under the row.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    // The list whose popover is open ("health.<target>"; "": none) and the row it hangs from.
    property string open: ""
    property Item openRow: null
    readonly property var rows: cards.insights
    title: qsTr("Insights")
    subtitle: qsTr("Sentences drawn from the numbers above.")
    objectName: "insightsCard"

    // Behind it the atmosphere and a band of light along the top (dim before the first scan); on a
    // small tile a dot as strong as the first insight.
    backdrop: Component {
        Item {
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
            TopBandItem {
                objectName: "insightsTopBand"
                anchors.fill: parent
                depth: 0.22
                strength: card.rows.length > 0 ? 1 : 0.35
            }
            Item {
                visible: card.variant === "small" && card.rows.length > 0
                x: parent.width - 36 - width; y: 36
                width: 16; height: 16
                GlowDot {
                    readonly property real share: card.rows.length > 0 ? card.rows[0].strength : 0
                    anchors.centerIn: parent
                    diameter: 8 + 8 * share
                    strength: 0.4 + 0.6 * share
                }
            }
        }
    }
    figure: card.variant === "small" && card.rows.length > 0 ? insightFigure : null
    Component {
        id: insightFigure
        ElementFigure {
            value: card.rows[0].value.length > 0 ? card.rows[0].value : Qt.locale().toString(card.rows.length)
            variant: "small"
            hero: true
        }
    }
    mini: Component {
        Item {
            Text {
                visible: card.rows.length > 0
                width: parent.width
                anchors.bottom: parent.bottom
                text: card.rows.length > 0 ? card.rows[0].title : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
            }
            EmptyLine {
                visible: card.rows.length === 0
                width: parent.width
                anchors.bottom: parent.bottom
                text: qsTr("Nothing here yet — insights arrive with the first scan.")
            }
        }
    }
    main: Component {
        Item {
            id: area
            clip: true
            readonly property var plan: card.cards.insightsPlan(card.variant, width, height)
            Column {
                visible: area.plan.ghost
                width: parent.width
                spacing: 14
                EmptyLine { width: parent.width; text: qsTr("Nothing here yet — insights arrive with the first scan.") }
                GhostRows {
                    objectName: "insightGhostRows"
                    width: parent.width
                    count: area.plan.shown
                    rowHeight: area.plan.rowHeight
                    strength: 0.35
                }
            }
            // The columns side by side, 12 apart (placed by hand: a positioner that first lays out
            // while hidden left the later columns over the first).
            Item {
                visible: !area.plan.ghost
                width: area.width
                height: area.height
                Repeater {
                    model: area.plan.ghost ? 0 : area.plan.columns
                    delegate: Column {
                        id: column
                        required property int index
                        width: (area.width - 12 * (area.plan.columns - 1)) / area.plan.columns
                        x: column.index * (width + 12)
                        spacing: 8
                        Repeater {
                            model: card.rows.slice(column.index * area.plan.perColumn,
                                                   Math.min(card.rows.length, column.index * area.plan.perColumn + area.plan.shown))
                            delegate: GlassRow {
                                id: insightRow
                                required property var modelData
                                objectName: "insightRow" + modelData.number
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        const list = card.cards.pressInsight(insightRow.modelData.number)
                                        if (list.length > 0) {
                                            card.openRow = insightRow
                                            card.open = list
                                        }
                                    }
                                }
                                width: column.width
                                height: area.plan.rowHeight
                                number: modelData.number
                                title: modelData.title
                                // Narrow rows lead with how sure the figure is; rows of 72 points
                                // or more add the evidence.
                                detail: card.cards.insightDetail(modelData.number, area.plan.wideRows, area.plan.evidence)
                                detailColor: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                                value: modelData.value
                                lit: modelData.lit
                                confidence: area.plan.wideRows ? modelData.confidence : ""
                                titleLines: area.plan.titleLines
                                dotDiameter: modelData.dotDiameter
                                dotStrength: modelData.dotStrength
                                dotFrame: area.plan.wideRows ? 28 : 18
                            }
                        }
                    }
                }
            }
        }
    }

    // The pressed row's list, hanging from the row's bottom edge.
    Popup {
        id: listPopup
        objectName: "insightSheet"
        // Takes the keys while open, so that Escape closes it (not what lies under it).
        focus: true
        parent: card.openRow
        y: card.openRow ? card.openRow.height + 6 : 0
        modal: true
        padding: 0
        visible: card.open.length > 0 && card.openRow !== null
        onClosed: card.open = ""
        background: Item {}
        contentItem: Loader {
            focus: true
            active: card.open.length > 0
            sourceComponent: FileListSheet { objectName: "fileListSheet"; listId: card.open; focus: true; onClose: card.open = "" }
        }
    }
}
