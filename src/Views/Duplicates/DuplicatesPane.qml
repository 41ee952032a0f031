import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Quillmoor

// The full-window duplicates review: toolbar (back, title, search, order, find or stop, the control
// panel's toggle), the notice, then by phase the idle note, the running scan, the empty state or the
// results (hero, unreadable folders, kind chips, group rows, footer), the action bar while copies are
// marked, the confirmation of a move to the Trash and the inspector of one copy. Changes of phase, of
// the action bar and of the notice animate over the state curve unless motion is off. The list takes the keys once it shows. All state
// lives in DuplicateReviewScreen and the shared review model; file names are shown as plain text.
Item {
    id: pane
    objectName: "duplicatesPane"
    // The screen's state: its own, or one handed in (the gallery's still frames of a running scan, a
    // notice, a move under way). The items below reach it by the name reviewScreen.
    property DuplicateReviewScreen given: null
    readonly property DuplicateReviewScreen reviewScreen: given ?? ownScreen
    readonly property DuplicateReviewScreen screen: reviewScreen
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Duplicates")

    DuplicateReviewScreen { id: ownScreen }
    Component.onCompleted: reviewScreen.appear()
    Component.onDestruction: reviewScreen.disappear()

    PaneChromeSurface { anchors.fill: parent; radius: 14; role: "canvas" }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 260
        radius: 14
        opacity: 0.5
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(Theme.accentInk, 0.10) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top }

        Item {
            id: toolbar
            objectName: "duplicatesToolbar"
            width: parent.width
            height: 46
            Row {
                id: toolbarLead
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                CircleButton {
                    id: backButton
                    objectName: "duplicatesBack"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"; size: 28; glyph: 12
                    tint: Theme.textPrimary
                    label: qsTr("Back to the dashboard")
                    onClicked: reviewScreen.back()
                }
                // Shown only where it fits whole beside the controls at the right (the results
                // name the review again under their own label).
                Text {
                    objectName: "duplicatesTitle"
                    visible: toolbarLead.x + backButton.width + toolbarLead.spacing + implicitWidth + 12 <= toolbarActions.x
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Duplicates")
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                }
            }
            Row {
                id: toolbarActions
                objectName: "duplicatesToolbarActions"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                DarkSearchField {
                    id: searchField
                    objectName: "duplicatesSearch"
                    visible: reviewScreen.phase === "found"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(60, Math.min(190, pane.width - 420))
                    placeholder: qsTr("Search duplicates")
                    text: reviewScreen.search
                    onTextChanged: reviewScreen.search = text
                    onEscaped: list.forceActiveFocus()
                }
                PlainSymbolButton {
                    id: sortButton
                    objectName: "duplicatesSort"
                    visible: reviewScreen.phase === "found"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26; height: 26
                    symbol: "arrow.up.arrow.down"
                    tint: Theme.textSecond
                    label: qsTr("How the groups are ordered")
                    onClicked: sortMenu.popup(sortButton, 0, sortButton.height)
                    Basic.Menu {
                        id: sortMenu
                        Repeater {
                            model: reviewScreen.sortTitles
                            delegate: Basic.MenuItem {
                                required property string modelData
                                required property int index
                                text: modelData
                                checkable: true
                                checked: reviewScreen.sortIndex === index
                                onTriggered: reviewScreen.sortIndex = index
                            }
                        }
                        Basic.MenuSeparator { }
                        Basic.MenuItem { text: qsTr("Expand All"); onTriggered: reviewScreen.expandAll() }
                        Basic.MenuItem { text: qsTr("Collapse All"); onTriggered: reviewScreen.collapseAll() }
                    }
                }
                SecondaryButton {
                    objectName: "duplicatesStop"
                    visible: reviewScreen.phase === "running"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Stop")
                    onClicked: reviewScreen.stopScan()
                }
                PrimaryButton {
                    id: findButton
                    objectName: "duplicatesFind"
                    // Beside the search field in a narrow pane it shows its symbol only, and its
                    // title under the pointer.
                    readonly property bool compact: searchField.visible && toolbar.width < 560
                    visible: reviewScreen.phase !== "running"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: 26
                    horizontalPadding: compact ? 8 : 11
                    text: reviewScreen.findTitle
                    enabled: reviewScreen.canFind
                    onClicked: reviewScreen.findDuplicates()
                    contentItem: Row {
                        spacing: 5
                        Symbol {
                            objectName: "duplicatesFindSymbol"
                            anchors.verticalCenter: parent.verticalCenter
                            name: reviewScreen.phase === "idle" ? "doc.on.doc" : "arrow.clockwise"
                            size: 10
                            weight: Font.DemiBold
                            color: Theme.accentContrast
                        }
                        Text {
                            objectName: "duplicatesFindTitle"
                            visible: !findButton.compact
                            anchors.verticalCenter: parent.verticalCenter
                            text: findButton.text
                            textFormat: Text.PlainText
                            color: Theme.accentContrast
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.DemiBold
                        }
                    }
                    PlainToolTip {
                        visible: findButton.compact && findButton.hovered
                        text: findButton.text
                    }
                }
                ControlPanelToggle {
                    objectName: "duplicatesPanelToggle"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        // The notice opens and closes over the state curve; while it closes it keeps the words it had.
        DuplicateNoticeBar {
            id: noticeBar
            readonly property var current: reviewScreen.notice
            readonly property bool wanted: (current.text ?? "").length > 0
            property var held: wanted ? current : ({})
            onCurrentChanged: if (wanted) held = current
            property real reveal: wanted ? 1 : 0
            Behavior on reveal { enabled: Theme.animate; NumberAnimation { duration: Theme.motionState; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
            visible: reveal > 0
            height: Math.round(implicitHeight * reveal)
            opacity: reveal
            clip: reveal < 1
            width: parent.width
            good: !!held.good
            text: held.text ?? ""
            detail: held.detail ?? []
            onDismissed: reviewScreen.dismissNotice()
            onVisibleChanged: if (!visible) showingDetail = false
        }
        Rectangle { visible: noticeBar.visible; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
    }

    Item {
        id: content
        anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: actionBar.wanted ? actionBar.top : parent.bottom }
        // A change of phase fades the new view in over the state curve.
        readonly property string phase: reviewScreen.phase
        onPhaseChanged: if (Theme.animate) phaseFade.restart()
        NumberAnimation {
            id: phaseFade
            target: content; property: "opacity"; from: 0; to: 1
            duration: Theme.motionState; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut
        }

        // Idle: no scan has finished since the program started. The charts' placeholder look: the
        // title, the message (at most 360 wide) and, once the index holds files to compare, the button.
        Column {
            objectName: "duplicatesIdle"
            visible: reviewScreen.phase === "idle"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 360)
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("No duplicate scan has run yet")
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontCallout
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "duplicatesIdleMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: reviewScreen.idleMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: pane.quiet
                font.pixelSize: Theme.fontBody
            }
            Item { width: 1; height: 6; visible: idleFind.visible }
            PrimaryButton {
                id: idleFind
                objectName: "duplicatesIdleFind"
                visible: reviewScreen.canFind
                anchors.horizontalCenter: parent.horizontalCenter
                implicitHeight: 26
                horizontalPadding: 14
                text: qsTr("Find duplicates")
                onClicked: reviewScreen.findDuplicates()
            }
        }
        // Running: the scan's progress on a card, at most 620 wide, centred in the space.
        Item {
            objectName: "duplicatesRunning"
            visible: reviewScreen.phase === "running"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 620)
            height: runningProgress.implicitHeight + 40
            CardSurface { anchors.fill: parent; radius: 14 }
            DuplicateScanProgress {
                id: runningProgress
                x: 20
                y: 20
                width: parent.width - 40
                progress: reviewScreen.progress
            }
        }
        // Clean: the scan found nothing.
        Column {
            objectName: "duplicatesEmpty"
            visible: reviewScreen.phase === "clean"
            anchors.centerIn: parent
            spacing: 16
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 66; height: 66; radius: 33
                color: Theme.accentSoft
                Symbol { anchors.centerIn: parent; name: "checkmark"; size: 26; weight: Font.Medium; color: Theme.accentInk }
            }
            Column {
                spacing: 5
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No duplicates found")
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSubheadline
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "duplicatesEmptyMessage"
                    width: Math.min(340, content.width - 48)
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: reviewScreen.emptyMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: pane.quiet
                    font.pixelSize: Theme.fontBody
                }
            }
        }
        // Found: the results, driven by mouse or keys.
        ListView {
            id: list
            objectName: "duplicatesGroups"
            visible: reviewScreen.phase === "found"
            anchors.fill: parent
            anchors.margins: 24
            anchors.rightMargin: 12
            rightMargin: 12
            clip: true
            spacing: 16
            focus: visible
            activeFocusOnTab: true
            reuseItems: true
            model: reviewScreen.groups
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Duplicate groups")
            Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AlwaysOn }
            onVisibleChanged: if (visible) takeKeys()
            // Opened on results already there (the card's "Review" pill), the list shows from the start.
            Component.onCompleted: if (visible) takeKeys()
            // Shown, the list takes the keys, though never from a text field or a layer over the window:
            // a scan that ends while the command palette is up leaves the keys in the palette's field.
            function takeKeys() {
                const w = pane.Window.window
                const focused = w ? w.activeFocusItem : null
                if (focused instanceof TextInput || focused instanceof TextEdit)
                    return
                for (let p = focused; p; p = p.parent)
                    if (p.keyboardLayer === true || p === T.Overlay.overlay)
                        return
                forceActiveFocus()
            }

            readonly property var listKeys: [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Return,
                Qt.Key_Enter, Qt.Key_Escape, Qt.Key_Backspace, Qt.Key_Delete]
            Keys.onShortcutOverride: (event) => { event.accepted = listKeys.indexOf(event.key) >= 0 && event.modifiers === Qt.NoModifier }
            Keys.onPressed: (event) => {
                if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
                    return
                event.accepted = reviewScreen.key(event.key, event.isAutoRepeat)
            }
            Connections {
                target: reviewScreen
                function onScrollTo(row) { list.positionViewAtIndex(row, ListView.Center) }
            }

            header: Column {
                width: ListView.view.width - 12
                spacing: 16
                bottomPadding: 16
                DuplicatesHero { width: parent.width; info: reviewScreen.hero }
                Rectangle {
                    objectName: "duplicatesBlocked"
                    visible: reviewScreen.blockedText.length > 0
                    width: parent.width
                    height: visible ? blockedColumn.implicitHeight + 20 : 0
                    radius: 7
                    color: Theme.withAlpha(Theme.wash, 0.04)
                    border.width: 1
                    border.color: Theme.firmEdgeDefault
                    Row {
                        anchors { left: parent.left; leftMargin: 12; top: parent.top; topMargin: 10 }
                        spacing: 10
                        Symbol { name: "lock.fill"; size: 11; weight: Font.DemiBold; color: pane.quiet }
                        Column {
                            id: blockedColumn
                            spacing: 2
                            Text { text: qsTr("Not everything could be read"); textFormat: Text.PlainText; color: Theme.textPrimary; font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold }
                            Text {
                                width: list.width - 70
                                text: reviewScreen.blockedText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: pane.quiet
                                font.pixelSize: Theme.fontFootnote
                            }
                        }
                    }
                }
                DuplicateFilterRow { width: parent.width; screen: reviewScreen }
            }
            delegate: DuplicateGroupRow {
                width: ListView.view.width - 12
                screen: reviewScreen
                listFocused: list.activeFocus
            }
            footer: Column {
                objectName: "duplicatesFooter"
                topPadding: 24
                spacing: 3
                Repeater {
                    model: reviewScreen.footer
                    delegate: Text { required property string modelData; text: modelData; textFormat: Text.PlainText; color: pane.quiet; font.pixelSize: Theme.fontFootnote }
                }
            }
        }
    }

    // The action bar comes up from the bottom edge and fades in while copies are marked, and goes the
    // same way.
    DuplicateActionBar {
        id: actionBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        readonly property bool wanted: reviewScreen.markedCount > 0
        property real reveal: wanted ? 1 : 0
        Behavior on reveal { enabled: Theme.animate; NumberAnimation { duration: Theme.motionState; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOut } }
        visible: reveal > 0
        opacity: reveal
        transform: Translate { y: Math.round((1 - actionBar.reveal) * actionBar.height) }
        info: reviewScreen.actionBar
        onClear: reviewScreen.clearMarks()
        onTrash: reviewScreen.beginTrash()
    }

    // The question before a move to the Trash.
    Basic.Popup {
        id: confirmation
        objectName: "duplicatesConfirmation"
        x: Math.round((pane.width - width) / 2)
        y: Math.round((pane.height - height) / 2)
        modal: true
        visible: reviewScreen.confirming && pane.Window.window !== null
        width: 420
        padding: 20
        // The question holds the keys while it is up (Escape cancels it, not the marks behind it) and
        // gives them back to the list.
        focus: true
        closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside
        onClosed: {
            reviewScreen.cancelTrash()
            list.forceActiveFocus()
        }
        background: Rectangle { radius: 14; color: Theme.floating; border.width: 1; border.color: Theme.firmEdgeDefault }
        contentItem: Column {
            width: confirmation.availableWidth
            spacing: 12
            // Return (or Enter) answers with the default button, as the window's own questions do;
            // Escape goes on to the popup, which cancels.
            focus: true
            Keys.onReturnPressed: reviewScreen.confirmTrash()
            Keys.onEnterPressed: reviewScreen.confirmTrash()
            Text {
                objectName: "duplicatesConfirmTitle"
                width: parent.width
                text: reviewScreen.confirmTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "duplicatesConfirmMessage"
                width: parent.width
                text: reviewScreen.confirmMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "duplicatesConfirmCancel"
                    text: qsTr("Cancel")
                    onClicked: reviewScreen.cancelTrash()
                }
                PrimaryButton {
                    objectName: "duplicatesConfirmMove"
                    text: qsTr("Move to Trash")
                    onClicked: reviewScreen.confirmTrash()
                }
            }
        }
    }

    Basic.Popup {
        id: inspectorPopup
        objectName: "duplicatesInspectorPopup"
        x: Math.round((pane.width - width) / 2)
        y: Math.round((pane.height - height) / 2)
        modal: true
        padding: 0
        width: Math.min(860, pane.Window.width - 40)
        height: Math.min(560, pane.Window.height - 40)
        visible: reviewScreen.inspecting && pane.Window.window !== null
        focus: true
        closePolicy: Basic.Popup.CloseOnEscape
        onClosed: {
            reviewScreen.closeInspector()
            list.forceActiveFocus()
        }
        background: Item { }
        contentItem: DuplicateInspector { screen: reviewScreen }
    }
}
