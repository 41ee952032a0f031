import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// One line of the folder list: number (or the open/play button under the pointer), thumbnail,
// name with its subtitle and codec chip, the optional columns of the shared RowColumns, the
// favourite heart and the "More" button, over a band that draws hover, selection and a drop aimed
// at a folder. The texts are one picture drawn in C++ (FileRowPainter). Presses and keys go to the
// click router through the pane model; a drag carries the selection; a folder row takes drops.
// Every text from a file is plain text.
Item {
    id: row
    required property int index
    required property var model
    required property var pane       // MainPaneModel
    required property var columns    // RowColumns
    property var contextMenu: null
    property var dragStarter: null   // DragStarter: the drag with its badge (count and first name)
    readonly property var m: pane.metrics

    height: m.rowHeight
    z: renaming ? 5 : 0   // the rename message lies over the rows below
    // One hovered row in the whole program: the keeper drops this row's hover when another takes it.
    readonly property bool hovered: pane.hoveredPath === model.path && !WindowContext.interactionLocked
    readonly property bool current: pane.playingPath.length > 0 && pane.playingPath === model.path
    readonly property bool renaming: pane.renamingPath.length > 0 && pane.renamingPath === model.path

    Accessible.role: Accessible.Row
    Accessible.name: model.title
    Accessible.selected: model.selected

    RowBand {
        anchors.fill: parent
        selected: row.model.selected || row.model.focused
        hovering: row.hovered
        dropTargeted: dropArea.containsDrag && row.model.isDirectory
    }
    // The item the player holds, playing or paused: a thin mark at the row's leading edge.
    Rectangle {
        objectName: "playingMarker"
        visible: row.current
        x: -4
        anchors.verticalCenter: parent.verticalCenter
        width: 2.5
        height: 22
        radius: 2
        color: Theme.accentInk
    }
    // The row a right press acts on is ringed while its menu is open (it need not be selected).
    Rectangle {
        objectName: "rowMenuMark"
        anchors.fill: parent
        visible: row.contextMenu !== null && row.contextMenu.markedPath.length > 0 && row.contextMenu.markedPath === row.model.path
        radius: 8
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
        onContainsMouseChanged: row.pane.pointerOver(row.index, row.model.path, containsMouse)
        onPressed: (mouse) => {
            row.forceActiveFocus()
            if (mouse.button === Qt.RightButton) {
                if (row.contextMenu)
                    row.contextMenu.openFor(row.model.path)
                return
            }
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragging = false
            const p = mapToItem(null, mouse.x, mouse.y)
            row.pane.press(row.index, p.x, p.y, row.clickCount(mouse), mouse.modifiers, true)
        }
        onPositionChanged: (mouse) => {
            if (!(mouse.buttons & Qt.LeftButton) || dragging)
                return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 8)
                return
            dragging = true
            // The platform runs the drag until the drop; the picture is the drag badge.
            row.pane.beginDrag(row.index)
            if (row.dragStarter)
                row.dragStarter.start(row, row.pane.dragPaths(), row.model.path)
            row.pane.endDrag()
            row.pane.release()
        }
        onReleased: {
            dragging = false
            row.pane.release()
        }
        onCanceled: row.pane.pressElsewhere()
    }

    // The router activates on the second press of a double click. Qt judges the press, by the
    // events' own times and the desktop's double-click interval and distance, and marks the press
    // that completes a double click: a drag started on a row clicked a moment ago opens nothing, and
    // a third quick press starts anew.
    function clickCount(mouse) {
        return (mouse.flags & Qt.MouseEventCreatedDoubleClick) ? 2 : 1
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        enabled: row.model.isDirectory
        onEntered: (drag) => { drag.accepted = drag.hasUrls && row.model.isDirectory }
        onDropped: (drop) => {
            const copy = drop.proposedAction === Qt.CopyAction
            if (row.pane.drop(drop.urls, row.index, copy))
                drop.accept(copy ? Qt.CopyAction : Qt.MoveAction)
        }
    }

    // Every text of the row (number, name, git badge, subtitle, codec chip, the columns) is one
    // picture drawn in C++ from the row's roles: a row reused for another item is bound by its index
    // alone, and the scene's renderer places one node for it. The pieces a person acts on stay items.
    FileRowPainter {
        id: painter
        anchors.fill: parent
        rows: row.pane.rows
        rowIndex: row.index
        columns: row.columns
        metrics: row.m
        numberShown: !openButton.visible && !(row.current && row.pane.playerPlaying)
        current: row.current
        renaming: row.renaming
        editorHeight: renameSlot.item ? renameSlot.item.implicitHeight : 0
    }

    Thumb {
        x: row.columns.name.x
        y: (row.height - height) / 2
        width: row.m.thumbSide; height: row.m.thumbSide
        side: row.m.thumbSide; corner: row.m.thumbCorner
        lights: false
        path: row.model.path
        modified: row.model.modified
        fileSize: row.model.fileSize
        isPackage: row.model.isPackage
        isDirectory: row.model.isDirectory
        kind: row.model.kindValue
    }

    // The playing marker and the player's state come with the player; the leading slot shows the
    // number (drawn with the row's texts), or the open / play button under the pointer.
    Item {
        id: leading
        x: row.columns.leading.x; width: row.columns.leading.width; height: parent.height
        Loader {
            objectName: "playingBars"
            anchors.centerIn: parent
            active: row.current && row.pane.playerPlaying
            visible: active
            sourceComponent: EqualizerMark { playing: true }
        }
        AbstractButton {
            id: openButton
            anchors.centerIn: parent
            width: 30; height: row.m.buttonHeight
            visible: row.hovered && !(row.current && row.pane.playerPlaying) && (row.model.isDirectory === true || row.model.isPlayable === true)
            Accessible.name: row.model.isDirectory ? qsTr("Open") : qsTr("Play")
            contentItem: Symbol {
                name: row.model.isDirectory ? "arrow.right" : "play.fill"
                size: 12; weight: Font.DemiBold
                color: Theme.textPrimary
            }
            background: Item {}
            onClicked: row.pane.activate(row.index)
        }
    }

    // The git badge is drawn with the name; this is where it lies, for its tooltip and screen readers.
    Item {
        id: gitBadge
        objectName: "gitBadge"
        visible: painter.badgeRect.width > 0
        x: painter.badgeRect.x; y: painter.badgeRect.y
        width: painter.badgeRect.width; height: painter.badgeRect.height
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? row.model.gitTip : ""
        HoverHandler { id: badgeHover }
        Loader {
            anchors.fill: parent
            active: badgeHover.hovered
            sourceComponent: PlainToolTip {
                visible: true
                text: row.model.gitTip
                delay: 500
            }
        }
    }

    // The field is made when the row is first renamed (most rows never are), and kept.
    Loader {
        id: renameSlot
        property bool made: false
        active: row.renaming || made
        onLoaded: {
            made = true
            if (row.renaming)
                item.begin()
        }
        sourceComponent: Component {
            TextField {
                objectName: "renameField"
                x: painter.nameX
                y: painter.nameLineY
                width: painter.nameWidth
                visible: row.renaming
                font.pixelSize: Math.round(row.m.nameSize)
                color: Theme.textPrimary
                selectByMouse: true
                padding: 2
                background: Rectangle { color: Theme.floating; border.color: Theme.accentInk; border.width: 1; radius: 4 }
                Accessible.name: qsTr("New name")
                // Each editing starts from the item's name, its stem selected.
                function begin() {
                    text = row.model.displayName
                    forceActiveFocus()
                    const dot = row.model.isDirectory ? -1 : text.lastIndexOf(".")
                    select(0, dot > 0 ? dot : text.length)
                }
                onVisibleChanged: if (visible) begin()
                // The keys go back to the list when the field closes: to the row, as a click gives them.
                // Not to the list itself: it is a focus scope that hands the active focus straight back
                // to the child that last held it, this field, hidden or not, and Delete, F2 and the
                // arrows would edit a field no one sees.
                function done() { if (!row.renaming) row.forceActiveFocus() }
                Keys.onReturnPressed: { row.pane.rename(row.index, text); done() }
                Keys.onEnterPressed: { row.pane.rename(row.index, text); done() }
                Keys.onEscapePressed: { row.pane.renamingPath = ""; done() }
                onTextChanged: if (row.renaming) row.pane.clearRenameError()
                onActiveFocusChanged: if (!activeFocus && row.renaming) row.pane.renamingPath = ""

                // Why the typed name cannot be taken, under the field, which stays open.
                Rectangle {
                    objectName: "renameError"
                    visible: row.renaming && row.pane.renameError.length > 0
                    y: parent.height + 3
                    width: Math.min(Math.max(parent.width, 160), errorText.implicitWidth + 16)
                    height: errorText.implicitHeight + 8
                    radius: 5
                    color: Theme.floating
                    border.width: 1
                    border.color: Theme.destructiveTint
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: errorText.text
                    Text {
                        id: errorText
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16
                        text: row.pane.renameError
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }

    // Tab stops at the rows once, not at every row's heart (the context menu and the details carry
    // the favourite for the keyboard).
    FavoriteHeart {
        activeFocusOnTab: false
        x: row.columns.heart.x + (row.columns.heart.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        path: row.model.path
        favorite: row.pane.favorites.indexOf(row.model.path) >= 0
        rowHovering: row.hovered
        instant: row.pane.scrolling
        onToggled: row.pane.toggleFavorite(row.model.path)
    }

    AbstractButton {
        id: moreButton
        objectName: "rowMoreButton"
        x: row.columns.menu.x + (row.columns.menu.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        // The button takes the hover from the row's area as the pointer reaches it: it stays shown.
        visible: row.hovered || hovered || pressed
        Accessible.name: qsTr("More")
        contentItem: Symbol { name: "ellipsis"; size: 11.5; weight: Font.DemiBold; color: Theme.textSecond }
        background: Item {}
        onClicked: if (row.contextMenu) row.contextMenu.openAt(row.model.path, moreButton, 0, moreButton.height)
    }
}
