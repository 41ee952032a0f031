import QtQuick
import QtQuick.Layouts
import Quillmoor

// The storage screen of the main pane: the startup disk's meter, its used space over the last 30 days
// or the last year, the kinds of files on it as a donut, and the last months of file activity. Every
// figure comes from the storage index and the storage history (StorageChartsModel).
Item {
    id: screen
    objectName: "storageScreen"
    property StorageChartsModel model: StorageChartsModel { }
    readonly property alias growthChart: growth
    readonly property alias meter: meterView
    readonly property alias donut: donutChart

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Storage")

    PaneCardSurface { anchors.fill: parent; radius: 12; role: "content" }
    DashboardGround { objectName: "dashboardGround"; anchors.fill: parent; radius: 12 }

    component Tile: DashboardTile {
        id: tileRoot
        property string title: ""
        horizontal: 0
        vertical: 0
        Text {
            x: 20; y: 16
            text: tileRoot.title
            color: Theme.textSecond
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 16

            Tile {
                objectName: "diskTile"
                tone: "promo"
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                title: screen.model.volumeName.length > 0 ? screen.model.volumeName : qsTr("Startup disk")
                Text {
                    x: 20; y: 36
                    text: screen.model.usedText.length > 0
                          ? qsTr("%1 used · %2 free").arg(screen.model.usedText).arg(screen.model.freeText)
                          : qsTr("Reading the disk…")
                    color: Theme.textPrimary
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                StorageMeter {
                    id: meterView
                    objectName: "storageMeter"
                    x: 20; y: 82
                    width: parent.width - 40
                    height: 14
                    fraction: screen.model.fraction
                    segments: screen.model.segments
                    total: screen.model.total
                    showsReadout: true
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                Tile {
                    glow: true
                    Layout.fillWidth: true
                    Layout.preferredHeight: 300
                    title: qsTr("Storage over time")
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        y: 10
                        spacing: 6
                        Repeater {
                            model: [{ days: 30, label: qsTr("30 days") }, { days: 365, label: qsTr("1 year") }]
                            delegate: Rectangle {
                                id: rangeButton
                                required property var modelData
                                readonly property bool selected: screen.model.rangeDays === modelData.days
                                objectName: "range" + modelData.days
                                width: rangeLabel.implicitWidth + 16
                                height: 22
                                radius: 11
                                color: selected ? Theme.withAlpha(Theme.accent, 0.35) : Theme.control
                                border.width: activeFocus ? 1 : 0
                                border.color: Theme.accent
                                activeFocusOnTab: true
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.label
                                Accessible.checked: selected
                                Keys.onSpacePressed: screen.model.rangeDays = modelData.days
                                Keys.onReturnPressed: screen.model.rangeDays = modelData.days
                                Text {
                                    id: rangeLabel
                                    anchors.centerIn: parent
                                    text: rangeButton.modelData.label
                                    color: rangeButton.selected ? Theme.textPrimary : Theme.textSecond
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                }
                                TapHandler { onTapped: screen.model.rangeDays = rangeButton.modelData.days }
                            }
                        }
                    }
                    LineChartItem {
                        id: growth
                        objectName: "storageGrowthChart"
                        x: 12; y: 44
                        width: parent.width - 28
                        height: parent.height - 56
                        points: screen.model.points
                        xWindow: screen.model.xWindow
                        byteScale: true
                        variant: "major"
                        monthlyDots: screen.model.rangeDays > 30
                        placeholderTitle: qsTr("No history yet")
                        placeholderMessage: qsTr("Quillmoor records the disk's used space once a day. The curve appears after the first readings.")
                        accessibleTitle: qsTr("Storage over time")
                        summary: screen.model.usedText
                        xAxisTitle: qsTr("Day")
                        yAxisTitle: qsTr("Used space")
                        Accessible.role: Accessible.Chart
                        Accessible.name: accessibleTitle
                        // The reading while a point is active, else the whole chart.
                        Accessible.description: active !== undefined && active !== null ? spokenValue : chartDescription
                    }
                }

                Tile {
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: 300
                    title: qsTr("Kinds of files")
                    DonutChartItem {
                        id: donutChart
                        objectName: "storageDonut"
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 12
                        width: 220; height: 220
                        slices: screen.model.slices
                        summary: screen.model.usedText
                        summaryCaption: qsTr("used")
                        Accessible.role: Accessible.Chart
                        Accessible.name: qsTr("Breakdown")
                        Accessible.description: spokenValue
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                Tile {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 170
                    title: qsTr("Activity")
                    HeatmapItem {
                        objectName: "storageHeatmap"
                        x: 20; y: 42
                        width: 26 * 15; height: 7 * 15
                        columns: 26
                        side: 12
                        spacing: 3
                        counts: screen.model.heat
                        leading: screen.model.heatLeading
                        peak: screen.model.heatPeak
                        Accessible.role: Accessible.Chart
                        Accessible.name: qsTr("Activity")
                    }
                }
                Tile {
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: 170
                    title: qsTr("Last 14 days")
                    ColumnChartItem {
                        objectName: "storageColumns"
                        x: 16; y: 40
                        width: parent.width - 32; height: parent.height - 52
                        values: screen.model.recentColumns
                        Accessible.role: Accessible.Chart
                        Accessible.name: qsTr("Bytes changed in the last 14 days")
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                Tile {
                    id: kindsTile
                    objectName: "largestKindsTile"
                    tone: "wash"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56 + Math.max(1, kindRows.count) * 70
                    title: qsTr("Largest kinds")
                    readonly property var ranked: screen.model.slices.slice().sort((a, b) => b.value - a.value).slice(0, 4)
                    readonly property real largest: ranked.length > 0 ? Math.max(ranked[0].value, 1) : 1
                    Column {
                        x: 16; y: 40
                        width: parent.width - 32
                        spacing: 6
                        Repeater {
                            id: kindRows
                            model: kindsTile.ranked
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: parent.width
                                spacing: 4
                                GlassRow {
                                    width: parent.width
                                    height: 44
                                    number: index + 1
                                    title: modelData.label
                                    value: modelData.detail
                                    lit: index === 0
                                }
                                StripedProgress {
                                    width: parent.width
                                    barHeight: 8
                                    fraction: modelData.value / kindsTile.largest
                                }
                            }
                        }
                    }
                }
                Tile {
                    objectName: "usedShareTile"
                    glow: true
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: 56 + Math.max(1, kindRows.count) * 70
                    title: qsTr("Share used")
                    GiantNumeral {
                        x: 20; y: 44
                        size: 56
                        text: Math.round(screen.model.fraction * 100) + "%"
                    }
                    NeonPill {
                        x: 20; y: 130
                        width: parent.width - 40
                        kind: "progress"
                        fraction: screen.model.fraction
                        text: qsTr("Share used")
                    }
                    MiniLine {
                        x: 14; y: 170
                        width: parent.width - 28
                        height: Math.max(0, parent.height - 184)
                        values: screen.model.recentColumns
                        endDot: true
                        gridlines: 2
                        emptyText: qsTr("No activity yet")
                    }
                }
            }
        }
    }
}
