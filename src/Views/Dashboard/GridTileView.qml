import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Basic
import Quillmoor

// One tile of the dashboard grid: the card clipped to its slot, lit after a jump (accent wash, glowing
// edge and a short bubble), and in edit mode slightly smaller, wobbling (not under reduce motion),
// with a dashed outline, a grip and a corner handle. A drag of 2 points in edit mode (or a long press
// outside it) lifts the tile; the carried tile is drawn above the rest, larger, over its lift shadow,
// offset by the pointer's travel and tilted by its speed. A right click, or the Menu key within the card,
// opens the card's menu.
Item {
    id: tile
    property string pieceKey
    property real slotX
    property real slotY
    property real slotWidth
    property real slotHeight
    property Item gridItem
    property GridEditController controller
    property DashboardScreenModel screenModel
    property bool animate: true
    default property alias content: card.data

    readonly property bool editing: DashboardEdit.isEditing
    readonly property bool carried: DashboardEdit.dragging === pieceKey
    readonly property bool resizing: DashboardEdit.resizing === pieceKey
    readonly property bool lit: DashboardSpotlight.piece === pieceKey && pieceKey.length > 0
    readonly property bool slides: animate && !carried && !Theme.reduceMotion

    objectName: "tile:" + pieceKey
    x: slotX + (carried ? DashboardEdit.dragOffset.x : 0)
    y: slotY + (carried ? DashboardEdit.dragOffset.y : 0)
    width: slotWidth
    height: slotHeight
    z: carried ? 10 : resizing ? 5 : 0
    rotation: carried ? DashboardEdit.tilt : 0
    Tile.size: Qt.size(slotWidth, slotHeight)

    Behavior on x { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
    Behavior on y { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
    Behavior on width { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }
    Behavior on height { enabled: tile.slides; SpringAnimation { spring: 4.2; damping: 0.36; epsilon: 0.25 } }

    property real bubble: 1
    property real liftScale: carried ? 1.045 : editing ? 0.978 : 1
    scale: liftScale * bubble
    Behavior on liftScale { NumberAnimation { duration: Theme.reduceMotion ? 0 : 200; easing.type: Easing.OutCubic } }

    // The wobble: one cycle every 0.3 s while editing, each tile at its own beat and direction.
    property real phase: 0
    readonly property real wobbleCorner: editing && !carried && !Theme.reduceMotion && controller ? controller.wobbleCorner : 0
    readonly property var wobble: controller ? controller.wobble(pieceKey, phase, width, height, wobbleCorner)
                                             : ({ degrees: 0, scale: 1 })
    NumberAnimation on phase {
        from: 0; to: 1
        duration: tile.controller ? tile.controller.wobbleCycleMs : 300
        loops: Animation.Infinite
        running: tile.wobbleCorner > 0 && tile.visible
        onRunningChanged: if (!running) tile.phase = 0
    }
    transform: [
        Rotation { origin.x: tile.width / 2; origin.y: tile.height / 2; angle: tile.wobble.degrees },
        Scale { origin.x: tile.width / 2; origin.y: tile.height / 2; xScale: tile.wobble.scale; yScale: tile.wobble.scale }
    ]

    Connections {
        target: DashboardSpotlight
        function onPulseChanged() { if (tile.lit && !Theme.reduceMotion) pulse.restart() }
    }
    SequentialAnimation {
        id: pulse
        NumberAnimation { target: tile; property: "bubble"; to: 1.035; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: tile; property: "bubble"; to: 0.992; duration: 200; easing.type: Easing.InOutCubic }
        NumberAnimation { target: tile; property: "bubble"; to: 1.0; duration: 450; easing.type: Easing.OutCubic }
    }

    // The lift shadow under the carried tile; it turns with the tile's tilt.
    ShadowPlate {
        objectName: "tileLiftShadow"
        anchors.fill: parent
        anchors.margins: -margin
        margin: 34 * 1.6 + 22 + 1
        radius: 22
        shadowColor: Theme.withAlpha(Theme.shade, 0.5)
        blur: 34
        offsetY: 22
        opacity: tile.carried ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 200; easing.type: Easing.OutCubic } }
    }
    Item {
        id: card
        anchors.fill: parent
    }

    // The spotlight after a jump.
    Rectangle {
        objectName: "tileSpotlight"
        anchors.fill: parent
        radius: 22
        color: Theme.withAlpha(Theme.accent, 0.07)
        border.width: 1.5
        border.color: Theme.withAlpha(Theme.accentInk, 0.9)
        opacity: tile.lit ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Accessible.ignored: true
    }

    // Edit mode: the dashed outline (6-point dashes, 5-point gaps, inside the edge), a catcher over
    // the card, the grip and the corner handle.
    DashedTileOutline {
        objectName: "tileDashedOutline"
        anchors.fill: parent
        visible: tile.editing
        radius: 22
        lineWidth: 1.5
        color: Theme.withAlpha(Theme.accentInk, tile.resizing ? 0.9 : 0.45)
    }
    MouseArea {
        id: mover
        objectName: "tileMover"
        anchors.fill: parent
        visible: tile.editing
        preventStealing: true
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        property point pressAt
        onPressed: mouse => pressAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            if (!pressed || DashboardEdit.dragging.length > 0)
                return
            if (Math.abs(mouse.x - pressAt.x) >= 2 || Math.abs(mouse.y - pressAt.y) >= 2)
                tile.controller.lift(tile.pieceKey, mover.mapToItem(tile.gridItem, pressAt), mover.mapToGlobal(pressAt.x, pressAt.y))
        }
    }
    TapHandler {
        enabled: !tile.editing
        gesturePolicy: TapHandler.DragThreshold
        longPressThreshold: 0.38
        onLongPressed: tile.controller.lift(tile.pieceKey, tile.mapToItem(tile.gridItem, point.position),
                                            tile.mapToGlobal(point.position.x, point.position.y))
    }
    Rectangle {
        id: tipOwner
        objectName: "tileGrip"
        visible: tile.editing
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 44; height: 22; radius: 11
        color: Theme.withAlpha(Theme.accent, 0.35)
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.25)
        Symbol { anchors.centerIn: parent; name: "line.3.horizontal"; size: 11; color: Theme.withAlpha(Theme.textPrimary, 0.9) }
        PlainToolTip {
            text: qsTr("Drag to move this card")
            visible: gripHover.hovered
            delay: 600
        }
        HoverHandler { id: gripHover }
    }
    Rectangle {
        id: tipOwner2
        objectName: "tileResizeHandle"
        visible: tile.editing
        width: 26; height: 26; radius: 13
        x: parent.width - 34; y: parent.height - 34
        color: Theme.withAlpha(Theme.accent, 0.35)
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.25)
        Symbol { anchors.centerIn: parent; name: "arrow.up.left.and.arrow.down.right"; size: 10; color: Theme.withAlpha(Theme.textPrimary, 0.9) }
        PlainToolTip {
            text: qsTr("Drag to resize this card")
            visible: handleHover.hovered
            delay: 600
        }
        HoverHandler { id: handleHover }
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Resize")
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            preventStealing: true
            cursorShape: Qt.SizeFDiagCursor
            onPressed: mouse => tile.controller.beginResize(tile.pieceKey, mapToGlobal(mouse.x, mouse.y))
        }
    }

    // The card's menu: what it can do to files, then editing the layout and hiding the card.
    TapHandler {
        acceptedButtons: Qt.RightButton
        // The menu opens on the press, as context menus do on this desktop: a slow or held click
        // (past the long-press time) still opens it, and a wobbling card (edit mode) that turns
        // under a still pointer cannot lose it.
        gesturePolicy: TapHandler.WithinBounds
        enabled: !tile.carried && tile.screenModel !== null
        onPressedChanged: if (pressed) cardMenu.openFor(tile.pieceKey, point.position)
    }
    // From the keyboard: the Menu key (or Shift+F10) on anything of the card opens its menu there.
    Keys.onPressed: (event) => {
        const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
        if (!menuKey || tile.carried || tile.screenModel === null) {
            event.accepted = false
            return
        }
        const held = tile.Window.activeFocusItem
        const at = held ? held.mapToItem(tile, held.width / 2, held.height / 2) : Qt.point(tile.width / 2, tile.height / 2)
        cardMenu.openFor(tile.pieceKey, at)
        event.accepted = true
    }
    DashboardCardMenu {
        id: cardMenu
        screenModel: tile.screenModel
        parent: tile
    }
}
