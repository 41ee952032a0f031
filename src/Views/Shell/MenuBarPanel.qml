import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quillmoor

// The panel under the tray item: the compact dashboard (MenuBarDashboard). It fades in while dropping
// 8 px into place, fades out over 0.12 s when closing, and Escape closes it.
Window {
    id: panel
    objectName: "menuBarPanel"
    width: 1030
    height: 860
    color: "transparent"
    property bool closing: false
    signal cancelled()

    Shortcut {
        sequence: "Escape"
        onActivated: panel.cancelled()
    }

    Item {
        id: body
        width: parent.width
        height: parent.height
        opacity: 0
        y: -8
        states: [
            State { name: "open"; when: !panel.closing && panel.visible; PropertyChanges { target: body; opacity: 1; y: 0 } },
            State { name: "closing"; when: panel.closing; PropertyChanges { target: body; opacity: 0; y: 0 } }
        ]
        transitions: [
            Transition { to: "open"; NumberAnimation { properties: "opacity,y"; duration: 160; easing.type: Easing.OutCubic } },
            Transition { to: "closing"; NumberAnimation { properties: "opacity"; duration: 120 } }
        ]

        MenuBarDashboard {
            objectName: "menuBarDashboard"
            height: parent.height
            controller: menuBarController
        }
    }
}
