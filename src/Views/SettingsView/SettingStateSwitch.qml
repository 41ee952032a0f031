import QtQuick
import QtQuick.Templates as T
import Quillmoor

// A bare switch of a settings row with the setting switch's look, for a state that is no setting of
// its own (opening at login, the update checks): it shows `on` and reports a flip through `flipped`,
// then follows `on` again, so it settles on whatever the owner reached.
T.Switch {
    id: toggle
    property bool isOn
    property string title
    property string detail
    signal flipped(bool wanted)

    checked: isOn
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => toggle.isOn)
        flipped(wanted)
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
