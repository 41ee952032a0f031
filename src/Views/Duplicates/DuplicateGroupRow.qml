import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// One duplicate group in the review list: a card whose header names the group, counts its copies and
// marks, says what it can give back and offers the group menu; a click on the header opens or closes
// it, and an open group lists one line per copy. Open state and marks live in the review model. Each
// opening (not a closing) plays a ripple of light from the click point, or from (90, 26) when the group
// was opened from the keyboard or a menu.
Item {
    id: row
    required property var model
    required property int index
    property DuplicateReviewScreen screen
    property bool listFocused: false
    readonly property bool open: model.open
    readonly property bool hovering: headerMouse.containsMouse || menuButton.hovered
    // Where the next opening was asked for (the header's click), where the last one was, and how
    // many openings there were: the ripple plays on each new count.
    property var openingPoint: null
    property point revealPoint: Qt.point(90, 26)
    property int reveals: 0
    onOpenChanged: {
        if (!open)
            return
        revealPoint = openingPoint ?? Qt.point(90, 26)
        openingPoint = null
        reveals += 1
    }

    objectName: "duplicateGroupRow"
    // A press anywhere on the card hands the keys to the list (Delete, Space, the arrows): the mouse
    // areas take no focus themselves, and the keys would stay wherever they were before.
    function takeKeys() {
        if (row.ListView.view)
            row.ListView.view.forceActiveFocus(Qt.MouseFocusReason)
    }
    height: column.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: model.accessibleName

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.withAlpha(Theme.wash, 0.035)
        border.width: 1
        border.color: row.open ? Theme.withAlpha(Theme.accentInk, 0.5) : Theme.firmEdgeDefault
    }
    // The keyboard's focus ring, only while the list holds the keys.
    Rectangle {
        objectName: "duplicateGroupFocusRing"
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha(Theme.accentInk, 0.65)
        visible: row.model.focused && row.listFocused
    }

    Column {
        id: column
        width: parent.width

        Item {
            id: header
            objectName: "duplicateGroupHeader"
            width: parent.width
            height: 56
            Accessible.role: Accessible.Button
            Accessible.name: row.model.name
            Accessible.description: row.open ? qsTr("Collapse this group") : qsTr("Expand this group")
            Accessible.onPressAction: row.screen.toggleGroup(row.model.groupId)

            MouseArea {
                id: headerMouse
                anchors.fill: parent
                hoverEnabled: true
                onPressed: row.takeKeys()
                onClicked: (mouse) => {
                    row.openingPoint = row.open ? null : headerMouse.mapToItem(row, mouse.x, mouse.y)
                    row.screen.toggleGroup(row.model.groupId)
                }
            }
            Row {
                anchors { left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 12
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"; size: 12; weight: Font.DemiBold
                    color: Theme.textTertiary
                    rotation: row.open ? 90 : 0
                }
                DuplicateArtwork {
                    anchors.verticalCenter: parent.verticalCenter
                    side: 34; corner: 7
                    path: row.model.firstPath
                    kind: row.model.firstKind
                    hex: row.model.firstHex
                    symbol: row.model.firstSymbol
                    modified: row.model.firstModified
                    fileSize: row.model.firstBytes
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 12 - 34 - 96 - 24 - (badge.visible ? badge.width + 12 : 0) - 60
                    spacing: 2
                    Text {
                        objectName: "duplicateGroupName"
                        width: parent.width
                        text: row.model.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "duplicateGroupDetail"
                        width: parent.width
                        text: row.model.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                        font.pixelSize: Theme.fontFootnote
                        font.weight: Font.Medium
                    }
                }
                Row {
                    id: badge
                    objectName: "duplicateGroupBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.model.markedHere > 0
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "trash.fill"; size: 9; color: Theme.dangerTint }
                    Text {
                        text: row.model.markedText
                        textFormat: Text.PlainText
                        color: Theme.dangerTint
                        font.pixelSize: Theme.fontFootnote
                        font.weight: Font.Medium
                    }
                }
                Column {
                    objectName: "duplicateGroupReclaimable"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 96
                    spacing: 1
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: row.model.reclaimable
                        textFormat: Text.PlainText
                        color: Theme.accentInk
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.3
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: qsTr("reclaimable")
                        textFormat: Text.PlainText
                        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                PlainSymbolButton {
                    id: menuButton
                    objectName: "duplicateGroupMenuButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24; height: 22
                    symbol: "ellipsis"
                    tint: Theme.textSecond
                    label: qsTr("What to do with this group")
                    opacity: row.hovering || row.model.markedHere > 0 ? 1 : 0
                    onClicked: groupMenu.popup(menuButton, 0, menuButton.height)
                }
            }
            Basic.Menu {
                id: groupMenu
                objectName: "duplicateGroupMenu"
                Basic.MenuItem {
                    objectName: "duplicateGroupMenuMark"
                    text: row.model.menuMarkTitle
                    onTriggered: row.screen.groupMenuMark(row.model.groupId)
                }
                Basic.MenuSeparator { }
                Basic.MenuItem { text: qsTr("Preview"); onTriggered: row.screen.preview(row.model.firstPath) }
                Basic.MenuItem { text: qsTr("Get Info"); onTriggered: row.screen.inspect(row.model.groupId, row.model.firstPath) }
            }
        }
        Rectangle {
            visible: row.open
            width: parent.width
            height: 1
            color: Theme.firmEdgeSubtle
        }
        Column {
            visible: row.open
            width: parent.width
            topPadding: 5
            bottomPadding: 5
            Repeater {
                model: row.model.copies
                delegate: DuplicateCopyLine {
                    required property var modelData
                    x: 5
                    width: column.width - 10
                    copy: modelData
                    onPressedLine: row.takeKeys()
                    onToggle: row.screen.toggleCopy(row.model.groupId, modelData.path)
                    onClick: row.screen.clickCopy(row.model.groupId, modelData.path)
                    onInspect: row.screen.inspect(row.model.groupId, modelData.path)
                    onPreview: row.screen.preview(modelData.path)
                    onReveal: row.screen.reveal(modelData.path)
                }
            }
        }
    }

    DuplicateRevealEffect {
        objectName: "duplicateReveal"
        anchors { fill: parent; leftMargin: -reach; rightMargin: -reach; topMargin: -spread; bottomMargin: -spread }
        origin: row.revealPoint
        reach: 0.62 * row.width
        spread: 84
        token: row.reveals
        duration: 0.78
        Accessible.ignored: true
    }
}
