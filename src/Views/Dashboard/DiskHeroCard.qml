import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmoor

// The disk hero: the selected volume's name and size with a crescent of its used share, the deck of
// disk cards (the volume, its indexed and unindexed parts, the startup disk and, on request, the other
// mounted disks), the recently modified list with its day timeline beside or below it, and the two
// actions (Reindex, or the scan's count while the index scans; Find duplicates). The tile's size picks
// the layout (DiskDeck::heroLayout): a small tile shows only the used figure over a large crescent;
// short tiles show only the front card; below 190 points of room the list gives way to the period
// chips and a one-line summary.
DashboardTile {
    id: card
    property DashboardScreenModel screenModel
    property StorageChartsModel charts
    objectName: "diskTile"
    tone: "promo"

    // The grid's tile size; outside a grid (the first scan's page, a gallery) the card's own.
    readonly property size tileSize: Tile.size.width > 0 && Tile.size.height > 0 ? Tile.size : Qt.size(width, height)
    readonly property var plan: deck.layout
    readonly property bool small: plan.variant === "small"
    readonly property bool wide: plan.variant === "wide"
    readonly property real columnWidth: wide ? plan.columnWidth : width - 40
    readonly property real actionsHeight: 36
    readonly property real headerBottom: 44
    readonly property real regionTop: (actions.visible ? actions.y + actions.height : stack.y + stack.height) + plan.spacing
    readonly property alias deckModel: deck
    readonly property color muted: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    // Text straight on the wash follows the title's ink: on a light accent the dark ink, softened
    // for the quieter lines; on a dark one the palette's own colours.
    // `washInk` is the deck's ink for the accent's wash (a holder may set another wash's ink).
    property color washInk: deck.titleInk
    readonly property bool darkInk: washInk.hslLightness < 0.5
    readonly property color onWash: darkInk ? washInk : Theme.textPrimary
    readonly property color onWashSecond: darkInk ? Theme.withAlpha(washInk, 0.78) : Theme.textSecond
    readonly property color onWashMuted: darkInk ? Theme.withAlpha(washInk, 0.62) : card.muted

    CardArtModel { id: timelineDays }
    DiskDeckModel {
        id: deck
        tileSize: card.tileSize
        room: card.wide ? card.height - 20 : Math.max(0, card.height - 20 - card.regionTop)
    }

    // The title, inked for the accent wash under it (white, or the dark ink on a light accent).
    Text {
        objectName: "diskTitle"
        visible: !card.small
        x: 20
        anchors.verticalCenter: headerExtras.verticalCenter
        width: Math.min(implicitWidth, headerExtras.x - x - 8)
        text: qsTr("Your disk")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: card.washInk
        font.pixelSize: Theme.fontTitle3
        font.weight: Font.Medium
    }
    // Header extras: the toggle of the other disks, the total pill and the crescent.
    Row {
        id: headerExtras
        visible: !card.small
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 10
        spacing: 8
        PrimaryButton {
            id: tipOwner
            objectName: "externalToggle"
            visible: deck.offersToggle
            implicitHeight: 28
            text: deck.showsOthers ? qsTr("Hide external disks") : qsTr("Show external disks")
            PlainToolTip {
                visible: tipOwner.hovered
                delay: 700
                text: deck.showsOthers ? qsTr("Hide the other disks") : qsTr("Show the other connected disks")
            }
            onClicked: deck.showsOthers = !deck.showsOthers
        }
        TilePill { objectName: "diskTotalPill"; anchors.verticalCenter: parent.verticalCenter; text: deck.totalText; ink: card.onWashSecond }
        Crescent {
            objectName: "diskCrescent"
            diameter: 34
            litShare: deck.usedShare
        }
    }

    Item {
        id: stack
        objectName: "diskStack"
        visible: !card.small
        x: 20; y: card.headerBottom + card.plan.spacing
        width: card.columnWidth
        // The whole deck, or on a short tile the front card alone.
        height: card.plan.fullDeck ? deck.stackHeight : card.plan.cardHeight
        Repeater {
            // Keyed by the cards' identities, so each card keeps its item (and its spring) as the
            // deck reorders.
            model: deck.cardKeys
            delegate: DiskFace { deck: card.deckModel; info: card.deckModel.cards[index] || ({}); frontOnly: !card.plan.fullDeck }
        }
    }

    // The small tile's figure: the used bytes over the total, a large crescent behind.
    Crescent {
        objectName: "diskSmallCrescent"
        visible: card.small
        x: card.width - width - 10; y: 14
        diameter: 104
        litShare: deck.usedShare
    }
    Text {
        objectName: "diskSmallLabel"
        visible: card.small
        x: 20; y: 20
        text: qsTr("Your disk")
        color: card.onWashSecond
        font.pixelSize: Theme.fontCallout
        font.weight: Font.Medium
    }
    ElementFigure {
        objectName: "diskSmallFigure"
        visible: card.small
        x: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        room: card.width - 40
        value: deck.usedBytesText
        caption: deck.usedOfText
        variant: "small"
        hero: true
        captionSize: 12.5
    }

    // Recently modified: beside the deck on a wide card, below it otherwise.
    Column {
        id: recent
        objectName: "recentList"
        // The stacked layout's compact summary when the room is short of a list: the chips and one line.
        readonly property bool compact: !card.wide && !deck.roomForList
        visible: !card.small
        x: card.wide ? card.columnWidth + 44 : 20
        y: card.wide ? 46 : card.regionTop
        width: card.wide ? card.width - x - 20 : card.width - 40
        spacing: compact ? 8 : 10
        // The title, the disk's name when the tile has room for it, and the expand button at the end.
        Item {
            visible: !recent.compact
            width: parent.width
            height: Math.max(recentTitle.implicitHeight, recentToggle.visible ? recentToggle.implicitHeight : 0)
            Text {
                id: recentTitle
                objectName: "recentTitle"
                anchors.baseline: recentDisk.baseline
                width: Math.min(implicitWidth, parent.width - (recentToggle.visible ? recentToggle.width + 8 : 0))
                text: qsTr("Recently modified")
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                color: card.washInk // on the same wash as the card's title
                font.pixelSize: Theme.fontTitle3
                font.weight: Font.Medium
            }
            Text {
                id: recentDisk
                objectName: "recentDiskName"
                visible: card.width === 0 || card.width >= 400
                x: recentTitle.width + 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                width: Math.max(0, (recentToggle.visible ? recentToggle.x - 8 : parent.width) - x)
                text: deck.diskTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.onWashMuted
                font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
            }
            PlainTextButton {
                id: recentToggle
                objectName: "recentToggle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: deck.offersMore
                text: deck.showsAll ? qsTr("Show fewer") : qsTr("View all")
                onClicked: deck.showsAll = !deck.showsAll
            }
        }
        // The period chips: each window's title over its count of changed files ("–" without figures).
        Row {
            id: chips
            width: parent.width
            spacing: 8
            visible: deck.frontKey !== "system"
            Repeater {
                model: deck.chips
                delegate: Rectangle {
                    required property var modelData
                    objectName: "recentChip" + modelData.days
                    width: (chips.width - 16) / 3
                    height: chipColumn.implicitHeight + 18
                    radius: 14
                    color: modelData.selected ? Theme.withAlpha(Theme.accent, 0.14) : Theme.withAlpha(Theme.wash, 0.04)
                    border.width: 1
                    border.color: modelData.selected ? Theme.withAlpha(Theme.accentInk, 0.7) : Theme.withAlpha(Theme.wash, 0.06)
                    Column {
                        id: chipColumn
                        x: 12; y: 9
                        width: parent.width - 24
                        spacing: 3
                        Text {
                            text: parent.parent.modelData.label
                            color: !parent.parent.modelData.selected ? card.onWashMuted : card.darkInk ? card.onWash : Theme.accentInk
                            font.pixelSize: Theme.fontFootnote
                            elide: Text.ElideRight
                            width: parent.width
                        }
                        Text {
                            objectName: "recentChipCount"
                            text: parent.parent.modelData.count
                            color: card.onWash
                            font.pixelSize: Theme.fontTitle3
                        }
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: deck.days = parent.modelData.days }
                }
            }
        }
        // The last thirty days, the chosen window lit.
        DayTimelineItem {
            objectName: "diskTimeline"
            visible: deck.frontKey !== "system" && !recent.compact
            width: parent.width
            height: 36
            Accessible.ignored: true
            files: timelineDays.dayFiles
            dayBytes: timelineDays.dayBytes
            window: deck.days
            strength: 1
        }
        Text {
            objectName: "recentSummary"
            visible: text.length > 0
            width: parent.width
            text: deck.recentSummary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            color: card.onWashSecond
            font.pixelSize: Theme.fontBody
        }
        // The compact summary's note when the window has no figures.
        Text {
            objectName: "recentCompactNote"
            visible: recent.compact && deck.recentSummary.length === 0
            width: parent.width
            text: deck.emptyNote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: card.onWashMuted
            font.pixelSize: Theme.fontBody
        }
        Text {
            objectName: "recentNote"
            visible: deck.recentNote.length > 0 && !recent.compact
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            text: deck.recentNote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: card.onWashMuted
            font.pixelSize: Theme.fontBody
        }
        Column {
            visible: !recent.compact
            width: parent.width
            spacing: 8
            Repeater {
                model: deck.recentRows
                delegate: GlassRow {
                    id: tipOwner2
                    required property var modelData
                    required property int index
                    objectName: "recentRow" + index
                    width: recent.width
                    height: 50
                    title: modelData.title
                    detail: modelData.detail
                    titleColor: card.onWash
                    detailColor: card.onWashMuted
                    valueColor: modelData.lit ? card.onWash : card.onWashSecond
                    value: modelData.value
                    lit: modelData.lit
                    PlainToolTip {
                        visible: rowHover.hovered
                        delay: 700
                        text: tipOwner2.modelData.help
                    }
                    HoverHandler { id: rowHover }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: deck.openRecent(parent.index) }
                }
            }
            EmptyLine {
                objectName: "recentEmpty"
                visible: deck.showsEmptyNote
                width: parent.width
                text: deck.emptyNote
            }
        }
        Text {
            objectName: "recentFootnote"
            visible: text.length > 0 && !recent.compact
            width: parent.width
            text: deck.footnote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: card.darkInk ? card.onWashMuted : Theme.textQuaternary
            font.pixelSize: Theme.fontFootnote // 10.5 rounded: pixel sizes are whole
        }
    }

    // The actions, under the deck when the tile is tall enough.
    RowLayout {
        id: actions
        objectName: "heroActions"
        x: 20
        y: stack.y + stack.height + card.plan.spacing
        width: card.columnWidth
        height: card.actionsHeight
        visible: card.plan.actions && !card.small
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
                    font.pixelSize: Theme.fontFootnote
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
            id: tipOwner3
            objectName: "heroFindDuplicates"
            Layout.fillWidth: true
            implicitHeight: card.actionsHeight
            enabled: !card.screenModel.duplicatesBusy
            text: card.screenModel.duplicatesBusy ? qsTr("Comparing…") : qsTr("Find duplicates")
            PlainToolTip {
                visible: tipOwner3.hovered
                delay: 700
                text: card.screenModel.duplicatesBusy ? qsTr("A scan is running. Go to it.")
                                                      : qsTr("Compare indexed files byte for byte. Nothing is ever removed for you.")
            }
            onClicked: card.screenModel.findDuplicates()
        }
    }
}
