import QtQuick
import QtQuick.Controls
import Quillmoor

// The days in which files were touched over the dashboard's range: the total and its split, the
// busiest days beside on a wide tile, and the chart: glass columns for a week or a month, the heat
// map of week bands for a quarter or a year on a tall enough tile, compact bars otherwise. Pointing at
// a column names that day.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    readonly property var act: cards.activity
    // The day under the pointer in the heat map (an index into the range's days; -1: none).
    property int hoveredDay: -1
    onActChanged: if (hoveredDay >= act.heatCounts.length) hoveredDay = -1
    title: qsTr("Activity")
    objectName: "activityCard"
    tone: "glow"
    hasSide: act.busiestList.length > 0

    trailing: Component { ProvenanceTag { confidence: "observed"; compact: true } }
    figure: Component {
        TileFigure {
            objectName: "activityFigure"
            value: card.act.totalText
            caption: qsTr("files touched")
            variant: card.variant
            accent: true
        }
    }
    mini: Component {
        Item {
            EmptyLine {
                visible: card.act.empty
                width: parent.width
                anchors.bottom: parent.bottom
                text: qsTr("Nothing here yet — activity appears as files change.")
            }
            MiniBars {
                visible: !card.act.empty
                anchors.fill: parent
                values: card.act.mini
            }
        }
    }
    side: Component {
        Column {
            spacing: 8
            Text { text: qsTr("Busiest days"); color: Theme.textPrimary; font.pixelSize: 13; font.weight: Font.DemiBold }
            Repeater {
                model: card.act.busiestList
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
            readonly property bool heat: (card.act.days >= 90) && height > 150
            readonly property bool bars: !heat && ((card.variant === "medium" && height < 130) || card.act.heatCounts.length > 45)
            Accessible.role: Accessible.Chart
            Accessible.name: qsTr("Activity")
            Accessible.description: card.act.accessible
            EmptyLine {
                visible: card.act.empty
                y: 8
                width: parent.width
                text: qsTr("Nothing here yet — activity appears as files change.")
            }
            Column {
                id: grid
                objectName: "activityWeekGrid"
                visible: !card.act.empty && area.heat
                readonly property var plan: card.cards.weekGrid(area.width, area.height > 200 ? area.height - 28 : area.height)
                spacing: 14
                Repeater {
                    model: grid.visible ? grid.plan.bands : []
                    delegate: WeekBand {
                        required property var modelData
                        required property int index
                        objectName: "weekBand" + index
                        width: area.width
                        cards: card.cards
                        columns: grid.plan.columns
                        side: grid.plan.side
                        counts: card.act.heatCounts.slice(modelData.first, modelData.end)
                        first: modelData.first
                        leading: modelData.leading
                        peak: card.act.peak
                        hovered: card.hoveredDay
                        onHover: (day) => card.hoveredDay = day
                    }
                }
            }
            MiniBars {
                objectName: "activityBars"
                visible: !card.act.empty && area.bars
                anchors.fill: parent
                values: card.act.mini
            }
            ActivityCurvesItem {
                id: curves
                objectName: "activityCurves"
                visible: !card.act.empty && !area.heat && !area.bars
                anchors.fill: parent
                points: card.act.points
                busiest: card.act.busiest
                busiestCount: card.act.busiestCount
                tileSize: card.tileSize
                core: Theme.accent
            }
        }
    }
}
