import QtQuick
import Quillmoor

// A read-only line of a settings card: a label, then the value at the trailing end. The value is
// plain text (a figure, a name or a path shows as it is).
Item {
    id: fact
    property string label
    property string value

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Text {
        id: labelText
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: Theme.spaceL
        anchors.verticalCenter: parent.verticalCenter
        text: fact.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Theme.fontBody
        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    }
    Text {
        id: valueText
        objectName: "settingFactValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: fact.value
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontBody
        font.weight: Theme.weightMedium
        color: Theme.textPrimary
    }
}
