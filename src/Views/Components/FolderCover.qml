import QtQuick
import Quillmoor

// The square picture of a listing: up to four of its files as a loose fan of cards (one cover fills
// the square), or, when the listing has nothing to show, a gradient in the colour of the listing's kind
// (or `tint`) with its symbol. While the search runs only the plain tile shows. With `reports` on it
// emits `reading` once per finished search with the colour reading of what it shows (or undefined).
// The listing comes as `paths`, or from C++ through `model.setItems`.
Item {
    id: cover
    property alias paths: coverModel.paths
    property alias tint: coverModel.tint
    property alias symbol: coverModel.symbol
    property alias kind: coverModel.kind     // -1: no kind filter
    property alias reports: coverModel.reports
    property real side: 132
    property bool shadow: true
    readonly property alias model: coverModel
    signal reading(var reading)

    width: side
    height: side
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Folder cover")

    FolderCoverModel {
        id: coverModel
        side: cover.side
        onReadingReported: (value) => cover.reading(value)
    }

    component Card: Item {
        id: card
        required property var entry
        property real cardSide
        property real corner
        width: cardSide
        height: cardSide
        Thumb {
            anchors.fill: parent
            visible: !card.entry.page
            side: card.cardSide
            corner: card.corner
            lights: true
            washColor: Theme.wash
            path: card.entry.path
            modified: card.entry.modified
            fileSize: card.entry.size
            isPackage: card.entry.isPackage
            isDirectory: card.entry.isDirectory
            kind: card.entry.kind
        }
        PageCard {
            visible: card.entry.page
            side: card.cardSide
            corner: card.corner
        }
    }

    DropShade {
        anchors.fill: parent
        visible: cover.shadow
        radius: 12
        shadowColor: Theme.withAlpha(Theme.shade, 0.45)
        blur: 18
        offsetY: 10
    }
    SurfaceShape {
        anchors.fill: parent
        radius: 12
        color: Theme.panelRaised
    }
    SurfaceShape {
        anchors.fill: parent
        radius: 12
        visible: coverModel.searched && coverModel.covers.length === 0
        fill: [Theme.withAlpha(coverModel.glow, 0.9), Theme.withAlpha(coverModel.glow, 0.45)]
        direction: SurfaceShape.Diagonal
        Symbol {
            anchors.centerIn: parent
            name: coverModel.mark
            size: cover.side * 0.3
            weight: Font.Light
            color: Theme.withAlpha(Theme.wash, 0.92)
        }
    }
    // One cover fills the square; its own corners follow the square's.
    Loader {
        active: coverModel.covers.length === 1
        anchors.fill: parent
        sourceComponent: Card {
            entry: coverModel.covers[0]
            cardSide: cover.side
            corner: 12
        }
    }
    Item {
        anchors.fill: parent
        clip: true
        Repeater {
            model: coverModel.covers.length >= 2 ? coverModel.cards : []
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                readonly property var entry: coverModel.covers[index]
                width: 74 * modelData.scale
                height: 74 * modelData.scale
                x: (cover.side - width) / 2 + modelData.dx
                y: (cover.side - height) / 2 + modelData.dy
                z: modelData.z
                rotation: modelData.rotation
                DropShade {
                    anchors.fill: body
                    radius: 10
                    shadowColor: Theme.withAlpha(Theme.shade, 0.35)
                    blur: 6 / slot.modelData.scale
                    offsetY: 4 / slot.modelData.scale
                    scale: slot.modelData.scale
                }
                Card {
                    id: body
                    anchors.centerIn: parent
                    entry: slot.entry
                    cardSide: 74
                    corner: 10
                    scale: slot.modelData.scale
                }
            }
        }
    }
    SurfaceShape {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        borderWidth: 1
        borderColor: Theme.withAlpha(Theme.wash, 0.08)
    }
}
