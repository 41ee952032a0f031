import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The first run's quiet text button for a second choice: no face, its title in medium weight at 14
// points, brighter while the pointer is over it (that change always eases, motion or not: it is
// too small to disturb). 46 points tall, as wide as its title.
T.AbstractButton {
    id: button
    property string title
    property real fontSize: 14
    signal triggered()
    // The keyboard's press (Return, or Space when focused) comes through here: Qt 6.4's buttons
    // offer no click() to call.
    function activate() { if (enabled) triggered() }

    implicitWidth: label.implicitWidth
    implicitHeight: 46
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    onClicked: triggered()
    FocusRing { spread: 4; radius: 8 }

    contentItem: Text {
        id: label
        text: button.title
        textFormat: Text.PlainText
        font.pixelSize: button.fontSize
        font.weight: Font.Medium
        verticalAlignment: Text.AlignVCenter
        color: button.hovered ? Theme.textPrimary : Theme.textSecond
        Behavior on color { ColorAnimation { duration: Theme.motionHover } }
    }
}
