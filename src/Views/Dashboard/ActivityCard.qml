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
    // The day under the pointer in the columns (a day number; -1: none).
    property double hoveredColumnDay: -1
    onActChanged: if (hoveredDay >= act.heatCounts.length) hoveredDay = -1
    // The pointed-at day the headline speaks of, from the heat map or the columns (null: none).
    readonly property var hoveredPoint: {
        const points = act.points || []
        if (hoveredDay >= 0 && hoveredDay < points.length)
            return points[hoveredDay]
        if (hoveredColumnDay >= 0)
            return points.find(p => p.day === hoveredColumnDay) || null
        return null
    }
    title: qsTr("Activity")
    objectName: "activityCard"
    tone: "plain"
    hasSide: act.busiestList.length > 0

    // Behind it the atmosphere; without activity a dim horizon; on a small card with activity a
    // brighter horizon with the peak day's beam standing on it.
    backdrop: Component {
        Item {
            id: ground
            readonly property bool peakShown: !card.act.empty && card.variant === "small"
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
            HorizonItem {
                objectName: "activityHorizon"
                visible: card.act.empty || ground.peakShown
                anchors.fill: parent
                crown: 0.2
                radiusFactor: 1.1
                rimStrength: ground.peakShown ? 0.8 : 0.6
                glowHeight: ground.peakShown ? 0.4 : 0.35
                strength: ground.peakShown ? 1 : 0.35
            }
            BeamItem {
                objectName: "activityPeakBeam"
                visible: ground.peakShown
                width: parent.width
                height: CardArtPlacement.peakBeamFrameHeight(width, parent.height, position)
                position: card.act.peakPosition
                rise: 0.36
                beamWidth: 16
                label: card.act.peakLabel
                strength: 1
            }
        }
    }

    // The disk's name when it is not the startup disk, then how the figures were got.
    trailing: Component {
        Row {
            spacing: 6
            Rectangle {
                objectName: "diskNameTag"
                visible: card.act.diskName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: diskNameRow.implicitWidth + 16
                height: diskNameRow.implicitHeight + 6
                radius: height / 2
                color: Theme.withAlpha(Theme.accent, 0.16)
                border.width: 1
                border.color: Theme.withAlpha(Theme.accentInk, 0.35)
                Row {
                    id: diskNameRow
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "externaldrive"; size: 9; color: Theme.accentInk }
                    Text {
                        text: card.act.diskName
                        textFormat: Text.PlainText
                        color: Theme.accentInk
                        font.pixelSize: Theme.fontFootnote // 10.5 rounded: pixel sizes are whole
                        font.weight: Font.Medium
                    }
                }
            }
            ProvenanceTag { anchors.verticalCenter: parent.verticalCenter; confidence: "observed"; compact: false }
        }
    }
    figure: card.act.empty ? emptyFigure : headline
    Component {
        id: emptyFigure
        TileFigure {
            objectName: "activityFigure"
            value: "0"
            caption: qsTr("files touched")
            variant: card.variant
            inline: true
        }
    }
    // The number of files touched (or of the pointed-at day) with its caption, the created and
    // modified split, and the side figures: the first row that fits the width.
    Component {
        id: headline
        Item {
            id: head
            objectName: "activityHeadline"
            readonly property var day: card.hoveredPoint
            readonly property bool small: card.variant === "small"
            readonly property string splitText: day ? day.split : card.act.split
            readonly property var form: card.cards.headlineForm(small, card.tileSize.width, splitText.length > 0, width,
                                                                 figureGroup.implicitWidth, split.implicitWidth, sides.implicitWidth)
            implicitHeight: Math.max(figureGroup.implicitHeight, sides.implicitHeight)
            Row {
                id: figureGroup
                objectName: "activityFigure"
                spacing: 10
                RollingText {
                    id: number
                    objectName: "activityNumber"
                    text: head.day ? head.day.countText : card.act.totalText
                    color: Theme.textPrimary
                    font.pixelSize: head.small ? 30 : card.variant === "medium" ? 32 : 40
                    font.weight: Font.Light
                }
                Text {
                    id: caption
                    objectName: "activityCaption"
                    anchors.baseline: number.baseline
                    visible: number.implicitWidth + 10 + implicitWidth <= head.width
                    text: head.day ? Counts.text(head.day.count || 0, qsTr("file on %1"), qsTr("files on %1")).arg(head.day.stamp)
                                   : Counts.text(card.act.total || 0, qsTr("file touched"), qsTr("files touched"))
                    textFormat: Text.PlainText
                    color: Theme.textSecond
                    font.pixelSize: head.small ? 11 : 13
                }
            }
            RollingText {
                id: split
                objectName: "activitySplit"
                visible: head.form.split
                x: figureGroup.implicitWidth + 24
                y: number.baselineOffset - baselineOffset
                text: head.splitText
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                font.pixelSize: card.variant === "medium" ? 11 : 12
            }
            Row {
                id: sides
                objectName: "activitySideFigures"
                visible: head.form.side
                anchors.right: parent.right
                anchors.rightMargin: 22
                anchors.bottom: figureGroup.bottom
                spacing: 24
                component SideFigure: Column {
                    property string label
                    property string value
                    spacing: 3
                    Text {
                        anchors.right: parent.right
                        text: parent.label
                        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                        font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
                    }
                    RollingText {
                        anchors.right: parent.right
                        text: parent.value
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontHeadline
                        font.weight: Font.Medium
                    }
                }
                SideFigure {
                    objectName: "activityWritten"
                    label: head.day ? qsTr("Touched that day") : qsTr("Written")
                    value: head.day ? head.day.bytesText : card.act.written
                }
                SideFigure {
                    objectName: "activityBusiest"
                    visible: head.day !== null || card.act.busiestStamp.length > 0
                    label: head.day ? qsTr("Of the period") : qsTr("Busiest day")
                    value: head.day ? head.day.share : card.act.busiestStamp
                }
            }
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
            // Bars stand in for the chart of a low card; a small tile has its peak beam instead.
            MiniBars {
                visible: !card.act.empty && !(card.tileSize.width > 0 && card.variant === "small")
                anchors.fill: parent
                values: card.act.mini
            }
        }
    }
    side: Component {
        Column {
            spacing: 8
            Text { text: qsTr("Busiest days"); color: Theme.textPrimary; font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold }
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
            // The bulk row under the chart takes 22 points when the range has one.
            readonly property real reserve: card.variant !== "small" && !card.act.empty && card.act.bulk.length > 0 ? 22 : 0
            Row {
                objectName: "activityBulkRow"
                visible: area.reserve > 0
                y: area.height - 14
                width: area.width
                height: 14
                spacing: 8
                Text {
                    id: tipOwner
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - bulkTag.width - 8)
                    text: card.act.bulk
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
                    PlainToolTip {
                        visible: bulkHover.hovered
                        text: qsTr("The number of files is measured; the kind of operation is guessed from the folder's name and what it holds.")
                    }
                    HoverHandler { id: bulkHover }
                }
                ProvenanceTag { id: bulkTag; anchors.verticalCenter: parent.verticalCenter; confidence: "observed"; compact: false }
            }
            readonly property real chartHeight: height - reserve
            readonly property bool heat: (card.act.days >= 90) && chartHeight > 150
            readonly property bool bars: !heat && ((card.variant === "medium" && chartHeight < 130) || card.act.heatCounts.length > 45)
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
                // Laid out anew for each range and each day's figures, not only for a new size: the
                // bands' days and the first week's weekday come with the figures.
                readonly property var plan: card.cards.weekGrid(card.act, area.width, area.chartHeight > 200 ? area.chartHeight - 28 : area.chartHeight)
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
            // The heat map's legend: five levels from less to more, and the busiest day on a narrow tile.
            Row {
                objectName: "activityLegend"
                visible: grid.visible && area.chartHeight > 200
                y: grid.height + 12
                width: area.width
                spacing: 5
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Less"); color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
                Repeater {
                    model: 5
                    delegate: HeatmapItem {
                        required property int index
                        objectName: "legendSwatch"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11
                        columns: 1; side: 11; spacing: 0; leading: 0
                        counts: [index]
                        peak: 4
                    }
                }
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("More"); color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
                Item { width: 12; height: 1 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.tileSize.width > 0 && card.tileSize.width < 500
                    text: qsTr("Busiest day")
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.tileSize.width > 0 && card.tileSize.width < 500 && card.act.busiestText.length > 0
                    text: card.act.busiestText
                    textFormat: Text.PlainText
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontFootnote
                }
            }
            MiniBars {
                objectName: "activityBars"
                visible: !card.act.empty && area.bars
                width: parent.width
                height: area.chartHeight
                values: card.act.mini
            }
            ActivityCurvesItem {
                id: curves
                objectName: "activityCurves"
                visible: !card.act.empty && !area.heat && !area.bars
                width: parent.width
                height: area.chartHeight
                onHoveredDayChanged: card.hoveredColumnDay = hoveredDay
                points: card.act.points
                busiest: card.act.busiest
                busiestCount: card.act.busiestCount
                tileSize: card.tileSize
                core: Theme.accent
            }
        }
    }
}
