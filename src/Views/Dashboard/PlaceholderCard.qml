import QtQuick
import Quillmoor

// A card not built yet: its title, its headline figure and its art, on the dashboard's tile.
DashboardTile {
    id: card
    property string key
    property string figure: ""
    // The card's art (pictures, plates, glows), behind its figure.
    CardArtBackdrop { width: card.width; height: card.height; key: card.key }
    Text {
        objectName: "placeholderFigure"
        x: 20; y: 40
        width: card.width - 40
        text: card.figure
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.textPrimary
        font.pixelSize: card.Tile.variant === "small" ? 24 : 32
        font.weight: Font.DemiBold
    }
}
