import QtQuick
import QtQuick.Controls
import Quillmoor

// The Shelf section of the control panel: a toolbar (the shelf switcher, New Shelf, the total size,
// Clear), the active shelf's files or the empty state, and the action bar. Files dropped anywhere on
// it go to the front of the active shelf (local files only, taken as a copy). The switcher card lists
// every shelf; the editor sheet names a new shelf or renames one. Glow, border and card fade follow
// the motion setting.
Item {
    id: section
    objectName: "shelfSection"

    property ShelfSectionModel model: ShelfSectionModel {}
    property bool targeted: false
    property bool switcherOpen: false
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Shelf")
    Component.onCompleted: model.appeared()

    DragStarter {
        id: rowDragStarter
        floatingColor: Theme.floating
        textColor: Theme.textPrimary
        edgeColor: Theme.firmEdgeDefault
        accentColors: Theme.accentFill
        onAccentColor: Theme.onAccent
    }

    // The drop glow behind everything, rising from the middle of the bottom edge.
    Rectangle {
        anchors.fill: parent
        opacity: section.targeted ? 1 : 0
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 320; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.withAlpha(Theme.accent, 0.16) }
        }
    }

    Column {
        id: column
        anchors.fill: parent
        Item {
            id: toolbar
            objectName: "shelfToolbar"
            width: parent.width
            height: 36
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Item {
                    id: switcherButton
                    objectName: "switcherButton"
                    width: switcherLabel.implicitWidth + 14
                    height: 22
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Switch shelves")
                    Keys.onSpacePressed: section.toggleSwitcherByKeys()
                    Keys.onReturnPressed: section.toggleSwitcherByKeys()
                    Keys.onEnterPressed: section.toggleSwitcherByKeys()
                    Keys.onEscapePressed: (event) => {
                        event.accepted = section.switcherOpen
                        section.closeSwitcher()
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: section.switcherOpen ? Theme.controlHover : "transparent"
                        border.width: switcherButton.activeFocus ? 2 : 0
                        border.color: Theme.focusRing
                    }
                    Row {
                        id: switcherLabel
                        x: 7
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 7
                            height: 7
                            radius: 3.5
                            color: section.model.hasShelf ? Theme.tint(section.model.activeName) : Theme.accent
                        }
                        Text {
                            objectName: "activeShelfName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.model.activeName
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            width: Math.min(implicitWidth, section.width - 200)
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.down"
                            size: 8
                            weight: Font.DemiBold
                            color: section.tertiary
                            rotation: section.switcherOpen ? 180 : 0
                            Behavior on rotation { enabled: Theme.animate; NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
                        }
                    }
                    MouseArea {
                        id: tipOwner
                        anchors.fill: parent
                        ToolTipSlot {
                            shown: tipOwner.containsMouse
                            delay: 700
                            text: qsTr("Switch shelves")
                        }
                        hoverEnabled: true
                        onClicked: section.toggleSwitcherByPointer()
                    }
                }
                PlainSymbolButton {
                    objectName: "newShelfButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    symbol: "plus"
                    glyph: 10.5
                    weight: Font.Bold
                    tint: Theme.textSecond
                    label: qsTr("New Shelf")
                    Rectangle { anchors.fill: parent; z: -1; radius: 6; color: Theme.control }
                    onClicked: section.model.openEditor("create")
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "shelfTotal"
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.model.totalText
                    font.pixelSize: Theme.fontFootnote
                    color: section.tertiary
                    opacity: section.model.hasItems ? 1 : 0
                }
                PlainTextButton {
                    objectName: "shelfClear"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Clear")
                    pointSize: 11
                    enabled: section.model.hasItems
                    color: section.model.hasItems ? section.tertiary : Theme.withAlpha(section.tertiary, 0.4)
                    tip: qsTr("Takes everything off the shelf. No file of yours is touched.")
                    onClicked: section.model.requestClear()
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        Item {
            id: body
            width: parent.width
            height: Math.max(0, column.height - toolbar.height - 2 - actionBar.height)
            ListView {
                id: list
                objectName: "shelfList"
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                topMargin: 6
                bottomMargin: 6
                spacing: 1
                clip: true
                visible: section.model.hasItems
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                model: section.model
                delegate: ShelfRow {
                    width: list.width
                    model: section.model
                    dragStarter: rowDragStarter
                }
            }
            EmptyStateView {
                objectName: "shelfEmpty"
                visible: !section.model.hasItems
                anchors.fill: parent
                compact: true
                symbol: "tray.and.arrow.down"
                title: section.targeted ? qsTr("Let go to add them") : qsTr("Drop files here")
                message: qsTr("Or right-click a file and choose Add to Shelf. Files stay where they are — the shelf only remembers where to find them.")
                tone: section.targeted ? "accent" : "neutral"
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        ShelfActionBar {
            id: actionBar
            width: parent.width
            model: section.model
        }
    }

    // The drop border.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: section.targeted ? Theme.withAlpha(Theme.accentInk, 0.65) : "transparent"
        Behavior on border.color { enabled: Theme.animate; ColorAnimation { duration: 320 } }
    }

    DropArea {
        objectName: "shelfDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            if (!section.model.takes(drag.urls)) {
                drag.accepted = false
                return
            }
            drag.accept(Qt.CopyAction)
            section.targeted = true
        }
        onExited: section.targeted = false
        onDropped: (drop) => {
            section.targeted = false
            if (!section.model.drop(drop.urls)) {
                drop.accepted = false
                return
            }
            drop.accept(Qt.CopyAction)
        }
    }
    property DragEndWatch dragEnd: DragEndWatch { onEnded: section.targeted = false }

    // The keys' path through the switcher: opened from its button by the keys, they go to the active
    // shelf's row; opened by a click, to the card itself, so that Escape closes it there too and Up
    // or Down step onto the rows. However the card closes, keys that were in it go back where they
    // were before the click, or to the button.
    property Item keysBeforeSwitcher: null
    function activeShelfIndex() {
        const shelves = model.shelves
        for (let i = 0; i < shelves.length; ++i)
            if (shelves[i].active)
                return i
        return 0
    }
    function toggleSwitcherByKeys() {
        if (switcherOpen) {
            closeSwitcher()
            return
        }
        keysBeforeSwitcher = null
        switcherOpen = true
        focusSwitcherRow(activeShelfIndex())
    }
    function toggleSwitcherByPointer() {
        if (switcherOpen) {
            closeSwitcher()
            return
        }
        keysBeforeSwitcher = Window.activeFocusItem
        switcherOpen = true
        switcherLayer.forceActiveFocus(Qt.MouseFocusReason)
    }
    function focusSwitcherRow(at) {
        const row = switcherRows.itemAt(Math.max(0, Math.min(at, switcherRows.count - 1)))
        if (row)
            row.forceActiveFocus(Qt.TabFocusReason)
    }
    function keysInSwitcher() {
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === switcherLayer)
                return true
        return false
    }
    function closeSwitcher() {
        const hadKeys = keysInSwitcher()
        const back = keysBeforeSwitcher
        keysBeforeSwitcher = null
        switcherOpen = false
        if (hadKeys)
            (back ? back : switcherButton).forceActiveFocus(Qt.OtherFocusReason)
    }

    // While the card is open, a press anywhere in the window off the card closes it, as a popup's
    // would; the press goes no further. It lies under any popup or sheet shown over the window.
    MouseArea {
        id: offCard
        objectName: "switcherOffCard"
        parent: Overlay.overlay
        anchors.fill: parent
        z: -1
        visible: section.switcherOpen
        containmentMask: QtObject {
            function contains(point: point): bool {
                const r = card.mapToItem(offCard, 0, 0, card.width, card.height)
                return point.x < r.x || point.y < r.y || point.x >= r.x + r.width || point.y >= r.y + r.height
            }
        }
        onPressed: section.closeSwitcher()
    }

    // The switcher card.
    Item {
        id: switcherLayer
        objectName: "switcherLayer"
        anchors.fill: parent
        visible: opacity > 0
        opacity: section.switcherOpen ? 1 : 0
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
        Keys.onEscapePressed: section.closeSwitcher()
        Keys.onUpPressed: section.focusSwitcherRow(section.activeShelfIndex())
        Keys.onDownPressed: section.focusSwitcherRow(section.activeShelfIndex())
        Rectangle {
            id: card
            objectName: "switcherCard"
            x: 10
            y: 33
            width: 232
            height: Math.min(186, rows.implicitHeight) + 8
            radius: 9
            color: Theme.floating
            border.width: 1
            border.color: Theme.firmEdgeDefault
            ElevationShadow { anchors.fill: parent; z: -1; radius: 9; level: Theme.elevationFloating }
            Flickable {
                x: 4
                y: 4
                width: parent.width - 8
                height: parent.height - 8
                contentHeight: rows.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: rows
                    width: parent.width
                    spacing: 1
                    Repeater {
                        id: switcherRows
                        model: section.model.shelves
                        ShelfSwitcherRow {
                            required property var modelData
                            required property int index
                            width: rows.width
                            shelfId: modelData.id
                            name: modelData.name
                            count: modelData.count
                            isActive: modelData.active
                            canDelete: section.model.canDelete
                            // Closed first: the choice lists the shelves anew, and this row goes.
                            onSelected: {
                                const chosen = shelfId
                                section.closeSwitcher()
                                section.model.select(chosen)
                            }
                            onStepRequested: (by) => section.focusSwitcherRow(index + by)
                            onCloseRequested: section.closeSwitcher()
                            onRenameRequested: { section.closeSwitcher(); section.model.openEditor(shelfId) }
                            onDeleteRequested: section.model.requestDelete(shelfId)
                        }
                    }
                }
            }
        }
    }

    // The editor sheet, over the window.
    Popup {
        id: editorPopup
        objectName: "shelfEditorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        visible: section.model.editorTarget.length > 0
        closePolicy: Popup.NoAutoClose   // Escape reaches the editor through the window's presenter
        onClosed: section.model.closeEditor()
        background: Item {}
        contentItem: Loader {
            active: editorPopup.visible
            sourceComponent: ShelfEditorSheet {
                model: section.model
                onFinished: editorPopup.close()
            }
        }
        ModalPresenter { name: "shelf"; presented: editorPopup.visible }
    }
}
