import QtQuick
import QtQuick.Controls
import Quillmoor

// The hours in which the user's files are touched: 24 columns on a square-root scale with the busiest
// hour lit, the busiest window as a pill, the four busiest hours beside on a wide tile; until enough
// events are counted, how many are still needed. Clock texts follow the 24-hour setting. Behind it the
// card atmosphere and, in a small tile or until there is enough activity, the clock dial.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    readonly property var hours24: cards.hourly
    property int hovered: -1
    title: qsTr("Time of day")
    subtitle: qsTr("When you work with files")
    objectName: "timeOfDayCard"
    hasSide: hours24.hasEnough && hours24.hours.length > 0

    backdrop: Component {
        Item {
            readonly property bool small: card.variant === "small"
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
            ClockDial {
                objectName: "clockDial"
                anchors.fill: parent
                visible: parent.small || !card.hours24.hasEnough
                readonly property bool lit: parent.small && card.hours24.hasEnough
                hour: lit ? card.hours24.busiest : -1
                hours: lit ? card.hours24.counts : []
                strength: lit ? 1 : 0.35
                raised: parent.small && !card.hours24.hasEnough
                twelveHour: card.hours24.twelveHour
            }
        }
    }

    // The busiest window (with enough activity), then how the hours were got.
    trailing: Component {
        Row {
            spacing: 8
            TilePill {
                objectName: "hourlyPill"
                visible: card.hours24.hasEnough && card.hours24.pill.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: card.hours24.pill
            }
            ProvenanceTag { anchors.verticalCenter: parent.verticalCenter; confidence: "observed"; compact: false }
        }
    }
    // The figure stands in the small and medium cards only.
    figure: card.variant === "small" || card.variant === "medium" ? hourFigure : null
    Component {
        id: hourFigure
        TileFigure {
            readonly property bool shown: card.hours24.hasEnough && card.hours24.busiest >= 0
            readonly property bool pointing: shown && card.hovered >= 0
            objectName: "hourlyFigure"
            value: !shown ? card.hours24.totalText
                          : pointing ? card.hours24.hourTexts[card.hovered] : card.hours24.figure
            caption: !shown ? card.hours24.neededCaption
                            : pointing ? Counts.text(card.hours24.counts[card.hovered], qsTr("%n file"), qsTr("%n files")) : card.hours24.caption
            variant: card.variant
            inline: true
        }
    }
    // The small card keeps its bottom row for the note only (the dial behind it carries the hours);
    // the other variants show the 24 hours as compact bars.
    mini: card.variant === "small" ? hourlyMiniNote : hourlyMiniBars
    Component {
        id: hourlyMiniNote
        Item {
            EmptyLine {
                objectName: "hourlyMiniEmpty"
                visible: !card.hours24.hasEnough
                width: parent.width
                anchors.bottom: parent.bottom
                text: qsTr("Not enough activity yet")
            }
        }
    }
    Component {
        id: hourlyMiniBars
        MiniBars {
            objectName: "hourlyBars"
            values: card.hours24.counts
            lit: card.hours24.hasEnough ? card.hours24.busiest : -1
        }
    }
    side: Component {
        Column {
            spacing: 8
            Text { text: qsTr("Busiest hours"); color: Theme.textPrimary; font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold }
            Repeater {
                model: card.hours24.hours
                delegate: GlassRow {
                    required property var modelData
                    required property int index
                    width: parent.width
                    height: 46
                    number: index + 1
                    title: modelData.title
                    detail: modelData.detail
                    value: modelData.value
                    lit: index === 0
                }
            }
        }
    }
    main: Component {
        Item {
            id: area
            clip: true
            Accessible.role: Accessible.Chart
            Accessible.name: qsTr("Time of day")
            // Not enough activity yet: the note and how many touched files it waits for.
            Column {
                objectName: "hourlyEmpty"
                visible: !card.hours24.hasEnough
                y: 8
                width: parent.width
                spacing: 6
                EmptyLine { width: parent.width; text: qsTr("Not enough activity yet") }
                Text {
                    objectName: "hourlyEmptyText"
                    width: parent.width
                    text: card.hours24.emptyText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
            }
            // A low medium card: the hours as compact bars.
            MiniBars {
                objectName: "hourlyMainBars"
                visible: card.hours24.hasEnough && area.bars
                anchors.fill: parent
                values: card.hours24.counts
                lit: card.hours24.busiest
            }
            readonly property bool bars: card.variant === "medium" && height < 130
            // The 24 hours: a 40-point gutter for the grid's labels, 16 points under the plot for
            // the hour labels; the grid's top rule meets the busiest column (84 % of the plot) and
            // its middle rule a column of a quarter of the busiest count.
            Item {
                id: chart
                objectName: "hourlyChart"
                visible: card.hours24.hasEnough && !area.bars
                anchors.fill: parent
                readonly property real plotHeight: Math.max(height - 16, 1)
                readonly property real slot: Math.max(width - 40, 1) / 24
                readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Time of day")
                Accessible.description: card.hours24.accessibleValue
                Repeater {
                    model: card.hours24.gridLabels
                    delegate: Item {
                        required property string modelData
                        required property int index
                        y: chart.plotHeight * (0.16 + 0.84 * index / 2)
                        width: chart.width
                        Rectangle { objectName: "hourlyGridRule"; x: 40; width: parent.width - 40; height: 1; color: Theme.withAlpha(Theme.wash, 0.07) }
                        Text {
                            objectName: "hourlyGridLabel"
                            width: 30
                            y: -height / 2
                            horizontalAlignment: Text.AlignRight
                            text: modelData
                            color: Theme.withAlpha(Theme.wash, 0.5)
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                }
                ColumnChartItem {
                    objectName: "hourlyColumns"
                    // The kit keeps 4 points free above its plot and its baseline 1 point above its
                    // bottom edge: the item reaches past the chart's plot by those, so the two plots
                    // are one and a column's top meets its rule.
                    x: 40
                    y: -4
                    width: parent.width - 40
                    height: chart.plotHeight + 5
                    values: card.hours24.counts.map(c => card.hours24.largest > 0 ? Math.sqrt(c / card.hours24.largest) * 0.84 : 0)
                    highlighted: card.hovered >= 0 ? card.hovered : card.hours24.busiest
                }
                // The hourly average.
                Canvas {
                    objectName: "hourlyAverage"
                    x: 40
                    y: chart.plotHeight * (1 - card.hours24.averageWeight) - 1
                    width: parent.width - 40
                    height: 2
                    onWidthChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.clearRect(0, 0, width, height)
                        ctx.strokeStyle = Theme.withAlpha(Theme.wash, 0.2)
                        ctx.lineWidth = 1
                        ctx.setLineDash([4, 4])
                        ctx.beginPath()
                        ctx.moveTo(0, 1)
                        ctx.lineTo(width, 1)
                        ctx.stroke()
                    }
                }
                // The busiest hour's time over its column while nothing is pointed at.
                Text {
                    objectName: "hourlyBusiestLabel"
                    visible: card.hovered < 0 && card.hours24.busiest >= 0
                    x: 40 + chart.slot * (card.hours24.busiest + 0.5) - width / 2
                    y: Math.max(chart.plotHeight * (1 - 0.84) - height - 2, 0)
                    text: card.hours24.busiestLabel
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: card.hours24.hourLabels
                    delegate: Text {
                        required property string modelData
                        required property int index
                        objectName: "hourLabel:" + modelData
                        width: 2 * chart.slot
                        x: 40 + chart.slot * (3 * index + 0.5) - width / 2
                        y: chart.plotHeight + 10 - height / 2
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: card.hovered === 3 * index ? Theme.textSecond : chart.tertiary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                MouseArea {
                    id: tipOwner
                    anchors.fill: parent
                    hoverEnabled: true
                    onPositionChanged: (mouse) => {
                        const h = Math.floor((mouse.x - 40) / chart.slot)
                        const next = h >= 0 && h <= 23 ? h : -1
                        if (next !== card.hovered)
                            card.hovered = next
                    }
                    onExited: card.hovered = -1
                    PlainToolTip {
                        visible: tipOwner.containsMouse && card.hovered >= 0
                        text: card.hovered >= 0 ? card.cards.hourTooltip(card.hovered) : ""
                    }
                }
            }
        }
    }
}
