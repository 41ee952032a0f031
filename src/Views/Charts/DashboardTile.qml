import QtQuick
import Quillmoor

// One dashboard card's frame: its content padded inside the cell the grid gives it, on the card plate
// of its tone (plain, glow, wash or promo; without a tone, `glow` picks glow over plain). Clicks and
// hovers outside the plate's rounded corners do not reach the card.
Item {
    id: tile
    property string tone: ""
    property bool glow: false
    property real horizontal: 20
    property real vertical: 16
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
    Item {
        id: body
        x: tile.horizontal
        y: tile.vertical
        width: Math.max(0, tile.width - 2 * tile.horizontal)
        height: Math.max(0, tile.height - 2 * tile.vertical)
    }
}
