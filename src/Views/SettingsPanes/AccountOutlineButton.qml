import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The account pane's outlined button ("Sync Now"): the label on the control surface with 7-point
// corners, 26 high, as wide as the label and 12 points each side; it shrinks a little while pressed.
// Hover and press ease out unless motion is off. A disabled button only stops responding. `content`
// replaces the plain label (the sync button's symbol and text).
T.Button {
    id: button
    default property alias content: holder.data

    implicitHeight: 26
    implicitWidth: holder.childrenRect.width + 2 * 12
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    scale: down ? 0.97 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    Behavior on scale {
        enabled: Theme.animate
        NumberAnimation { duration: 80; easing.type: Easing.OutCubic }
    }

    contentItem: Item {
        Item {
            id: holder
            anchors.centerIn: parent
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    background: Item {
        ControlSurface {
            anchors.fill: parent
            radius: 7
            hovering: button.hovered && button.enabled
            pressed: button.down
        }
        Rectangle {
            // Keyboard focus ring.
            anchors.fill: parent
            anchors.margins: -3
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }
}
