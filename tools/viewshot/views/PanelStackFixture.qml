import QtQuick
import Quillmoor

// The control panel with its sections stacked.
Rectangle {
    color: Theme.base
    ControlPanelView {
        x: 10
        y: 10
        width: parent.width - 20
        height: parent.height - 20
    }
}
