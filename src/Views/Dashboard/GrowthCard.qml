import QtQuick
import Quillmoor

// The used space of the disk over the last 30 days or the last year, from the storage history.
DashboardTile {
    id: card
    property StorageChartsModel charts
    symbol: "chart.xyaxis.line"
    glow: true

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
                readonly property bool selected: card.charts.rangeDays === modelData.days
                objectName: "growthRange" + modelData.days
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
                Keys.onSpacePressed: card.charts.rangeDays = modelData.days
                Keys.onReturnPressed: card.charts.rangeDays = modelData.days
                Text {
                    id: rangeLabel
                    anchors.centerIn: parent
                    text: rangeButton.modelData.label
                    color: rangeButton.selected ? Theme.textPrimary : Theme.textSecond
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
                TapHandler { onTapped: card.charts.rangeDays = rangeButton.modelData.days }
            }
        }
    }
    LineChartItem {
        objectName: "storageGrowthChart"
        x: 12; y: 44
        width: card.width - 28
        height: card.height - 56
        points: card.charts.points
        xWindow: card.charts.xWindow
        byteScale: true
        variant: "major"
        monthlyDots: card.charts.rangeDays > 30
        placeholderTitle: qsTr("No history yet")
        placeholderMessage: qsTr("Quillmoor records the disk's used space once a day. The curve appears after the first readings.")
        accessibleTitle: qsTr("Storage over time")
        summary: card.charts.usedText
        Accessible.role: Accessible.Chart
        Accessible.name: accessibleTitle
        Accessible.description: spokenValue
    }
}
