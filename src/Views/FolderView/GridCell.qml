import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// One cell of the icon grid: a 150-point thumbnail (with a play button over audio and video under
// the pointer), the name with the favourite heart, and type, size and tempo, over a rounded band
// showing hover, selection and a drop aimed at a folder. Clicks, drags and drops as a list row.
// A row of the grid holds its cells and is reused while scrolling, so a cell is handed one item
// after another: `index` is its place in the row, `row` the item's place in the folder, and a new
// item forgets the clicks and drag of the one before.
Item {
    id: cell
    required property int index
    required property var model
    property int row: index
    required property var pane
    property var contextMenu: null
    property var dragStarter: null   // DragStarter: the drag with its badge (count and first name)

    // One hovered cell or row in the whole program (the shared keeper).
    readonly property bool hovered: pane.hoveredPath === model.path && !WindowContext.interactionLocked
    readonly property bool selected: model.selected || model.focused
    readonly property bool dropTargeted: dropArea.containsDrag && model.isDirectory
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    Accessible.role: Accessible.ListItem
    Accessible.name: model.title
    Accessible.selected: model.selected

    // The path the cell shows now: a reused cell shows another item's.
    readonly property string shownPath: model.path
    // The hidden tempo chip's label and the like are not laid out again at every step of the scroll.
    Component.onCompleted: ScrolledTexts.settle(cell)

    Item {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(210, cell.width - 14)
        height: cell.height - 16
        // The band: drop target, selection, hover, rest (first that applies). The resting and hovered
        // band is a plain rectangle, drawn by the scene graph: a painted shape per cell cost more than
        // the rest of the cell together.
        Loader {
            anchors.fill: parent
            active: cell.dropTargeted || cell.selected
            sourceComponent: SurfaceShape {
                radius: 12
                color: "transparent"
                fill: Theme.accentBand
                opacity: cell.dropTargeted ? 0.22 : (Theme.increasedContrast ? 0.2025 : 0.15)
            }
        }
        // Drawn as its top and bottom halves, each cut from the whole band: the software renderer
        // fills a translucent edge taller than 96 pixels through Qt's thread pool, a piece per 64
        // lines and a wait for them all, where a half's edge is filled on the spot.
        Repeater {
            model: 2
            Item {
                required property int index
                readonly property real cut: Math.floor(card.height / 2)
                y: index === 0 ? 0 : cut
                width: card.width
                height: index === 0 ? cut : card.height - cut
                clip: true
                Rectangle {
                    y: -parent.y
                    width: card.width
                    height: card.height
                    radius: 12
                    color: cell.dropTargeted || cell.selected ? "transparent" : cell.hovered ? Theme.panelHover : Theme.panelRaised
                    border.width: cell.dropTargeted ? 1.5 : 1
                    border.color: cell.dropTargeted ? Theme.withAlpha(Theme.accentInk, 0.65)
                                : cell.selected ? (cell.hovered ? Theme.rowSelectedHoverStroke : Theme.rowSelectedStroke)
                                : Theme.firmEdgeDefault
                }
            }
        }
        // The cell a right press acts on is ringed while its menu is open (it need not be selected).
        Rectangle {
            objectName: "rowMenuMark"
            anchors.fill: parent
            visible: cell.contextMenu !== null && cell.contextMenu.markedPath.length > 0 && cell.contextMenu.markedPath === cell.model.path
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Theme.accentInk
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property point pressedAt
            property bool dragging: false
            onContainsMouseChanged: cell.pane.pointerOver(cell.row, cell.model.path, containsMouse)
            onPressed: (mouse) => {
                cell.forceActiveFocus()
                if (mouse.button === Qt.RightButton) {
                    if (cell.contextMenu)
                        cell.contextMenu.openFor(cell.model.path)
                    return
                }
                pressedAt = Qt.point(mouse.x, mouse.y)
                dragging = false
                // Qt marks the press that completes a double click (by the events' times and the
                // desktop's interval and distance), as for the list's rows.
                const p = mapToItem(null, mouse.x, mouse.y)
                const clicks = (mouse.flags & Qt.MouseEventCreatedDoubleClick) ? 2 : 1
                cell.pane.press(cell.row, p.x, p.y, clicks, mouse.modifiers, false)
            }
            onPositionChanged: (mouse) => {
                if (!(mouse.buttons & Qt.LeftButton) || dragging)
                    return
                if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 8)
                    return
                dragging = true
                // The platform runs the drag until the drop; the picture is the drag badge.
                cell.pane.beginDrag(cell.row)
                if (cell.dragStarter)
                    cell.dragStarter.start(cell, cell.pane.dragPaths(), cell.model.path)
                cell.pane.endDrag()
                cell.pane.release()
            }
            onReleased: {
                dragging = false
                cell.pane.release()
            }
            onCanceled: cell.pane.pressElsewhere()
        }

        DropArea {
            id: dropArea
            anchors.fill: parent
            enabled: cell.model.isDirectory
            onEntered: (drag) => { drag.accepted = drag.hasUrls && cell.model.isDirectory }
            onDropped: (drop) => {
                const copy = drop.proposedAction === Qt.CopyAction
                if (cell.pane.drop(drop.urls, cell.row, copy))
                    drop.accept(copy ? Qt.CopyAction : Qt.MoveAction)
            }
        }

        Column {
            anchors.fill: parent
            anchors.margins: 9
            spacing: 9
            Item {
                width: parent.width
                height: 150
                Thumb {
                    anchors.centerIn: parent
                    width: 150; height: 150
                    side: 150; corner: 8
                    lights: false
                    path: cell.model.path
                    modified: cell.model.modified
                    fileSize: cell.model.fileSize
                    isPackage: cell.model.isPackage
                    isDirectory: cell.model.isDirectory
                    kind: cell.model.kindValue
                }
                AbstractButton {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: cell.hovered ? 0 : -6
                    width: 52; height: 52
                    visible: cell.model.isPlayable
                    opacity: cell.hovered ? 1 : 0
                    // The hover handed over as the rows come to rest shows at once (see the pane's scrolling).
                    Behavior on opacity { enabled: Theme.animate && !cell.pane.scrolling; NumberAnimation { duration: 140 } }
                    Accessible.name: qsTr("Play")
                    contentItem: Item {
                        SurfaceShape {
                            anchors.centerIn: parent
                            width: 34; height: 34; radius: -1
                            fill: Theme.accentFill
                        }
                        Symbol { anchors.centerIn: parent; anchors.horizontalCenterOffset: 1; name: "play.fill"; size: 13; weight: Font.Bold; color: Theme.onAccent }
                    }
                    background: Item {}
                    onClicked: {
                        const p = mapToItem(null, width / 2, height / 2)
                        FileClick.claimClick(p.x, p.y)
                        cell.pane.activate(cell.row)
                    }
                }
            }
            Column {
                width: parent.width
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - heart.width - 6
                        text: cell.model.displayName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                    FavoriteHeart {
                        id: heart
                        activeFocusOnTab: false   // Tab stops at the cells once, as at the rows
                        anchors.verticalCenter: parent.verticalCenter
                        path: cell.model.path
                        favorite: cell.pane.favorites.indexOf(cell.model.path) >= 0
                        rowHovering: cell.hovered
                        instant: cell.pane.scrolling
                        onToggled: cell.pane.toggleFavorite(cell.model.path)
                    }
                }
                Row {
                    width: parent.width
                    spacing: 5
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - (bpmChip.visible ? bpmChip.width + 5 : 0))
                        text: cell.model.gridFacts
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontFootnote
                        color: cell.tertiary
                    }
                    Chip {
                        id: bpmChip
                        visible: cell.model.bpmChip.length > 0
                        text: cell.model.bpmChip
                        tone: ColorMath.hexOf(Theme.accent)
                    }
                }
            }
        }
    }
}
