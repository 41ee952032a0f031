import QtQuick
import Quillmoor

// "Storage used": the selected volume's used space day by day over the dashboard's range, in the tile
// kit's adaptive frame. The range picker stands in the trailing slot; the figure is the headline
// (following the day under the pointer) or, without a line, the latest reading; the main area holds
// the chart with its day axis and, when tall, the rows under it; without a line, the phase's text.
// Everything shown comes from GrowthCardModel; this file only lays it out.
AdaptiveTile {
    id: card
    property GrowthCardModel model: GrowthCardModel {}
    property int range: 30
    signal rangePicked(int days)

    title: qsTr("Storage used")
    subtitle: model.subtitle
    tone: "plain"
    Binding { target: card.model; property: "range"; value: card.range }

    // Behind it the atmosphere; with a line the chart fills a large card, so only the small card and
    // the cards still waiting for a line get a horizon (dim while waiting); on the small card a dot
    // rests on its crest, brighter the more the volume grew against its size.
    backdrop: Component {
        Item {
            id: growthGround
            readonly property bool small: card.variant === "small"
            readonly property bool ready: card.model.phase === "ready"
            readonly property real strength: ready ? 1 : 0.35
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
            HorizonItem {
                objectName: "growthHorizon"
                visible: growthGround.small || !growthGround.ready
                anchors.fill: parent
                crown: growthGround.small ? 0.28 : 0.16
                radiusFactor: growthGround.small ? 1.2 : 1.4
                rimStrength: growthGround.small ? card.model.rimStrength : 0.8
                glowHeight: growthGround.small ? 0.4 : 0.3
                cometX: -1
                ground: true
                strength: growthGround.small ? growthGround.strength : 0.35
            }
            GlowDot {
                objectName: "growthCrestDot"
                visible: growthGround.small
                diameter: 20
                strength: (card.model.rimStrength * 0.4 + 0.6) * growthGround.strength
                x: growthGround.width / 2 - diameter / 2
                y: (1 - 0.28) * growthGround.height - 2 - diameter / 2
            }
        }
    }

    trailing: Component {
        RangePicker {
            objectName: "growthRangePicker"
            segmentPrefix: "growthRange"
            range: card.range
            onPicked: days => card.rangePicked(days)
        }
    }
    figure: card.model.phase === "ready" ? headlineFigure : card.model.figureValue.length > 0 ? usedFigure : null
    Component {
        id: headlineFigure
        GrowthHeadline { model: card.model; variant: card.variant }
    }
    Component {
        id: usedFigure
        TileFigure {
            objectName: "growthUsedFigure"
            value: card.model.figureValue
            caption: card.model.figureCaption
            variant: card.variant
            accent: true
        }
    }
    mini: Component {
        Item {
            EmptyLine {
                objectName: "growthEmptyLine"
                visible: card.variant === "small" && card.model.smallLine.length > 0
                width: parent.width
                anchors.bottom: parent.bottom
                text: card.model.smallLine
            }
            MiniLine {
                objectName: "growthSparkline"
                visible: card.variant !== "small" && card.model.sparkValues.length >= 2
                width: parent.width
                height: Math.min(52, parent.height)
                anchors.bottom: parent.bottom
                values: card.model.sparkValues
                endDot: true
            }
        }
    }
    main: Component {
        Item {
            id: mainSlot
            objectName: "growthMain"
            readonly property bool compact: card.variant === "medium"
            readonly property string phase: card.model.phase
            readonly property bool showsAxis: phase === "ready" && !compact && height > 220
            readonly property bool showsFooter: phase === "ready" && !compact && height > 400
            readonly property real footerHeight: showsFooter ? Math.min(footer.implicitHeight, height * 0.45) : 0

            LineChartItem {
                id: chart
                objectName: "storageGrowthChart"
                visible: mainSlot.phase === "ready" || mainSlot.phase === "single" || mainSlot.phase === "outside"
                width: parent.width
                height: Math.max(60, mainSlot.height - (mainSlot.showsAxis ? 44 : 0)
                                 - (mainSlot.showsFooter ? mainSlot.footerHeight + 12 : 0)
                                 - (mainSlot.phase === "single" ? note.implicitHeight + 12 : 0))
                points: mainSlot.phase === "outside" ? [] : card.model.points
                xWindow: card.model.window
                reference: card.model.reference
                texts: card.model
                edgeInset: 10
                byteScale: !mainSlot.compact
                variant: mainSlot.compact ? "standard" : "major"
                monthlyDots: true
                labelsGaps: true
                placeholderTitle: qsTr("Nothing was recorded in this period")
                placeholderMessage: card.model.message
                accessibleTitle: qsTr("Storage over time")
                xAxisTitle: qsTr("Date")
                yAxisTitle: qsTr("Storage used")
                summary: card.model.summary
                onActiveChanged: card.model.scrubDay = active
                Accessible.role: Accessible.Chart
                Accessible.name: accessibleTitle
                Accessible.description: spokenValue
            }
            GrowthAxis {
                objectName: "growthAxis"
                visible: mainSlot.showsAxis
                model: card.model
                y: chart.height + 12
                x: 56 + 10
                width: Math.max(0, parent.width - x - 10)
                window: card.model.window
            }
            GrowthFooter {
                id: footer
                visible: mainSlot.showsFooter
                y: chart.height + 12 + (mainSlot.showsAxis ? 44 : 0)
                width: parent.width
                height: mainSlot.footerHeight
                clip: true
                rows: card.model.footer
                across: width > 560
            }
            Text {
                id: note
                objectName: "growthNote"
                visible: mainSlot.phase === "single"
                y: chart.height + 12
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: card.model.message
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
            }
            Column {
                objectName: "growthInsufficient"
                visible: mainSlot.phase === "insufficient"
                y: 8
                width: parent.width
                spacing: 6
                EmptyLine { width: parent.width; text: card.model.emptyLine }
                Text {
                    objectName: "growthInsufficientNote"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: card.model.message
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
            }
        }
    }
}
