import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The bare switch of a settings row, bound to one on/off setting through SettingBinding: it shows
// what the settings object holds and writes there (which stores the key and runs the side effects).
// It has no visible text: its spoken name and description are the row's title and detail.
T.Switch {
    id: toggle
    property string setting
    property string title
    property string detail

    SettingBinding {
        id: binding
        setting: toggle.setting
    }

    checked: binding.value === true
    onToggled: {
        binding.assign(checked)
        // The press set `checked` itself: follow the setting again (it may have refused the value).
        checked = Qt.binding(() => binding.value === true)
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
