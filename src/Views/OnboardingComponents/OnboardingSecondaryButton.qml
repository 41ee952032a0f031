import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The first run's quiet text button for a second choice: no face, its title, brighter while hovered.
T.AbstractButton {
    id: button
    property string title
    signal triggered()
    implicitWidth: label.implicitWidth
    implicitHeight: 46
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    onClicked: triggered()
    contentItem: Text {
        id: label
        text: button.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.Medium
        verticalAlignment: Text.AlignVCenter
        color: button.hovered ? Theme.textPrimary : Theme.textSecond
    }
}
