import QtQuick
import QtQuick.Templates as T
import Quillmoor

// A settings row's switch over a value that is not one setting on its own (an entry of a list
// setting, such as one built-in rule of the activity list): it shows `isOn` and sends `flipped(value)`
// on a press, leaving the write to the pane; it looks and reads like SettingSwitch.
T.Switch {
    id: toggle
    property bool isOn
    property string title
    property string detail
    signal flipped(bool value)

    checked: isOn
    onToggled: {
        toggle.flipped(checked)
        // The press set `checked` itself: follow `isOn` again (the write may have been refused).
        checked = Qt.binding(() => toggle.isOn)
    }
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: detail
    implicitWidth: 34
    implicitHeight: 20

    indicator: Item {
        implicitWidth: 34
        implicitHeight: 20
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: toggle.visualFocus
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: toggle.checked ? Theme.accent : Theme.control
            border.width: 1
            border.color: toggle.checked ? Theme.accentDeep : Theme.firmEdgeDefault
            opacity: toggle.enabled ? 1 : 0.45
            Behavior on color {
                enabled: Theme.animate
                ColorAnimation { duration: Theme.motionSelect }
            }
        }
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            color: toggle.checked ? Theme.onAccent : Theme.textPrimary
            opacity: toggle.enabled ? 1 : 0.6
            Behavior on x {
                enabled: Theme.animate
                NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
            }
        }
    }
}
