import QtQuick
import Quillmoor

// The introduction's step dots down the right edge: one capsule per page, the current one tall and
// lit in the accent's gradient with its label beside it, those before it in the accent, those after
// it faint. Changes spring into place with motion on, and jump with it off. Screen readers read
// "Step n of 5".
Column {
    id: dots
    property int step: 0
    property var labels: []
    property var ramp: []
    spacing: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Step %1 of %2").arg(step + 1).arg(labels.length)

    Repeater {
        model: dots.labels.length
        delegate: Item {
            id: entry
            required property int index
            readonly property bool current: index === dots.step
            anchors.right: parent.right
            width: label.implicitWidth + 10 + 7
            height: capsule.height
            Accessible.ignored: true
            Text {
                id: label
                objectName: "stepLabel" + entry.index
                anchors.verticalCenter: parent.verticalCenter
                text: dots.labels[entry.index]
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.textPrimary
                opacity: entry.current ? 1 : 0
                MotionGate on opacity { NumberAnimation { duration: 300 } }
            }
            GlowSpot {
                visible: entry.current
                anchors.centerIn: capsule
                width: 7 + 28
                height: 24 + 28
                color: dots.ramp.length > 3 ? Theme.withAlpha(dots.ramp[3], 0.7) : "transparent"
            }
            Rectangle {
                id: capsule
                objectName: "stepDot" + entry.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: entry.current ? 24 : 7
                radius: 3.5
                MotionGate on height { SpringAnimation { spring: 4; damping: 0.5 } }
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: dots.ramp.length < 7 ? "white"
                             : entry.current ? dots.ramp[6]
                             : entry.index < dots.step ? Theme.withAlpha(dots.ramp[4], 0.7) : Qt.rgba(1, 1, 1, 0.22)
                    }
                    GradientStop {
                        position: 1
                        color: dots.ramp.length < 7 ? "white"
                             : entry.current ? dots.ramp[3]
                             : entry.index < dots.step ? Theme.withAlpha(dots.ramp[4], 0.7) : Qt.rgba(1, 1, 1, 0.22)
                    }
                }
            }
        }
    }
}
