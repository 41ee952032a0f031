import QtQuick
import Quillmoor

// The three stages of a duplicate scan, "Size", "Sample" and "Compare", as chips joined by
// connectors: passed stages and the connectors after them in the accent ink, the current stage with a
// halo and its title in the primary colour, the stages to come faint. `stage` is 0, 1 or 2.
Row {
    id: chips
    property int stage: 0
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    spacing: 0

    Repeater {
        model: [qsTr("Size"), qsTr("Sample"), qsTr("Compare")]
        delegate: Row {
            id: chip
            required property string modelData
            required property int index
            readonly property bool current: index === chips.stage
            readonly property bool passed: index < chips.stage
            objectName: "duplicateStageChip"
            spacing: 0
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData
            Rectangle {
                objectName: "duplicateStageConnector"
                visible: chip.index > 0
                width: 38
                height: 1
                anchors.verticalCenter: parent.verticalCenter
                color: "transparent"
                readonly property bool done: chip.passed || chip.current
                Rectangle {
                    x: 8
                    width: 22
                    height: 1
                    color: parent.done ? Theme.withAlpha(Theme.accentInk, 0.5) : Theme.firmEdgeSubtle
                    Behavior on color { ColorAnimation { duration: Theme.animate ? 250 : 0; easing.type: Easing.OutCubic } }
                }
            }
            Row {
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Item {
                    width: 15
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        visible: chip.current
                        anchors.fill: parent
                        radius: 7.5
                        color: Theme.withAlpha(Theme.accent, 0.22)
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 7
                        height: 7
                        radius: 3.5
                        color: chip.current || chip.passed ? Theme.accentInk : Theme.withAlpha(Theme.wash, 0.14)
                    }
                }
                Text {
                    text: chip.modelData
                    anchors.verticalCenter: parent.verticalCenter
                    color: chip.current ? Theme.textPrimary : chips.quiet
                    font.pixelSize: Theme.fontFootnote
                    font.weight: chip.current ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
}
