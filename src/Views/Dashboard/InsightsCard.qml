import QtQuick
import Quillmoor

// Sentences drawn from the numbers: up to five insights as numbered rows, in one column or, on a
// wide tile, in as many columns as the height asks for; ghost rows before the first scan.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    readonly property var rows: cards.insights
    title: qsTr("Insights")
    subtitle: qsTr("Sentences drawn from the numbers above.")
    objectName: "insightsCard"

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
                font.pixelSize: 12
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
            Row {
                visible: !area.plan.ghost
                spacing: 12
                Repeater {
                    model: area.plan.ghost ? 0 : area.plan.columns
                    delegate: Column {
                        id: column
                        required property int index
                        width: (area.width - 12 * (area.plan.columns - 1)) / area.plan.columns
                        spacing: 8
                        Repeater {
                            model: card.rows.slice(column.index * area.plan.perColumn,
                                                   Math.min(card.rows.length, column.index * area.plan.perColumn + area.plan.shown))
                            delegate: GlassRow {
                                required property var modelData
                                objectName: "insightRow" + modelData.number
                                width: column.width
                                height: area.plan.rowHeight
                                number: modelData.number
                                title: modelData.title
                                detail: area.plan.evidence && modelData.evidence.length > 0 ? modelData.evidence : modelData.detail
                                value: modelData.value
                                lit: modelData.lit
                                tag: area.plan.wideRows && modelData.confidence !== "exact" ? modelData.confidence : ""
                            }
                        }
                    }
                }
            }
        }
    }
}
