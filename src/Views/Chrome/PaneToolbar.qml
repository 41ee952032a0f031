import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillmoor

// The main pane's top strip, 46 high: back, forward and enclosing folder; the crumbs of where the
// pane is (a collection, the favourites, or every folder from the root down, scrolled to the end);
// while a folder is read or searched a spinner; the command palette button, the search field, the
// list / grid switch and the control-panel toggle. Ctrl+L turns the crumbs into a path field: Return
// opens the typed folder, Escape gives the crumbs back.
Item {
    id: toolbar
    objectName: "paneToolbar"
    property PaneToolbarModel model: PaneToolbarModel {}
    property bool editing: false
    // Down in the search field: the pane's rows are asked to take the keys.
    signal rowsAsked()
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    implicitHeight: 46
    height: 46
    // Its trailing controls are anchored right: in a narrow pane they must not draw over the sidebar.
    clip: true

    function beginEdit() {
        pathField.text = model.location
        pathError.text = ""
        editing = true
        pathField.forceActiveFocus()
        pathField.selectAll()
    }
    function endEdit() {
        editing = false
        pathError.text = ""
        // The field gives the keys up; the folder's rows take them from the toolbar.
        if (pathField.activeFocus)
            toolbar.forceActiveFocus()
    }

    Connections {
        target: toolbar.model
        function onEditPathRequested() { toolbar.beginEdit() }
    }
    // Ctrl+L and Ctrl+F act only while no question, sheet or popup holds the keys (a layer over the
    // window: items with `keyboardLayer`, the popups' overlay): behind the Trash question they took
    // the keys from it, and Escape went to the field instead of answering.
    readonly property bool keysFree: !WindowContext.interactionLocked && !inLayer(toolbar.Window.activeFocusItem)
    function inLayer(item) {
        for (let p = item; p; p = p.parent)
            if (p.keyboardLayer === true || p === T.Overlay.overlay)
                return true
        return false
    }
    Shortcut {
        sequence: "Ctrl+L"
        context: Qt.WindowShortcut
        enabled: toolbar.keysFree
        onActivated: toolbar.beginEdit()
    }
    // Ctrl+F puts the keyboard in the search field.
    Shortcut {
        sequence: StandardKey.Find
        context: Qt.WindowShortcut
        enabled: toolbar.keysFree
        onActivated: search.focusField()
    }

    Row {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        CircleButton {
            objectName: "backButton"
            symbol: "chevron.left"; size: 28; glyph: 12; label: qsTr("Back")
            enabled: toolbar.model.canGoBack
            tint: enabled ? Theme.textPrimary : Theme.textDisabled
            onClicked: toolbar.model.goBack()
        }
        CircleButton {
            objectName: "forwardButton"
            symbol: "chevron.right"; size: 28; glyph: 12; label: qsTr("Forward")
            enabled: toolbar.model.canGoForward
            tint: enabled ? Theme.textPrimary : Theme.textDisabled
            onClicked: toolbar.model.goForward()
        }
        CircleButton {
            objectName: "upButton"
            symbol: "arrow.up"; size: 28; glyph: 12; label: qsTr("Enclosing Folder")
            tint: Theme.textPrimary
            onClicked: toolbar.model.goUp()
        }
        Item { width: 4; height: 1 }
    }

    // Crumbs (or the path field) take what is left between the two ends, at most 340 wide.
    Item {
        id: crumbArea
        anchors.left: leading.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(toolbar.editing ? 520 : 340, trailing.x - leading.x - leading.width - 12))
        height: 28

        Row {
            visible: !toolbar.editing && toolbar.model.crumbForm !== "path"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: toolbar.model.crumbSymbol
                size: 10.5
                weight: Font.DemiBold
                color: Theme.accentInk
            }
            Text {
                objectName: "placeCrumb"
                anchors.verticalCenter: parent.verticalCenter
                text: toolbar.model.crumbTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
        }

        ListView {
            id: crumbList
            objectName: "crumbs"
            anchors.fill: parent
            visible: !toolbar.editing && toolbar.model.crumbForm === "path"
            orientation: ListView.Horizontal
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: toolbar.model.crumbs
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Path")
            delegate: Row {
                required property var modelData
                required property int index
                height: crumbList.height
                spacing: 2
                Symbol {
                    visible: index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.compact.right"
                    size: 9
                    weight: Font.DemiBold
                    color: toolbar.tertiary
                }
                // No Tab stop: the list makes its crumbs out of order (the last first, to show the
                // end) and keeps the outer ones out of sight, so Tab met them backwards and unseen.
                // The keyboard reaches the folders above by Alt+Up and by the typed path (Ctrl+L).
                AbstractButton {
                    id: crumb
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    leftPadding: 5; rightPadding: 5; topPadding: 3; bottomPadding: 3
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.text
                    onClicked: toolbar.model.openCrumb(modelData.path)
                    // A double click on the crumbs edits the path, as in the desktop's file managers.
                    onDoubleClicked: toolbar.beginEdit()
                    contentItem: Text {
                        text: crumb.modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        font.weight: crumb.modelData.last ? Font.DemiBold : Font.Normal
                        color: crumb.modelData.last ? Theme.textPrimary : Theme.textSecond
                    }
                    readonly property var modelData: parent.modelData
                    background: Rectangle {
                        radius: 5
                        color: crumb.hovered ? Theme.hover : "transparent"
                    }
                    hoverEnabled: true
                }
            }
            // The current folder stays in sight: scroll to the end whenever the place changes.
            function showEnd() { positionViewAtEnd() }
            onCountChanged: Qt.callLater(showEnd)
            onWidthChanged: Qt.callLater(showEnd)
            Connections {
                target: toolbar.model
                function onChanged() { Qt.callLater(crumbList.showEnd) }
            }
        }

        // A soft edge where the crumbs of the outer folders are scrolled out of sight, so a cut crumb
        // reads as "more to the left" rather than a misspelt name.
        Rectangle {
            objectName: "moreCrumbs"
            anchors.left: crumbList.left
            width: 28
            height: crumbList.height
            z: 1
            visible: crumbList.visible && !crumbList.atXBeginning
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.panel }
                GradientStop { position: 1; color: Theme.withAlpha(Theme.panel, 0) }
            }
        }

        // The typed path (Ctrl+L).
        TextField {
            id: pathField
            objectName: "pathField"
            anchors.fill: parent
            visible: toolbar.editing
            font.pixelSize: Theme.fontBody
            color: Theme.textPrimary
            selectionColor: Theme.accentSoft
            selectedTextColor: Theme.textPrimary
            placeholderText: qsTr("Type a folder path")
            placeholderTextColor: toolbar.tertiary
            leftPadding: 8
            Accessible.name: qsTr("Folder path")
            background: Rectangle {
                radius: 7
                color: Theme.control
                border.width: 1
                border.color: pathError.text.length > 0 ? Theme.destructiveTint : Theme.focusHalo
            }
            onAccepted: {
                const problem = toolbar.model.openTypedPath(text)
                if (problem.length === 0)
                    toolbar.endEdit()
                else
                    pathError.text = problem
            }
            Keys.onEscapePressed: toolbar.endEdit()
            // Tab stays in the field with what was typed (leaving would drop it): the cursor goes to
            // the end, as after a completion.
            Keys.onTabPressed: { deselect(); cursorPosition = length }
            Keys.onBacktabPressed: { deselect(); cursorPosition = length }
            onActiveFocusChanged: if (!activeFocus && toolbar.editing) toolbar.endEdit()
        }
        ToolTip {
            id: pathErrorTip
            parent: pathField
            visible: toolbar.editing && pathError.text.length > 0
            y: pathField.height + 4
            contentItem: Text { id: pathError; objectName: "pathError"; textFormat: Text.PlainText; color: Theme.textPrimary; font.pixelSize: Theme.fontBody }
            background: Rectangle { radius: 6; color: Theme.floating; border.color: Theme.firmEdgeDefault }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        BusyIndicator {
            objectName: "busy"
            visible: toolbar.model.busy
            running: visible
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Item {
                rotation: busyBeat.angle
                TurningBeat {
                    id: busyBeat
                    period: 900
                    running: Theme.animate && toolbar.model.busy && toolbar.visible && toolbar.Window.active
                }
                Repeater {
                    model: 8
                    Rectangle {
                        x: 9 - 1 + Math.sin(index / 8 * 2 * Math.PI) * 5
                        y: 9 - 1 - Math.cos(index / 8 * 2 * Math.PI) * 5
                        width: 2; height: 2; radius: 1
                        color: Theme.textSecond
                        opacity: 0.3 + index / 8 * 0.7
                    }
                }
            }
        }
        CommandCenterButton {
            id: tipOwner
            objectName: "commandCenterButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 28; glyph: 12
            isOpen: toolbar.model.commandCenterOpen
            Accessible.name: qsTr("Command Center")
            ToolTipSlot {
                shown: tipOwner.hovered
                delay: 600
                text: qsTr("Search everything on this computer (Ctrl+K)")
            }
            onClicked: toolbar.model.toggleCommandCenter()
        }
        DarkSearchField {
            id: search
            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(60, Math.min(220, toolbar.width - leading.width - 360))
            placeholder: toolbar.model.placeholder
            text: toolbar.model.query
            onTextChanged: if (text !== toolbar.model.query) toolbar.model.query = text
            onSubmitted: toolbar.model.submitSearch()
            onCleared: toolbar.model.clearSearch()
            onEscaped: toolbar.forceActiveFocus()   // the folder's rows take the keys from it
            Keys.onDownPressed: toolbar.rowsAsked()
            WindowContext.tourAnchor: "search"
        }
        // The drawn list / grid switch (the glass picker does not exist here).
        Rectangle {
            objectName: "viewSwitch"
            anchors.verticalCenter: parent.verticalCenter
            width: switchRow.implicitWidth + 4
            height: switchRow.implicitHeight + 4
            radius: 8
            color: Theme.control
            border.width: 1
            border.color: Theme.firmEdgeDefault
            WindowContext.tourAnchor: "filter"
            Row {
                id: switchRow
                x: 2; y: 2
                spacing: 2
                Repeater {
                    model: [{ mode: "list", symbol: "list.bullet", name: qsTr("List") },
                            { mode: "grid", symbol: "square.grid.2x2", name: qsTr("Grid") }]
                    AbstractButton {
                        id: segment
                        required property var modelData
                        objectName: modelData.mode + "Chip"   // "listChip", "gridChip"
                        readonly property bool current: toolbar.model.viewMode === modelData.mode
                        width: 28; height: 22
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.name
                        Accessible.checked: current
                        onClicked: toolbar.model.viewMode = modelData.mode
                        background: Rectangle {
                            radius: 6
                            color: segment.current ? Theme.pressed : "transparent"
                            border.width: segment.visualFocus ? 1 : 0
                            border.color: Theme.focusRing
                        }
                        contentItem: Item {
                            Symbol {
                                anchors.centerIn: parent
                                name: segment.modelData.symbol
                                size: 11.5
                                weight: Font.Medium
                                color: segment.current ? Theme.textPrimary : toolbar.tertiary
                            }
                        }
                    }
                }
            }
        }
        CircleButton {
            objectName: "panelButton"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "sidebar.trailing"; size: 28; glyph: 13; label: qsTr("Control Panel")
            tint: toolbar.model.panelOpen ? Theme.accentInk : Theme.textSecond
            onClicked: toolbar.model.togglePanel()
            WindowContext.tourAnchor: "panelToggle"
        }
    }
}
