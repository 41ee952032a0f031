import QtQuick
import Quillmoor

// The header row of one stacked section: its symbol, title and count, and a cross that hides it.
Rectangle {
    id: header
    property string section
    property string title
    property string symbol
    property int badge: -1
    signal hideRequested()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    implicitHeight: 30
    color: Theme.withAlpha(Theme.wash, 0.025)

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: header.symbol
            size: 10.5
            weight: Font.DemiBold
            color: Theme.accentInk
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.DemiBold
            color: Theme.textSecond
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: header.badge >= 0
            text: header.badge.toString()
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.Medium
            color: header.tertiary
        }
    }
    PlainSymbolButton {
        objectName: "hideSection"
        anchors.right: parent.right
        anchors.rightMargin: 12 - 2
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        symbol: "xmark"
        glyph: 9
        weight: Font.DemiBold
        tint: header.tertiary
        label: qsTr("Hide %1").arg(header.title)
        onClicked: header.hideRequested()
    }
}
