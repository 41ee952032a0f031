import QtQuick
import Quillmoor

// The dashboard's top bar, 54 points high: the first of five arrangements that fits its width (all
// controls; without search; without button texts; without the disk pill; the time range on a line of
// its own below, the bar then 88 high), a surface and a hairline
// once the page is scrolled, the jump menu under the jump button, and Ctrl+1...5, which jump to the
// first shown card of each category while the dashboard is on screen.
Item {
    id: bar
    property DashboardScreenModel screenModel
    property bool scrolled: false
    property bool isOnScreen: true
    property bool showsJump: false
    property real jumpOpenedAt: -1e9
    readonly property int arrangement: {
        const available = width - 28
        const made = rows.count   // re-read once the arrangements exist
        for (let i = 0; i < 4; ++i)
            if (rows.itemAt(i) && rows.itemAt(i).implicitWidth <= available)
                return i
        return 4
    }
    readonly property Item shownRow: rows.itemAt(arrangement)
    signal searchRequested()

    objectName: "dashboardTopBar"
    height: arrangement === 4 ? 88 : 54
    // Nothing of the bar draws beside the pane, whatever its width.
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.panel, 0.92)
        opacity: bar.scrolled ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.withAlpha(Theme.wash, bar.scrolled ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Repeater {
        id: rows
        model: [{ search: true, labels: true, disk: true }, { search: false, labels: true, disk: true },
                { search: false, labels: false, disk: true }, { search: false, labels: false, disk: false },
                { search: false, labels: false, disk: false, rangeBelow: true }]
        delegate: DashboardTopBarRow {
            required property var modelData
            required property int index
            x: 14
            width: bar.width - 28
            y: (54 - height) / 2
            visible: index === bar.arrangement
            screenModel: bar.screenModel
            search: modelData.search
            labels: modelData.labels
            disk: modelData.disk
            rangeShown: !modelData.rangeBelow
            onJumpClicked: bar.toggleJump()
            onSearchClicked: bar.searchRequested()
        }
    }

    RangePicker {
        objectName: "rangeBelow"
        x: 14
        y: 54
        visible: bar.arrangement === 4
        range: bar.screenModel.range
        onPicked: days => bar.screenModel.range = days
    }

    function toggleJump() {
        jumpOpenedAt = Date.now()
        showsJump = !showsJump
        if (showsJump)
            jumpMenu.sections = screenModel.jumpSections()
    }
    function choose(entryId) {
        showsJump = false
        screenModel.jumpTo(entryId)
    }

    // The catcher around the open menu: a click more than 0.35 s after opening closes it; either way
    // the click ends here.
    MouseArea {
        objectName: "jumpCatcher"
        visible: bar.showsJump
        parent: bar.parent
        anchors.fill: parent
        z: 99
        onClicked: if (Date.now() - bar.jumpOpenedAt > 350) bar.showsJump = false
    }
    JumpMenu {
        id: jumpMenu
        parent: bar.parent
        z: 100
        visible: bar.showsJump || opacity > 0
        opacity: bar.showsJump ? 1 : 0
        scale: bar.showsJump ? 1 : 0.96
        transformOrigin: Item.TopLeft
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 160; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: Theme.reduceMotion ? 0 : 180; easing.type: Easing.OutCubic } }
        x: bar.shownRow ? bar.shownRow.jumpButton.mapToItem(bar.parent, 0, 0).x : 0
        y: bar.shownRow ? bar.shownRow.jumpButton.mapToItem(bar.parent, 0, 0).y + 36 : 0
        onChosen: entryId => bar.choose(entryId)
    }
    Shortcut {
        sequence: "Escape"
        enabled: bar.showsJump
        onActivated: bar.showsJump = false
    }
    Repeater {
        model: 5
        delegate: Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: bar.isOnScreen
                onActivated: bar.screenModel.shortcut(index)
            }
        }
    }
}
