import QtQuick
import Quillmoor

// A small trend: a smooth curve with a soft area, a few faint guide lines and a glowing dot on the
// latest value; with fewer than two values the empty text instead, or nothing.
Item {
    id: mini
    property var values: []
    property int tintHex: 0
    property int gridlines: 0
    property bool endDot: false
    property bool good: false
    property string emptyText: ""
    MiniLineItem {
        anchors.fill: parent
        visible: mini.values.length >= 2
        values: mini.values; tintHex: mini.tintHex; gridlines: mini.gridlines; endDot: mini.endDot; good: mini.good
        Accessible.ignored: true
    }
    Text {
        visible: mini.values.length < 2 && mini.emptyText.length > 0
        anchors.verticalCenter: parent.verticalCenter
        text: mini.emptyText
        color: Theme.textTertiary
        font.pixelSize: Theme.fontFootnote
    }
}
