import QtQuick
import QtQuick.Controls
import Quillmoor

// One library place: opens its folder on a click, warms its listing while the pointer rests on it,
// shows the drag grip on hover and can be dragged up or down to reorder the library (`reorder`).
SidebarRow {
    id: row
    required property SidebarModel model
    required property var place
    required property int index
    required property LibraryReorder reorder

    readonly property bool isDragged: reorder.active && reorder.draggedId === place.id

    hoverKey: "place:" + place.id
    objectName: hoverKey
    symbol: place.symbol
    title: place.name
    active: model.activePlaceId === place.id
    dragged: isDragged
    tooltip: place.url
    z: isDragged ? 1 : 0
    transform: Translate {
        y: row.reorder.active ? (row.reorder.translation, row.reorder.targetIndex, row.reorder.offsetFor(row.index, row.place.id)) : 0
        Behavior on y {
            enabled: Theme.animate && !row.isDragged && row.reorder.active
            SpringAnimation { spring: 6; damping: 0.9; epsilon: 0.25 }
        }
    }

    onActivated: model.open(place.url)
    onHoverEntered: model.prewarm(place.url)
    onHoverExited: model.cancelPrewarm()
    onContextMenuRequested: (x, y) => openMenu(x, y)

    // The lifted card under a dragged row.
    Rectangle {
        anchors.fill: parent
        z: -2
        visible: row.isDragged
        radius: 9
        color: Theme.floating
        border.width: 1
        border.color: Theme.firmEdgeDefault
    }
    ElevationShadow {
        anchors.fill: parent
        z: -3
        visible: row.isDragged
        radius: 9
        level: Theme.elevationDragging
    }

    trailing: Item {
        width: 22
        height: row.height
        Symbol {
            anchors.centerIn: parent
            name: "line.3.horizontal"
            size: 10
            weight: Font.DemiBold
            color: row.isDragged ? Theme.accentInk
                                 : Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                           : Theme.textTertiary
            opacity: row.hovering || row.isDragged ? 1 : 0
        }
    }

    draggable: true
    onDragMoved: (dy) => reorder.move(place.id, index, dy)
    onDragReleased: reorder.release()
    onDragCanceled: reorder.cancel()
    Keys.onPressed: (event) => {
        // Alt+Up / Alt+Down move the focused place by one.
        if (!(event.modifiers & Qt.AltModifier))
            return
        if (event.key === Qt.Key_Up && row.index > 0) {
            row.model.reorder(row.index, row.index - 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Down) {
            row.model.reorder(row.index, row.index + 1)
            event.accepted = true
        }
    }

    // The menu is made on the first right press: most rows never show one.
    property FileMenuPanel menu: null
    function openMenu(x, y) {
        if (!menu)
            menu = menuComponent.createObject(row)
        menu.popup(row, x, y)
    }
    Component {
        id: menuComponent
        FileMenuPanel {
            FileMenuEntry { text: qsTr("Open"); onTriggered: row.model.open(row.place.url) }
            FileMenuEntry { text: qsTr("Show in File Manager"); onTriggered: row.model.showInFileManager(row.place.url) }
            FileMenuSeparator { visible: row.place.isPinned; height: visible ? implicitHeight : 0 }
            FileMenuEntry {
                visible: row.place.isPinned
                height: visible ? implicitHeight : 0
                text: qsTr("Remove from Library")
                onTriggered: row.model.removePinned(row.place.id)
            }
        }
    }
}
