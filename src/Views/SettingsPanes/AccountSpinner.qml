import QtQuick
import QtQuick.Controls
import Quillmoor

// The small indeterminate indicator of the account pane's buttons and sync row: eight dots turning in
// `color`, still while motion is off or the window is not active.
BusyIndicator {
    id: spinner
    property color color: Theme.textSecond
    implicitWidth: 14
    implicitHeight: 14
    Accessible.role: Accessible.Animation
    contentItem: Item {
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
            running: Theme.animate && spinner.running && spinner.visible && spinner.Window.active
        }
        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real reach: Math.min(spinner.width, spinner.height) / 2 - 1.5
                x: parent.width / 2 - 0.9 + Math.sin(index / 8 * 2 * Math.PI) * reach
                y: parent.height / 2 - 0.9 - Math.cos(index / 8 * 2 * Math.PI) * reach
                width: 1.8; height: 1.8; radius: 0.9
                color: spinner.color
                opacity: 0.3 + index / 8 * 0.7
            }
        }
    }
}
