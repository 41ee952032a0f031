import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The stepper of a settings row over one whole-number setting: the value (written with the locale's
// grouping when `grouped`), then a minus and a plus button. A step lands on the range's end rather
// than short of it; each button is off at its end. It writes through its SettingBinding, so it shows
// whatever the settings object holds.
Row {
    id: stepper
    property string setting
    property int from: 0
    property int to: 100
    property int step: 1
    property bool grouped: false
    property string title
    readonly property SettingBinding binding: SettingBinding { setting: stepper.setting }
    readonly property int value: binding.value === undefined ? from : binding.value

    objectName: "stepper_" + setting
    spacing: Theme.spaceS
    Accessible.role: Accessible.SpinBox
    Accessible.name: title

    function move(up) {
        const next = PaneRules.step(stepper.value, stepper.from, stepper.to, stepper.step, up)
        if (next !== stepper.value)
            binding.assign(next)
    }

    component StepButton: T.AbstractButton {
        id: button
        property string glyph
        implicitWidth: 24
        implicitHeight: 22
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        opacity: enabled ? 1 : 0.4
        contentItem: Text {
            text: button.glyph
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.fontCallout
            font.weight: Theme.weightMedium
            color: Theme.textPrimary
        }
        background: Rectangle {
            radius: 6
            color: button.pressed ? Theme.pressed : button.hovered ? Theme.controlHover : Theme.control
            border.width: button.visualFocus ? 2 : 1
            border.color: button.visualFocus ? Theme.focusRing : Theme.firmEdgeDefault
        }
    }

    Text {
        objectName: "stepperValue"
        width: Math.max(implicitWidth, 46)
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: stepper.grouped ? Number(stepper.value).toLocaleString(Qt.locale(), "f", 0) : String(stepper.value)
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontBody
        color: Theme.textPrimary
    }
    StepButton {
        objectName: "stepperDown"
        glyph: "\u2212"
        enabled: stepper.value > stepper.from
        Accessible.name: qsTr("Decrease %1").arg(stepper.title)
        onClicked: stepper.move(false)
    }
    StepButton {
        objectName: "stepperUp"
        glyph: "+"
        enabled: stepper.value < stepper.to
        Accessible.name: qsTr("Increase %1").arg(stepper.title)
        onClicked: stepper.move(true)
    }
}
