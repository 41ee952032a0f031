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

    contentItem: Column {
        spacing: 1
        Text {
            text: entry.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: entry.availableWidth - (entry.subMenu ? 14 : 0)
            font.pixelSize: 13
            color: !entry.enabled ? Theme.textDisabled
                 : entry.destructive ? Theme.destructiveTint
                 : Theme.textPrimary
        }
        Text {
            visible: !entry.enabled && entry.reason.length > 0
            text: entry.reason
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: entry.availableWidth
            font.pixelSize: 11
            color: Theme.textTertiary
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
