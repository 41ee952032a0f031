import QtQuick
import Quillmoor

// The running scan field as a still frame (no motion), one per stage, the last with every group
// confirmed.
Rectangle {
    color: Theme.base
    Column {
        x: 16; y: 16
        spacing: 12
        Repeater {
            model: [{ stage: 0, fraction: 0.5 }, { stage: 1, fraction: 0.5 }, { stage: 2, fraction: 1 }]
            delegate: Rectangle {
                required property var modelData
                width: 760; height: 240
                radius: 22
                color: "#0d0d12"
                ScanFieldItem {
                    anchors.fill: parent
                    motion: false
                    stage: modelData.stage
                    fraction: modelData.fraction
                }
            }
        }
    }
}
