import QtQuick
import Quillmoor

// Picks the card of one piece: the disk hero, the used-space chart, the kinds donut and the activity
// heat map are built; every other card stands as a placeholder with its title and figure.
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
                   : placeholder

    Component {
        id: placeholder
        PlaceholderCard {
            key: piece.key
            title: piece.title
            symbol: piece.screenModel.symbols[piece.key] || ""
            figure: piece.figure
        }
    }
    Component { id: hero; DiskHeroCard { screenModel: piece.screenModel; charts: piece.charts } }
    Component { id: growth; GrowthCard { charts: piece.charts; title: piece.title } }
    Component {
        id: breakdown
        DashboardTile {
            title: piece.title
            symbol: "chart.pie"
            DonutChartItem {
                objectName: "storageDonut"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 12
                width: Math.min(parent.width - 40, parent.height - 60, 260)
                height: width
                slices: piece.charts.slices
                summary: piece.charts.usedText
                summaryCaption: qsTr("used")
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Breakdown")
                Accessible.description: spokenValue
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
