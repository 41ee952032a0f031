import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmoor

// The disk hero: the selected volume's name and size with a crescent of its used share, the deck of
// disk cards (the volume, its indexed and unindexed parts, the startup disk and, on request, the other
// mounted disks), the recently modified list with its day timeline beside or below it, and the two
// actions (Reindex, or the scan's count while the index scans; Find duplicates).
DashboardTile {
    id: card
    property DashboardScreenModel screenModel
    property StorageChartsModel charts
    title: deck.diskTitle.length > 0 ? deck.diskTitle : qsTr("Your disk")
    symbol: screenModel.diskIsBoot ? "internaldrive" : "externaldrive"
    objectName: "diskTile"
    tone: "promo"

    readonly property bool wide: width >= 620
    readonly property real columnWidth: wide ? Math.max(300, Math.min(420, width * 0.36)) : width - 40
    readonly property real actionsHeight: 36
    readonly property alias deckModel: deck

    CardArtModel { id: timelineDays }
    DiskDeckModel {
        id: deck
        room: card.wide ? card.height - 20 : Math.max(0, card.height - stack.y - stack.height - card.actionsHeight - 36)
    }

    // Header extras: the toggle of the other disks, the total pill and the crescent.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 10
        spacing: 8
        PrimaryButton {
            objectName: "externalToggle"
            visible: deck.offersToggle
            implicitHeight: 28
            text: deck.showsOthers ? qsTr("Hide external disks") : qsTr("Show external disks")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: deck.showsOthers ? qsTr("Hide the other disks") : qsTr("Show the other connected disks")
            onClicked: deck.showsOthers = !deck.showsOthers
        }
        TilePill { anchors.verticalCenter: parent.verticalCenter; text: deck.totalText }
        Crescent {
            objectName: "diskCrescent"
            diameter: 34
            litShare: deck.usedShare
        }
    }

    Item {
        id: stack
        objectName: "diskStack"
        x: 20; y: 52
        width: card.columnWidth
        height: deck.stackHeight
        Repeater {
            // Keyed by the cards' identities, so each card keeps its item (and its spring) as the
            // deck reorders.
            model: deck.cardKeys
            delegate: DiskFace { deck: card.deckModel; info: card.deckModel.cards[index] || ({}) }
        }
    }

    // Recently modified: beside the deck on a wide card, below it otherwise.
    Column {
        id: recent
        objectName: "recentList"
        readonly property bool shown: card.wide || deck.room >= 60
        visible: shown
        x: card.wide ? card.columnWidth + 44 : 20
        y: card.wide ? 46 : stack.y + stack.height + 14
        width: card.wide ? card.width - x - 20 : card.width - 40
        spacing: 10
        Row {
            width: parent.width
            spacing: 8
            Text { text: qsTr("Recently modified"); color: Theme.textPrimary; font.pixelSize: 15; font.weight: Font.Medium }
            Item { width: Math.max(0, recent.width - 260); height: 1 }
            PlainTextButton {
                objectName: "recentToggle"
                visible: deck.offersMore
                text: deck.showsAll ? qsTr("Show fewer") : qsTr("View all")
                onClicked: deck.showsAll = !deck.showsAll
            }
        }
        Row {
            spacing: 6
            visible: deck.frontKey !== "system"
            Repeater {
                model: deck.chips
                delegate: Rectangle {
                    required property var modelData
                    objectName: "recentChip" + modelData.days
                    width: chipText.implicitWidth + 16; height: 24; radius: 12
                    color: modelData.selected ? Theme.withAlpha(Theme.accent, 0.35) : Theme.control
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData.label + "  " + parent.modelData.count
                        color: parent.modelData.selected ? Theme.textPrimary : Theme.textSecond
                        font.pixelSize: 11
                    }
                    MouseArea { anchors.fill: parent; onClicked: deck.days = parent.modelData.days }
                }
            }
        }
        // The last thirty days, the chosen window lit.
        DayTimelineItem {
            objectName: "diskTimeline"
            visible: deck.frontKey !== "system"
            width: parent.width
            height: 36
            Accessible.ignored: true
            files: timelineDays.dayFiles
            dayBytes: timelineDays.dayBytes
            window: deck.days
            strength: 1
        }
        Text {
            objectName: "recentNote"
            visible: deck.recentNote.length > 0
            width: parent.width
            text: deck.recentNote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.textTertiary
            font.pixelSize: 12
        }
        Repeater {
            model: deck.recentNote.length > 0 ? [] : deck.recentRows
            delegate: GlassRow {
                required property var modelData
                required property int index
                objectName: "recentRow" + index
                width: recent.width
                height: 50
                title: modelData.title
                detail: modelData.detail
                lit: modelData.lit
                MouseArea { anchors.fill: parent; onClicked: deck.openRecent(parent.index) }
            }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: card.columnWidth
        visible: card.height >= stack.y + stack.height + card.actionsHeight + 30
        spacing: 10
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: card.actionsHeight
            visible: card.screenModel.isScanning
            Row {
                anchors.centerIn: parent
                spacing: 7
                TurningArc { width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "heroScanCount"
                    text: card.screenModel.scanCountText
                    color: Theme.textSecond
                    font.pixelSize: 11
                }
            }
        }
        SecondaryButton {
            objectName: "heroReindex"
            visible: !card.screenModel.isScanning
            Layout.fillWidth: true
            implicitHeight: card.actionsHeight
            text: qsTr("Reindex")
            onClicked: card.screenModel.reindex()
        }
        PrimaryButton {
            objectName: "heroFindDuplicates"
            Layout.fillWidth: true
            implicitHeight: card.actionsHeight
            enabled: !card.screenModel.duplicatesBusy
            text: card.screenModel.duplicatesBusy ? qsTr("Comparing…") : qsTr("Find duplicates")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: card.screenModel.duplicatesBusy ? qsTr("A scan is running. Go to it.")
                                                          : qsTr("Compare indexed files byte for byte. Nothing is ever removed for you.")
            onClicked: card.screenModel.findDuplicates()
        }
    }
}
