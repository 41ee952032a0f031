import QtQuick
import QtQuick.Controls
import Quillmoor

// How old the user's files are: one row per age range holding files (the largest lit in green, a
// year and older in grey), as many as the height holds, youngest first; ghost rows before ages are
// known. A row opens the files of its range. Behind it the age light, brighter in a small tile, which
// also shows the beams of the ranges.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    readonly property var rows: cards.ageRows
    title: qsTr("How old your files are")
    subtitle: cards.ageSubtitle
    objectName: "fileAgeCard"
    // The not-opened list's popover is open.
    property bool notOpenedOpen: false
    tone: "plain"

    // Behind the card: its atmosphere, the age light (dim before ages are known, bright on a small
    // tile) and, on a small tile with ages, the beams that stand in for the rows.
    backdrop: Component {
        Item {
            CardArtModel { id: ageArt }
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1.0 }
            AgeGlowItem {
                objectName: "ageGlow"
                anchors.fill: parent
                fresh: ageArt.fresh
                strength: card.cards.ageKnown ? 1 : 0.35
                bright: card.variant === "small"
            }
            AgeBeamsItem {
                objectName: "ageBeams"
                visible: card.variant === "small" && card.cards.ageKnown
                anchors.fill: parent
                anchors.topMargin: parent.height * 0.35
                bytes: ageArt.ageBytes
            }
        }
    }
    trailing: card.cards.ageKnown ? measured : null
    Component { id: measured; TilePill { objectName: "measuredPill"; text: qsTr("Measured"); tint: Theme.dashboardHighlight } }
    figure: card.cards.ageFigure.length > 0 ? ageFigure : null
    Component {
        id: ageFigure
        TileFigure { objectName: "ageFigure"; value: card.cards.ageFigure; caption: card.cards.ageCaption; variant: card.variant }
    }
    // The share written this week, or the empty note.
    mini: Component {
        Item {
            EmptyLine {
                visible: card.rows.length === 0
                width: parent.width
                anchors.bottom: parent.bottom
                text: qsTr("Nothing here yet — file ages appear after the first scan.")
            }
            Text {
                objectName: "ageMini"
                visible: card.rows.length > 0
                width: parent.width
                anchors.bottom: parent.bottom
                text: card.cards.ageMini
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
                font.weight: Font.Medium
            }
        }
    }
    main: Component {
        Item {
            id: area
            clip: true
            readonly property var plan: card.cards.agePlan(width, height)
            // Before any range holds files: the note over ghost rows.
            Column {
                visible: card.rows.length === 0
                width: parent.width
                spacing: 14
                EmptyLine {
                    width: parent.width
                    text: qsTr("Nothing here yet — file ages appear after the first scan.")
                }
                GhostRows {
                    width: parent.width
                    count: area.plan.rows
                    rowHeight: area.plan.rowHeight
                    strength: 0.35
                }
            }
            Column {
                visible: card.rows.length > 0
                width: parent.width
                spacing: 4
                Repeater {
                    model: card.rows.slice(0, area.plan.rows)
                    delegate: Item {
                        id: row
                        required property var modelData
                        objectName: "ageRow:" + modelData.bucket
                        width: area.width
                        height: area.plan.rowHeight
                        GlassRowPlate { anchors.fill: parent; lit: row.modelData.lit; hovering: hover.hovered }
                        // Left to right, 12 apart, inside 6 at the sides: the dot and the range (104
                        // wide), the bar, on a wide card the file count (60), the bytes (70) and, on a
                        // wide card, the share (40).
                        Row {
                            objectName: "ageRowCells"
                            x: 6
                            width: row.width - 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Row {
                                id: rangeCell
                                // 104 wide, narrower in a row too short for it, the bar, the bytes and
                                // (wide) the count and share, so the bytes are never cut.
                                width: Math.max(48, Math.min(104, parent.width - 40 - 12 - 70 - 12 - (area.plan.detailed ? 60 + 12 + 40 + 12 : 0)))
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Item {
                                    width: 12; height: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    GlowDot {
                                        anchors.centerIn: parent
                                        diameter: 4 + 4 * row.modelData.fraction
                                        strength: 0.35 + 0.65 * row.modelData.fraction
                                    }
                                }
                                Text {
                                    objectName: "ageRowLabel"
                                    width: rangeCell.width - 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 10
                                    color: Theme.textPrimary
                                    opacity: row.modelData.lit ? 1 : 0.85
                                    font.pixelSize: Theme.fontCallout // 12.5 rounded: pixel sizes are whole
                                    font.weight: row.modelData.lit ? Font.DemiBold : Font.Normal
                                }
                            }
                            Rectangle {
                                id: track
                                objectName: "ageRowBar"
                                width: Math.max(0, parent.width - rangeCell.width - 12 - 70 - 12 - (area.plan.detailed ? 60 + 12 + 40 + 12 : 0))
                                height: 9; radius: 4.5
                                anchors.verticalCenter: parent.verticalCenter
                                color: Theme.withAlpha(Theme.wash, 0.08)
                                Rectangle {
                                    width: parent.width * row.modelData.fraction
                                    height: parent.height; radius: parent.radius
                                    color: row.modelData.tint.length > 0 ? row.modelData.tint : Theme.accent
                                }
                            }
                            Text {
                                objectName: "ageRowCount"
                                visible: area.plan.detailed
                                width: 60
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.files
                                textFormat: Text.PlainText
                                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                                font.pixelSize: Theme.fontFootnote
                            }
                            Text {
                                id: bytesText
                                objectName: "ageRowBytes"
                                width: 70
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.bytes
                                textFormat: Text.PlainText
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 9
                                color: row.modelData.lit ? Theme.dashboardHighlight : Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                font.weight: row.modelData.lit ? Font.DemiBold : Font.Normal
                            }
                            Text {
                                objectName: "ageRowShare"
                                visible: area.plan.detailed
                                width: 40
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.share
                                textFormat: Text.PlainText
                                color: Theme.textSecond
                                font.pixelSize: Theme.fontFootnote
                            }
                        }
                        HoverHandler { id: hover }
                        PlainToolTip {
                            visible: hover.hovered
                            delay: 700
                            text: row.modelData.tooltip
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: row.modelData.label
                        MouseArea { anchors.fill: parent; onClicked: card.cards.showAge(row.modelData.bucket) }
                    }
                }
            }
            // Files not opened in over a year, and how many large files have a known last-opened date.
            Item {
                id: notOpenedRow
                objectName: "notOpenedRow"
                readonly property var info: card.cards.notOpened
                readonly property bool pressable: info.count > 0
                visible: card.cards.ageKnown && area.plan.notOpenedRow
                y: parent.height - height
                width: parent.width
                height: 50
                GlassRowPlate { anchors.fill: parent; lit: false; hovering: notOpenedHover.hovered || card.notOpenedOpen }
                Column {
                    x: 8; y: 6
                    width: parent.width - 16
                    spacing: 2
                    Row {
                        width: parent.width
                        spacing: 8
                        Text {
                            text: notOpenedRow.info.title
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontCallout // 12.5 rounded: pixel sizes are whole
                            font.weight: Font.Medium
                        }
                        ProvenanceTag { confidence: "observed"; compact: false }
                    }
                    Text {
                        width: parent.width
                        text: notOpenedRow.info.line
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                        font.pixelSize: Theme.fontFootnote // 10.5 rounded
                    }
                }
                Text {
                    visible: notOpenedRow.pressable
                    anchors.right: parent.right; anchors.rightMargin: 22
                    y: 8
                    text: notOpenedRow.info.bytes
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: notOpenedRow.pressable
                    anchors.right: parent.right; anchors.rightMargin: 8
                    y: 9
                    text: "›"
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                    font.weight: Font.Bold
                }
                HoverHandler { id: notOpenedHover }
                Accessible.role: Accessible.Button
                Accessible.name: notOpenedRow.info.title
                MouseArea {
                    anchors.fill: parent
                    enabled: notOpenedRow.pressable
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.notOpenedOpen = true
                }
                Popup {
                    objectName: "notOpenedSheet"
                    // Takes the keys while open, so that Escape closes it (not what lies under it).
                    focus: true
                    y: notOpenedRow.height + 6
                    modal: true
                    padding: 0
                    visible: card.notOpenedOpen
                    onClosed: card.notOpenedOpen = false
                    background: Item {}
                    contentItem: Loader {
                        focus: true
                        active: card.notOpenedOpen
                        sourceComponent: FileListSheet {
                            objectName: "fileListSheet"
                            listId: notOpenedRow.info.list
                            focus: true
                            onClose: card.notOpenedOpen = false
                        }
                    }
                }
            }
        }
    }
}
