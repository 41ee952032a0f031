import QtQuick
import Quillmoor

// Picks the card of one piece: the disk hero, the used-space chart, the kinds donut, the activity
// heat map, the reclaimable space, the largest files and the treemap are built; every other card
// stands as a placeholder with its title and figure.
Loader {
    id: piece
    property string key
    property DashboardScreenModel screenModel
    property StorageChartsModel charts

    readonly property string title: screenModel ? (screenModel.titles[key] || "") : ""
    readonly property string figure: screenModel ? (screenModel.figures[key] || "") : ""

    sourceComponent: key === "hero" ? hero
                   : key === "growth" ? growth
                   : key === "breakdown" ? breakdown
                   : key === "activity" ? activity
                   : key === "reclaimable" ? reclaimable
                   : key === "largestFiles" ? largestFiles
                   : key === "treemap" ? treemap
                   : key === "fileTypes" ? fileTypes
                   : key === "projects" ? projectsCard
                   : placeholder

    Component {
        id: placeholder
        PlaceholderCard {
            key: piece.key
            title: piece.title
            value: piece.figure
        }
    }
    Component { id: reclaimable; ReclaimableCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: largestFiles; LargestFilesCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: fileTypes; FileFormatsCard {} }
    Component { id: projectsCard; ProjectsCard {} }
    Component { id: treemap; TreemapCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: hero; DiskHeroCard { screenModel: piece.screenModel; charts: piece.charts } }
    Component {
        id: growth
        GrowthCard {
            range: piece.screenModel ? piece.screenModel.range : 30
            onRangePicked: days => { if (piece.screenModel) piece.screenModel.range = days }
        }
    }
    Component {
        id: breakdown
        DashboardTile {
            id: breakdownTile
            title: piece.title
            symbol: "chart.pie"
            readonly property bool beside: width >= 560
            DonutChartItem {
                objectName: "storageDonut"
                x: breakdownTile.beside ? 20 : (parent.width - width) / 2
                y: 40 + (parent.height - 40 - height) / 2
                width: Math.max(0, Math.min(parent.width - 40, parent.height - 60, 260))
                height: width
                slices: piece.charts.slices
                summary: piece.charts.usedText
                summaryCaption: qsTr("used")
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Breakdown")
                Accessible.description: spokenValue
            }
            // The largest kinds beside the donut, as many as the card's height holds.
            Column {
                id: kindsColumn
                objectName: "largestKindsTile"
                visible: breakdownTile.beside
                x: Math.min(300, breakdownTile.width / 2)
                y: 40
                width: breakdownTile.width - x - 20
                spacing: 6
                readonly property int fits: Math.max(1, Math.floor((breakdownTile.height - 52) / 52))
                readonly property var ranked: piece.charts.slices.slice().sort((a, b) => b.value - a.value).slice(0, Math.min(4, fits))
                readonly property real largest: ranked.length > 0 ? Math.max(ranked[0].value, 1) : 1
                Repeater {
                    model: kindsColumn.ranked
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: kindsColumn.width
                        spacing: 4
                        GlassRow {
                            width: parent.width
                            height: 36
                            number: index + 1
                            title: modelData.label
                            value: modelData.detail
                            lit: index === 0
                        }
                        StripedProgress {
                            width: parent.width
                            barHeight: 6
                            fraction: modelData.value / kindsColumn.largest
                        }
                    }
                }
            }
        }
    }
    Component {
        id: activity
        DashboardTile {
            id: activityTile
            title: piece.title
            symbol: "chart.bar"
            HeatmapItem {
                objectName: "storageHeatmap"
                x: 20; y: 42
                readonly property int columnsFit: Math.max(4, Math.min(26, Math.floor((activityTile.width - 40) / 15)))
                width: columnsFit * 15; height: 7 * 15
                columns: columnsFit
                side: 12
                spacing: 3
                counts: piece.charts.heat.slice(Math.max(0, piece.charts.heat.length - columnsFit * 7))
                leading: piece.charts.heatLeading
                peak: piece.charts.heatPeak
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Activity")
            }
            Text {
                x: 20; y: 166
                visible: activityTile.height > 320
                text: qsTr("Last 14 days")
                color: Theme.textSecond
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            ColumnChartItem {
                objectName: "storageColumns"
                visible: activityTile.height > 320
                x: 16; y: 186
                width: activityTile.width - 32; height: Math.max(60, activityTile.height - 206)
                values: piece.charts.recentColumns
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Bytes changed in the last 14 days")
            }
        }
    }
}
