import QtQuick
import Quillmoor

// The line a card shows where a list or chart has nothing to show: a small glowing dot and the
// message, wrapping to at most two lines within the width it is given.
Item {
    id: line
    property string text: ""
    implicitWidth: 14 + message.implicitWidth
    implicitHeight: Math.max(6, message.implicitHeight)
    GlowDot {
        diameter: 6
        strength: 0.6
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: message
        objectName: "emptyLineText"
        x: 14
        width: Math.max(0, line.width - 14)
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: Theme.fontBody
        color: Theme.textSecond
        anchors.verticalCenter: parent.verticalCenter
    }
}
