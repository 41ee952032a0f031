import QtQuick
import Quillmoor

// One dashboard card's frame: the card plate of its tone (plain, glow, wash or promo; without a tone,
// `wash` asks for the wash and `glow` picks glow over plain), the card's title with its symbol, and the
// content inside the padding the card asks for (none by default: cards place their own rows under the
// title). Clicks and hovers outside the plate's rounded corners do not reach the card.
Item {
    id: tile
    property string title: ""
    property string symbol: ""
    property bool wash: false
    property string tone: wash ? "wash" : ""
    property bool glow: false
    property real horizontal: 0
    property real vertical: 0
    // The card's ornament light over the whole plate (TileOrnamentView): "none" for every card so far.
    property string ornament: "none"
    // Beside the title (a provenance tag): none by default.
    property Component titleAccessory: null
    property point ornamentPoint: Qt.point(1, 0)
    // The card's own drawing over the plate, under its title and content (none by default).
    property Component backdrop: null
    default property alias content: body.data
    readonly property alias surface: plate

    // Children outside the plate's outline take no pointer events either.
    containmentMask: plate
    clip: true

    TileSurface {
        id: plate
        anchors.fill: parent
        strength: plate.strengthFor(tile.tone, tile.glow)
        hero: plate.heroFor(tile.tone, tile.glow)
    }
    Loader {
        anchors.fill: parent
        active: tile.ornament !== "none"
        sourceComponent: TileOrnamentView { ornament: tile.ornament; point: tile.ornamentPoint }
    }
    Loader {
        anchors.fill: parent
        active: tile.backdrop !== null
        sourceComponent: tile.backdrop
    }
    Row {
        id: header
        x: 20; y: 16
        spacing: 6
        visible: tile.title.length > 0
        Symbol { name: tile.symbol; size: 11; color: Theme.accentInk; visible: tile.symbol.length > 0; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "tileTitle"
            text: tile.title
            textFormat: Text.PlainText
            color: Theme.textSecond
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
        Loader {
            objectName: "tileTitleAccessory"
            active: tile.titleAccessory !== null
            sourceComponent: tile.titleAccessory
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Item {
        id: body
        x: tile.horizontal
        y: tile.vertical
        width: Math.max(0, tile.width - 2 * tile.horizontal)
        height: Math.max(0, tile.height - 2 * tile.vertical)
    }
}
