import QtQuick
import Quillmoor

// The used space of the disk over the last 30 days or the last year, from the storage history, in the
// tile kit's adaptive frame: the range buttons beside the title, the provenance of the readings at the
// right end of the title row (observed), the curve below; a tile too short for the curve shows the
// used space alone (or that there is no history yet).
AdaptiveTile {
    id: card
    property StorageChartsModel charts
    tone: "glow"

    titleAccessory: Component {
        Row {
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
    }
    // Too few readings for a curve: the latest reading's used space as the headline.
    figure: charts.points.length < 2 && charts.latestUsedText.length > 0 ? usedFigure : null
    Component {
        id: usedFigure
        TileFigure {
            objectName: "growthUsedFigure"
            value: card.charts.latestUsedText
            caption: qsTr("Used")
            variant: card.variant
            accent: true
        }
    }
    trailing: Component { ProvenanceTag { objectName: "growthProvenance"; confidence: "observed" } }
    mini: Component {
        Item {
            EmptyLine {
                objectName: "growthEmptyLine"
                visible: card.charts.points.length < 2
                width: parent.width
                anchors.bottom: parent.bottom
                text: qsTr("No history yet")
            }
            Text {
                visible: card.charts.points.length >= 2
                anchors.bottom: parent.bottom
                text: card.charts.usedText
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: 13
            }
        }
    }
    main: Component {
        LineChartItem {
            objectName: "storageGrowthChart"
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
}
