import QtQuick
import Quillmoor

// The common frame of a dashboard card. From the tile's size (`Tile.size`, "large" outside a tile) it
// takes one of three layouts: small (a small heading, the figure, the compact `mini` content at the
// foot, at most 64 tall), column (heading with subtitle and trailing view, figure, then `main`, or
// `mini` while the main area is under 60 tall) and side by side (the column beside a divider and the
// `side` column, for wide tiles with `hasSide`). The builders are Components; inside them read
// `frame.variant` and, for main and backdrop, the item's own size. A `backdrop` is laid behind the
// content out to the card edge; the heading and accessory then publish their rectangles as `clear`
// for its line art. When the variant changes, heading, figure and main glide to their new places.
Item {
    id: frame
    property string title: ""
    property string subtitle: ""
    property string tone: "plain"          // plain, glow, wash, promo
    property bool hasSide: false
    property Component titleAccessory: null
    property bool accessoryBelow: false
    property Component trailing: null
    property Component figure: null
    property Component mini: null
    property Component main: null
    property Component side: null
    property Component backdrop: null

    readonly property size tileSize: Tile.size
    readonly property string variant: Tile.variant
    readonly property real inset: TileRules.inset(variant)
    readonly property string layout: TileRules.layout(variant, hasSide)
    readonly property real sideWidth: TileRules.sideWidth(tileSize.width, inset)
    readonly property list<rect> clear: gathering.clear
    readonly property bool showsTrailing: trailing !== null && layout !== "small"
                                          && TileRules.showsTrailing(variant, tileSize.width)
    readonly property bool showsMini: layout === "small" || TileRules.mainShowsMini(mainArea.height)

    // Geometry glides only across a change of variant, not while a tile is resized within one.
    property bool gliding: false
    onVariantChanged: {
        frame.gliding = Theme.animate
        glideEnd.restart()
    }
    Timer { id: glideEnd; interval: 900; onTriggered: frame.gliding = false }

    containmentMask: plate
    clip: true

    TileSurface {
        id: plate
        anchors.fill: parent
        strength: plate.strengthFor(frame.tone, false)
        hero: plate.heroFor(frame.tone, false)
    }
    Loader {
        objectName: "tileBackdrop"
        anchors.fill: parent
        active: frame.backdrop !== null
        sourceComponent: frame.backdrop
        enabled: false
        Accessible.ignored: true
    }

    ClearanceGathering {
        id: gathering
        objectName: "tileClearance"
        x: frame.inset; y: frame.inset
        width: Math.max(0, frame.width - 2 * frame.inset)
        height: Math.max(0, frame.height - 2 * frame.inset)
        inset: frame.inset

        readonly property bool beside: frame.layout === "side"
        readonly property real columnWidth: beside ? Math.max(0, width - frame.sideWidth - 2 * metrics.side - 1) : width
        readonly property real spacing: TileRules.spacing(frame.variant)
        readonly property real figureTop: heading.height + spacing
        readonly property real figureBottom: figureLoader.item ? figureTop + figureLoader.height + spacing : figureTop

        // The heading: title block (title, subtitle, an accessory below), an accessory beside, trailing.
        Item {
            id: heading
            objectName: "tileHeading"
            width: gathering.columnWidth
            height: Math.max(titleBlock.height, besideAccessory.height, trailingLoader.item && frame.showsTrailing ? trailingLoader.height : 0)
            Column {
                id: titleBlock
                objectName: "tileTitleBlock"
                spacing: 3
                width: Math.min(implicitWidth, heading.width - besideAccessory.width)
                Clearance.avoid: frame.backdrop !== null
                Text {
                    id: titleText
                    objectName: "tileTitle"
                    width: Math.min(implicitWidth, heading.width)
                    text: qsTr(frame.title)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(font.pixelSize * 0.7)
                    font.pixelSize: TileRules.headingSize(frame.variant)
                    font.weight: Font.Medium
                    color: frame.layout === "small" ? Theme.textSecond : Theme.textPrimary
                }
                Text {
                    objectName: "tileSubtitle"
                    visible: frame.subtitle.length > 0 && TileRules.showsSubtitle(frame.variant)
                    width: Math.min(implicitWidth, heading.width)
                    text: frame.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                }
                Item {
                    visible: belowAccessory.active
                    width: belowAccessory.width
                    height: belowAccessory.height + 5
                    Loader {
                        id: belowAccessory
                        objectName: "accessoryBelow"
                        y: 5
                        active: frame.titleAccessory !== null && frame.accessoryBelow && frame.layout !== "small"
                        sourceComponent: frame.titleAccessory
                    }
                }
            }
            Loader {
                id: besideAccessory
                objectName: "accessoryBeside"
                x: titleBlock.width + (frame.layout === "small" ? 6 : 8)
                y: frame.layout === "small" ? (titleText.height - height) / 2 : 0
                active: frame.titleAccessory !== null && (!frame.accessoryBelow || frame.layout === "small")
                sourceComponent: frame.titleAccessory
                Clearance.avoid: frame.backdrop !== null
            }
            Loader {
                id: trailingLoader
                objectName: "tileTrailing"
                x: heading.width - width
                active: frame.trailing !== null && frame.layout !== "small"
                sourceComponent: frame.trailing
                opacity: frame.showsTrailing ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 200 } }
            }
        }

        Loader {
            id: figureLoader
            objectName: "tileFigure"
            y: gathering.figureTop
            z: 1
            width: gathering.columnWidth
            sourceComponent: frame.figure
            Behavior on y { enabled: frame.gliding; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
        }

        // The main area: all the room below the figure (the column layouts).
        Item {
            id: mainArea
            objectName: "tileMain"
            visible: frame.layout !== "small"
            y: gathering.figureBottom
            width: gathering.columnWidth
            height: Math.max(0, gathering.height - y)
            Behavior on y { enabled: frame.gliding; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
            Loader {
                objectName: "tileMainContent"
                anchors.fill: parent
                active: frame.layout !== "small" && !frame.showsMini
                sourceComponent: frame.main
            }
        }

        // The compact content: the small layout's foot, or a main area that is too short.
        Loader {
            id: miniLoader
            objectName: "tileMini"
            readonly property real room: frame.layout === "small"
                ? Math.min(metrics.smallMini, Math.max(0, gathering.height - gathering.figureBottom - metrics.smallGap - gathering.spacing))
                : mainArea.height
            active: frame.mini !== null && frame.showsMini
            sourceComponent: frame.mini
            width: gathering.columnWidth
            height: room
            y: gathering.height - room
        }

        Rectangle {
            objectName: "tileDivider"
            visible: gathering.beside
            x: gathering.columnWidth + metrics.side
            width: 1
            height: gathering.height
            color: Theme.withAlpha(Theme.wash, 0.07)
        }
        Loader {
            objectName: "tileSide"
            active: frame.side !== null && gathering.beside
            sourceComponent: frame.side
            x: gathering.columnWidth + 2 * metrics.side + 1
            width: frame.sideWidth
            height: gathering.height
            clip: true
        }
    }

    QtObject {
        id: metrics
        readonly property real side: 20     // around the side column's divider
        readonly property real smallMini: 64 // the small layout's compact content at most
        readonly property real smallGap: 4   // the least room between figure and compact content
    }
}
