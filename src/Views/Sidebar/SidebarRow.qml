import QtQuick
import QtQuick.Controls
import Quillmoor

// The frame every sidebar row is built in: a leading icon, the title (and an optional second line),
// a flexible gap and an optional trailing item, 10 points apart with 10 points of side padding,
// on the selection band (radius 9). The whole row takes the pointer: hovering follows it at once
// (one hovered row in the program, through RowHover), a left click runs `activated`, a right press
// asks for the context menu. Space or Return activates the focused row; Up and Down move the focus
// to the row above or below (past the section headers' buttons, no further than the first and last
// row).
FocusScope {
    id: row

    property string hoverKey: title
    property string symbol
    property string title
    property string subtitle
    property bool active: false
    property bool emphasised: false
    property bool indicator: true
    property bool dragged: false
    property bool hovering: false
    property bool iconActive: active
    property string tooltip
    property color titleColor: Theme.textPrimary
    property bool titleBold: active
    property alias leading: leadingSlot.data
    property alias trailing: trailingSlot.data
    property alias band: bandItem

    signal activated()
    signal contextMenuRequested(real x, real y)
    signal hoverEntered()
    signal hoverExited()
    // Vertical drags of the row (only rows that set `draggable`): moves past 5 points, the release
    // and a drag the platform took away.
    property bool draggable: false
    signal dragMoved(real dy)
    signal dragReleased()
    signal dragCanceled()

    implicitHeight: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: row.activated()

    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()
    Keys.onMenuPressed: row.contextMenuRequested(width / 2, height / 2)
    Keys.onUpPressed: (event) => row.stepFocus(event, false)
    Keys.onDownPressed: (event) => row.stepFocus(event, true)

    readonly property bool sidebarRow: true

    function enclosing(item, name) {
        for (let p = item; p; p = p.parent) {
            if (p.objectName === name)
                return p
        }
        return null
    }
    // With a modifier the key goes on (Alt+Up and Alt+Down move a library place).
    function stepFocus(event, forward) {
        if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier) {
            event.accepted = false
            return
        }
        const rows = enclosing(row, "sidebarRows")
        let next = row
        for (let i = 0; rows && i < 200; ++i) {
            next = next.nextItemInFocusChain(forward)
            if (!next || next === row || enclosing(next, "sidebarRows") !== rows)
                return
            if (next.sidebarRow === true) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    Connections {
        target: RowHover
        function onReleased(id) { if (id === row.hoverKey) row.hovering = false }
    }
    Component.onDestruction: if (hovering) RowHover.exit(hoverKey)

    SelectionBand {
        id: bandItem
        anchors.fill: parent
        active: row.active
        hovering: row.hovering && !row.dragged
        emphasised: row.emphasised
        indicator: row.indicator
    }
    Rectangle {   // keyboard focus ring
        anchors.fill: parent
        radius: 9
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: row.activeFocus
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        Item {
            id: leadingSlot
            width: 22
            height: parent.height
            RowIcon {
                visible: leadingSlot.children.length === 1
                anchors.centerIn: parent
                symbol: row.symbol
                active: row.iconActive
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22 - trailingSlot.width - 20
            spacing: 1
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontCallout
                font.weight: row.titleBold ? Font.DemiBold : Font.Medium
                color: row.titleColor
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontFootnote
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            }
        }
        Item {
            id: trailingSlot
            height: parent.height
            width: childrenRect.width
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        z: -1
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: row.draggable
        onEntered: {
            row.hovering = true
            RowHover.enter(row.hoverKey)
            row.hoverEntered()
        }
        onExited: {
            row.hovering = false
            RowHover.exit(row.hoverKey)
            row.hoverExited()
        }
        property real pressY: 0
        property bool dragging: false
        onPressed: (mouse) => {
            dragging = false
            // The context menu opens on the press, as context menus do on this desktop.
            if (mouse.button === Qt.RightButton) {
                row.contextMenuRequested(mouse.x, mouse.y)
                return
            }
            pressY = mapToItem(null, mouse.x, mouse.y).y
        }
        onPositionChanged: (mouse) => {
            if (!row.draggable || !(mouse.buttons & Qt.LeftButton))
                return
            const dy = mapToItem(null, mouse.x, mouse.y).y - pressY
            if (!dragging && Math.abs(dy) >= 5)
                dragging = true
            if (dragging)
                row.dragMoved(dy)
        }
        onReleased: (mouse) => {
            if (dragging) {
                dragging = false
                row.dragReleased()
            }
        }
        onCanceled: {
            if (dragging) {
                dragging = false
                row.dragCanceled()
            }
        }
        onClicked: (mouse) => {
            if (dragging || mouse.button !== Qt.LeftButton)
                return
            row.activated()
        }
    }

    ToolTipSlot {
        shown: row.tooltip.length > 0 && pointer.containsMouse
        delay: 800
        text: row.tooltip
    }
}
