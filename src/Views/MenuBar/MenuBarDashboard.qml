import QtQuick
import QtQuick.Controls
import Quillmoor

// The tray panel's compact dashboard, 1030 points wide: a two-row header (mark, name and the panel's
// commands; the time range and the age of the index) over a scrolling grid of the hero and every shown
// card as a compact tile. A click on a compact tile opens it to the panel's width; its glyph closes it
// again. In arrange mode the cards are dragged into a new order (stored at once); near the top or
// bottom of the grid the drag scrolls it. While the very first index is built an "Analysing your
// files" card stands in for the grid. Made anew at every opening: what was opened or arranged goes.
Item {
    id: panel
    objectName: "menuBarDashboard"
    width: 1030
    implicitHeight: 860

    property DashboardScreenModel screenModel: DashboardScreenModel { takesRequests: false }
    property StorageChartsModel charts: StorageChartsModel { }
    readonly property alias gridModel: gridModel
    readonly property alias feed: feed
    // The controller's commands (the tray item's Open and Settings); none in a panel made alone.
    property var controller: null
    // The carried tile: the pointer in grid coordinates and where inside the tile it was grabbed.
    property real carryX: 0
    property real carryY: 0
    property real grabX: 0
    property real grabY: 0

    MenuBarDashboardModel {
        id: gridModel
        visible: panel.screenModel.visiblePieces
    }

    // The panel's plate: what shows through wherever no card is.
    Item {
        id: plate
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: 26
            color: Theme.panel
        }
        DashboardGround { anchors.fill: parent; radius: 26 }
        DashboardBackdrop { anchors.fill: parent }
    }
    Rectangle {
        anchors.fill: parent
        radius: 26
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.12)
    }

    Column {
        id: header
        objectName: "menuBarHeader"
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 10

        Row {
            width: parent.width
            height: 28
            spacing: 10
            Symbol { name: "internaldrive"; size: 16; color: Theme.accentInk; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Quillmoor"
                color: Theme.textPrimary
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
            }
            Item {
                width: Math.max(8, header.width - x - commands.implicitWidth)
                height: 1
            }
            Row {
                id: commands
                spacing: 10
                Item {
                    width: 28; height: 28
                    visible: panel.screenModel.isScanning
                    TurningArc { anchors.centerIn: parent; width: 14; height: 14 }
                }
                CircleButton {
                    objectName: "panelReindex"
                    visible: !panel.screenModel.isScanning
                    size: 28; glyph: 12; symbol: "arrow.clockwise"; tint: Theme.textSecond
                    label: qsTr("Reindex")
                    onClicked: panel.screenModel.reindex()
                }
                CircleButton {
                    objectName: "panelFindDuplicates"
                    enabled: !panel.screenModel.duplicatesBusy
                    opacity: enabled ? 1 : 0.45
                    size: 28; glyph: 12; symbol: "square.on.square"; tint: Theme.textSecond
                    label: qsTr("Find Duplicates…")
                    onClicked: {
                        const model = gridModel
                        if (panel.controller)
                            panel.controller.openMainWindow()
                        model.findDuplicates()
                    }
                }
                CircleButton {
                    objectName: "panelResetLayout"
                    visible: gridModel.canReset
                    size: 28; glyph: 12; symbol: "arrow.uturn.backward"; tint: Theme.textSecond
                    label: qsTr("Reset layout")
                    onClicked: gridModel.resetOrder()
                }
                CircleButton {
                    objectName: "panelArrange"
                    size: 28; glyph: 12
                    symbol: gridModel.arranging ? "checkmark" : "square.grid.2x2"
                    filled: gridModel.arranging
                    tint: Theme.textSecond
                    label: gridModel.arranging ? qsTr("Done") : qsTr("Edit layout")
                    onClicked: gridModel.arranging = !gridModel.arranging
                }
                CircleButton {
                    objectName: "panelSettings"
                    size: 28; glyph: 12; symbol: "gearshape"; tint: Theme.textSecond
                    label: qsTr("Settings…")
                    onClicked: if (panel.controller) panel.controller.openSettings()
                }
                PrimaryButton {
                    objectName: "panelOpen"
                    height: 28
                    horizontalPadding: 16
                    text: qsTr("Open Quillmoor")
                    onClicked: if (panel.controller) panel.controller.openMainWindow()
                }
            }
        }
        Row {
            width: parent.width
            height: 28
            RangePicker {
                id: rangePicker
                segmentPrefix: "panelRange"
                range: panel.screenModel.range
                onPicked: days => panel.screenModel.range = days
            }
            Item { width: Math.max(8, header.width - rangePicker.width - lastIndexed.width); height: 1 }
            Text {
                id: lastIndexed
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Last indexed: %1").arg(panel.screenModel.lastIndexedLabel)
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: feed
        objectName: "menuBarFeed"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: grid.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: gridModel.carried.length === 0

        // The first scan of an empty index.
        Column {
            objectName: "menuBarAnalysing"
            visible: panel.screenModel.firstScan
            x: 14; y: 6
            width: 1002
            padding: 18
            spacing: 12
            Text { text: qsTr("Analysing your files"); color: Theme.textPrimary; font.pixelSize: Theme.fontTitle3; font.weight: Font.DemiBold }
            Text { text: panel.screenModel.scanCountText; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
            TurningArc { width: 14; height: 14 }
        }

        Item {
            id: grid
            objectName: "menuBarGrid"
            visible: !panel.screenModel.firstScan
            x: 14; y: 6
            width: 1002
            height: gridModel.contentHeight

            Repeater {
                id: tiles
                model: gridModel
                delegate: Item {
                    id: tile
                    required property string key
                    required property real tileX
                    required property real tileY
                    required property real tileWidth
                    required property real tileHeight
                    required property bool expanded
                    readonly property bool carried: gridModel.carried === key
                    readonly property bool movable: gridModel.arranging && key !== "hero"
                    readonly property bool slides: !carried && !Theme.reduceMotion
                    // A card is made once its slot comes within 120 points of the grid's visible
                    // part, and kept from then on: opening the panel makes only what it shows first.
                    readonly property bool near: feed.height > 0
                        && tileY + tileHeight >= feed.contentY - 120
                        && tileY <= feed.contentY + feed.height + 120
                    property bool made: false
                    onNearChanged: if (near) made = true
                    Component.onCompleted: if (near) made = true

                    objectName: "panelTile:" + key
                    x: carried ? panel.carryX - panel.grabX : tileX
                    y: carried ? panel.carryY - panel.grabY : tileY
                    width: tileWidth
                    height: tileHeight
                    z: carried ? 1 : 0
                    scale: carried ? 1.035 : 1
                    Tile.size: Qt.size(tileWidth, tileHeight)
                    Behavior on x { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
                    Behavior on y { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
                    Behavior on width { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
                    Behavior on height { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }

                    DropShade {
                        objectName: "panelTileShadow"
                        anchors.fill: parent
                        z: -1
                        visible: tile.carried
                        radius: 24
                        shadowColor: Theme.withAlpha(Theme.shade, 0.55)
                        blur: 22
                        offsetY: 12
                    }
                    HoverHandler { id: hover }

                    // A click on the card's ground (not on its own controls) opens a compact card.
                    MouseArea {
                        anchors.fill: parent
                        enabled: !gridModel.arranging && !tile.expanded && tile.key !== "hero"
                        onClicked: gridModel.toggle(tile.key)
                    }
                    Item {
                        id: card
                        anchors.fill: parent
                        clip: true
                        enabled: !gridModel.arranging
                        DashboardPieceView {
                            objectName: "panelCard"
                            anchors.fill: parent
                            active: tile.made
                            key: tile.key
                            screenModel: panel.screenModel
                            charts: panel.charts
                        }
                    }
                    DashedTileOutline {
                        objectName: "panelTileOutline"
                        visible: tile.movable
                        anchors.fill: parent
                        radius: 24
                        lineWidth: 1.3
                        dashed: !tile.carried
                        dash: 5
                        gap: 4
                        color: Theme.withAlpha(Theme.accentInk, tile.carried ? 0.9 : 0.45)
                    }
                    OpenGlyph {
                        objectName: "openGlyph"
                        visible: tile.key !== "hero" && !gridModel.arranging && (tile.expanded || hover.hovered)
                        x: tile.expanded ? 10 : tile.width - width - 10
                        y: tile.expanded ? tile.height - height - 10 : 10
                        isOpen: tile.expanded
                        onClicked: gridModel.toggle(tile.key)
                    }
                    // Arrange mode: the card's own controls take no pointer; a drag of 2 points carries it.
                    MouseArea {
                        id: drag
                        objectName: "panelTileDrag"
                        anchors.fill: parent
                        enabled: tile.movable
                        preventStealing: true
                        property real startX: 0
                        property real startY: 0
                        cursorShape: tile.movable ? Qt.OpenHandCursor : Qt.ArrowCursor
                        onPressed: mouse => {
                            const p = mapToItem(grid, mouse.x, mouse.y)
                            startX = p.x; startY = p.y
                        }
                        onPositionChanged: mouse => {
                            const p = mapToItem(grid, mouse.x, mouse.y)
                            if (gridModel.carried.length === 0) {
                                if (Math.abs(p.x - startX) < 2 && Math.abs(p.y - startY) < 2)
                                    return
                                panel.grabX = startX - tile.tileX
                                panel.grabY = startY - tile.tileY
                                gridModel.carried = tile.key
                            }
                            if (!tile.carried)
                                return
                            // Grid coordinates already count what the grid has scrolled.
                            panel.carryX = p.x
                            panel.carryY = p.y
                            gridModel.carryOver(tile.key, p.x, p.y)
                            edge.pointerY = mapToItem(feed, mouse.x, mouse.y).y
                        }
                        onReleased: gridModel.carried = ""
                        onCanceled: gridModel.carried = ""
                    }
                }
            }
        }
    }

    // Content scrolling under the header fades out over the feed's top 10 points. Qt Quick here has
    // no mask without shaders of our own, so the plate's own picture is laid back over the content
    // in rows of a point, opaque at the top and gone by the tenth: content seen through a mask
    // fading from clear to full over an opaque plate is the same picture.
    Item {
        id: feedFade
        objectName: "menuBarFeedFade"
        // Inside the panel's rim, which stays drawn over the plate.
        x: feed.x + 1
        y: feed.y
        width: feed.width - 2
        height: 10
        Repeater {
            model: 10
            ShaderEffectSource {
                required property int index
                y: index
                width: feedFade.width
                height: 1
                sourceItem: plate
                sourceRect: Qt.rect(feedFade.x, feedFade.y + y, width, height)
                opacity: 1 - (index + 0.5) / 10
            }
        }
    }

    // Edge scrolling while a tile is carried near the top or bottom of the grid: one step every 16 ms.
    Timer {
        id: edge
        property real pointerY: -1
        readonly property real speed: gridModel.carried.length > 0 && pointerY >= 0 ? gridModel.edgeSpeed(pointerY, feed.height) : 0
        interval: 16
        repeat: true
        running: speed !== 0
        onTriggered: {
            const top = 0
            const bottom = Math.max(0, feed.contentHeight - feed.height)
            const target = Math.max(top, Math.min(bottom, feed.contentY + speed))
            if (Math.abs(target - feed.contentY) <= 0.01) {
                pointerY = -1
                return
            }
            // The carried tile stays under the pointer and meets the tiles scrolling under it.
            panel.carryY += target - feed.contentY
            feed.contentY = target
            gridModel.carryOver(gridModel.carried, panel.carryX, panel.carryY)
        }
    }
    Connections {
        target: gridModel
        function onCarriedChanged() { if (gridModel.carried.length === 0) edge.pointerY = -1 }
    }

    function tileOf(key) {
        for (let i = 0; i < tiles.count; ++i) {
            const t = tiles.itemAt(i)
            if (t && t.key === key)
                return t
        }
        return null
    }
}
