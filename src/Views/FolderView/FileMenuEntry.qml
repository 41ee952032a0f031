import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// One entry of the row menu: its label in the theme's text colour (red for a destructive one), and
// beneath a disabled one the reason it cannot run.
MenuItem {
    id: entry
    property string key
    property string reason
    property bool destructive: false

    implicitHeight: reason.length > 0 && !enabled ? 40 : 28
    leftPadding: 12
    rightPadding: 12
    Accessible.name: text
    Accessible.description: enabled ? "" : reason

    contentItem: Item {
        id: face
        readonly property real arrowRoom: entry.subMenu ? 18 : 0
        implicitWidth: Math.max(label.implicitWidth + arrowRoom, why.visible ? why.implicitWidth : 0)
        implicitHeight: lines.implicitHeight
        Column {
            id: lines
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                id: label
                width: lines.width - face.arrowRoom
                text: entry.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontCallout
                color: !entry.enabled ? Theme.textDisabled
                     : entry.destructive ? Theme.destructiveTint
                     : Theme.textPrimary
            }
            Text {
                id: why
                width: lines.width
                visible: !entry.enabled && entry.reason.length > 0
                text: entry.reason
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontFootnote
                color: Theme.textTertiary
            }
        }
    }
    arrow: Symbol {
        x: entry.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.subMenu !== null
        name: "chevron.compact.right"
        size: 11
        color: entry.enabled ? Theme.textSecond : Theme.textDisabled
    }
    indicator: Item {}
    background: Rectangle {
        implicitWidth: 230
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        radius: 5
        color: entry.highlighted && entry.enabled ? Theme.hover : "transparent"
    }
}
