import QtQuick
import Quillmoor

// The surface a dashboard card stands on: a rounded plate with a faint edge and the card's title.
// One name for every card, so the tile kit's own surface can take over its inside later.
Rectangle {
    id: tile
    property string title: ""
    property string symbol: ""
    property bool wash: false
    default property alias content: body.data

    radius: 22
    color: wash ? Theme.withAlpha(Qt.tint(Theme.panelRaised, Theme.withAlpha(Theme.accent, 0.10)), 0.94)
                : Theme.withAlpha(Theme.panelRaised, 0.92)
    border.width: 1
    border.color: Theme.firmEdgeSubtle
    clip: true

    Row {
        id: header
        x: 20; y: 16
        spacing: 6
        visible: tile.title.length > 0
        Symbol { name: tile.symbol; size: 11; color: Theme.accentInk; visible: tile.symbol.length > 0; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: tile.title
            textFormat: Text.PlainText
            color: Theme.textSecond
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
