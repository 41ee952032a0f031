import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// One line of the folder list: number (or the open/play button under the pointer), thumbnail,
// name with its subtitle and codec chip, the optional columns of the shared RowColumns, the
// favourite heart and the "More" button, over a band that draws hover, selection and a drop aimed
// at a folder. Presses and keys go to the click router through the pane model; a drag carries the
// selection; a folder row takes drops. Every text from a file is plain text.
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
    // The row is drawn once into a picture of its own, and a scroll only moves that picture: the
    // scene's renderer then has one node a row to place instead of a dozen texts and shapes, and a
    // row moved by the scroll is not drawn again. While renaming, the message below the row must
    // reach past it, and the player's mark sits outside the row's left edge: such a row is drawn directly.
    layer.enabled: !renaming && !current
    // One hovered row in the whole program: the keeper drops this row's hover when another takes it.
    readonly property bool hovered: pane.hoveredPath === model.path && !WindowContext.interactionLocked
    readonly property bool current: pane.playingPath.length > 0 && pane.playingPath === model.path
    readonly property bool renaming: pane.renamingPath.length > 0 && pane.renamingPath === model.path
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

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

    // The playing marker and the player's state come with the player; the leading slot shows the
    // number, or the open / play button under the pointer.
    Item {
        id: leading
        x: row.columns.leading.x; width: row.columns.leading.width; height: parent.height
        Text {
            anchors.centerIn: parent
            visible: !openButton.visible && !(row.current && row.pane.playerPlaying)
            text: row.model.displayIndex
            textFormat: Text.PlainText
            font.pixelSize: Math.round(row.m.cellSize)
            color: row.current ? Theme.accentInk : row.tertiary
        }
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

    Row {
        id: nameBlock
        x: row.columns.name.x; width: row.columns.name.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: row.m.thumbGap
        Thumb {
            anchors.verticalCenter: parent.verticalCenter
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
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: nameBlock.width - row.m.thumbSide - row.m.thumbGap
            spacing: row.m.lineGap
            Row {
                width: parent.width
                visible: !row.renaming
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (gitBadge.visible ? gitBadge.width + 6 : 0))
                    text: row.model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: Math.round(row.m.nameSize)
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                }
                // The git badge: the path's state in the browsed working copy, when it has one.
                Rectangle {
                    id: gitBadge
                    objectName: "gitBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.model.gitLetter.length > 0
                    width: 13; height: 13; radius: 3
                    color: visible ? Theme.categorySoft(row.model.gitColor, Theme.colorStep) : "transparent"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.model.gitTip
                    Text {
                        anchors.centerIn: parent
                        text: row.model.gitLetter
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.Bold
                        color: gitBadge.visible ? Theme.categoryColor(row.model.gitColor, Theme.colorStep) : "transparent"
                    }
                    HoverHandler { id: badgeHover }
                    PlainToolTip {
                        visible: badgeHover.hovered
                        text: row.model.gitTip
                        delay: 500
                    }
                }
            }
            TextField {
                id: nameField
                objectName: "renameField"
                width: parent.width
                visible: row.renaming
                height: visible ? implicitHeight : 0
                font.pixelSize: Math.round(row.m.nameSize)
                color: Theme.textPrimary
                selectByMouse: true
                padding: 2
                background: Rectangle { color: Theme.floating; border.color: Theme.accentInk; border.width: 1; radius: 4 }
                Accessible.name: qsTr("New name")
                onVisibleChanged: {
                    if (!visible)
                        return
                    text = row.model.displayName
                    forceActiveFocus()
                    const dot = row.model.isDirectory ? -1 : text.lastIndexOf(".")
                    select(0, dot > 0 ? dot : text.length)
                }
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
            Row {
                spacing: 5
                width: parent.width
                Text {
                    text: row.model.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, parent.width - (codec.visible ? codec.width + 5 : 0))
                    font.pixelSize: Math.round(row.m.subtitleSize)
                    color: row.tertiary
                }
                Chip {
                    id: codec
                    visible: row.model.codec.length > 0
                    text: row.model.codec
                    tone: row.model.kindColor
                }
            }
        }
    }

    component Cell: Text {
        property var slot
        visible: slot.visible
        x: slot.x; width: slot.width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: (slot.alignment & Qt.AlignRight) ? Text.AlignRight : Text.AlignLeft
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: Math.round(row.m.cellSize)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: row.m.cellSize * 0.85
    }

    Cell { slot: row.columns.kind; text: row.model.typeLabel; font.pixelSize: Math.round(row.m.subtitleSize); font.weight: Font.Medium; color: Theme.textSecond }
    Cell { slot: row.columns.size; text: row.model.sizeText; color: Theme.textSecond }
    Cell { slot: row.columns.added; text: row.model.addedText; color: row.tertiary }
    Cell { slot: row.columns.modified; text: row.model.modifiedText; color: row.tertiary }
    Row {
        visible: row.columns.bpm.visible
        x: row.columns.bpm.x + row.columns.bpm.width - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.model.bpmText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: row.model.bpmTone === 0 ? Font.Medium : Font.Normal
            color: row.model.bpmTone === 0 ? Theme.accentInk
                 : row.model.bpmTone === 1 ? row.tertiary : Theme.withAlpha(row.tertiary, 0.5)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.model.bpmEstimated
            text: "~"
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: row.tertiary
        }
    }
    Cell { slot: row.columns.duration; text: row.model.durationText; color: Theme.textSecond }

    FavoriteHeart {
        x: row.columns.heart.x + (row.columns.heart.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        path: row.model.path
        favorite: row.pane.favorites.indexOf(row.model.path) >= 0
        rowHovering: row.hovered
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
