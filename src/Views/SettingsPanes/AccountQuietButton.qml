import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The account pane's text-like button ("Use a Different Email", "Sign Out"): its label alone, in
// `hoverColor` under the pointer and the tertiary colour otherwise, faded while pressed. The colour
// eases out unless motion is off. A disabled button only stops responding.
T.AbstractButton {
    id: button
    property color hoverColor: Theme.textPrimary
    readonly property color restColor: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                               : Theme.textTertiary

    implicitWidth: label.implicitWidth + 4
    implicitHeight: Math.max(20, label.implicitHeight + 4)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontFootnote
        font.weight: Theme.weightMedium
        color: button.hovered && button.enabled ? button.hoverColor : button.restColor
        opacity: button.down ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Behavior on color {
            enabled: Theme.animate
            ColorAnimation { duration: Theme.motionHover; easing.type: Easing.OutCubic }
        }
    }
    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: button.visualFocus
    }
}
