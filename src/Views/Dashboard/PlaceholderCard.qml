import QtQuick
import Quillmoor

// A card not built yet, in the tile kit's adaptive frame over the card atmosphere and the card's art:
// its title, its headline figure, and ghost rows where its list will stand.
AdaptiveTile {
    id: card
    property string key
    property string value: ""

    backdrop: Component {
        Item {
            CardAtmosphere { anchors.fill: parent; layers: 3; strength: 0.5 }
            // The card's art (pictures, plates, glows), behind its figure.
            CardArtBackdrop { anchors.fill: parent; key: card.key }
        }
    }
    figure: Component {
        ElementFigure {
            objectName: "placeholderFigure"
            value: card.value
            variant: card.variant
        }
    }
    main: Component {
        Item {
            clip: true
            GhostRows {
                objectName: "placeholderGhostRows"
                width: Math.min(parent.width, 420)
                count: Math.max(1, Math.min(5, Math.floor((parent.height + 8) / 52)))
                strength: 0.3
            }
        }
    }
}
