import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The dashboard's "Duplicates" card in one of five faces: idle (invite a scan), running (the living
// scan field behind the stage, counters, bar, stage chips and Stop), clean (nothing found), found (what
// the groups could free, the largest groups, freed over time, Review) and remembered (the stored
// summary of the last scan, Scan again). The picture (the bitmap with its cords and page edges, or the
// vector fan) stands at the right of the backdrop whenever no scan runs. Every copy of the card (the
// grid's, the lifted one) reads the same shared models through its own DuplicatesCardModel.
DashboardTile {
    id: card
    objectName: "duplicatesCard"
    glow: true
    horizontal: 20
    vertical: 20

    // The tile the card lays itself out for; the lifted copy sets it itself.
    property size tileSize: Tile.size
    readonly property alias model: cardModel
    readonly property string phase: cardModel.phase
    readonly property string variant: cardModel.variant
    readonly property bool small: variant === "small"
    readonly property bool sized: tileSize.width > 0
    readonly property real titleSize: sized && tileSize.width - 40 < 280 ? 20 : 24
    readonly property bool pictured: phase !== "running"
    readonly property real strength: phase === "idle" ? 0.75 : phase === "clean" ? 0.7 : 1

    DuplicatesCardModel {
        id: cardModel
        tileSize: card.tileSize
    }
    // The running scan's stage and Stop, read as the review's running view reads them.
    DuplicateScanProgressModel { id: scanProgress }

    // ---- The backdrop, out to the card's edge.
    Item {
        id: backdrop
        objectName: "duplicatesBackdrop"
        x: -card.horizontal
        y: -card.vertical
        width: card.width
        height: card.height
        enabled: false
        Accessible.ignored: true
        readonly property rect picture: cardModel.pictureRect

        CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
        Item {
            anchors.fill: parent
            visible: card.pictured
            PictureBranchesItem {
                anchors.fill: parent
                visible: cardModel.hasArt
                box: Qt.rect(backdrop.picture.x + 0.085 * backdrop.picture.width, backdrop.picture.y + 0.144 * backdrop.picture.width,
                             0.583 * backdrop.picture.width, 0.667 * backdrop.picture.width)
                strength: card.strength
                clear: [Qt.rect(faces.x + card.horizontal, faces.y + card.vertical + faces.height - faces.shownHeight,
                                faces.shownWidth, faces.shownHeight)]
            }
            CardPictureItem {
                objectName: "duplicatesPicture"
                anchors.fill: parent
                visible: cardModel.hasArt
                name: "duplicates-art"
                rect: backdrop.picture
                strength: card.strength
            }
            PageEdgesItem {
                anchors.fill: parent
                visible: cardModel.hasArt && available
                rect: backdrop.picture
                strength: card.strength
            }
            DuplicateFanItem {
                objectName: "duplicatesFan"
                anchors.fill: parent
                visible: !cardModel.hasArt
                zone: cardModel.zone
                strength: card.strength
            }
        }
        Loader {
            objectName: "scanFieldLoader"
            width: parent.width
            height: Math.max(parent.height - (card.small ? 118 : 200) + 20, 80)
            active: card.phase === "running"
            sourceComponent: ScanFieldItem {
                objectName: "duplicateScanField"
                stage: cardModel.stage
                fraction: cardModel.stageFraction
                groups: cardModel.groupsFound
                motion: Theme.animate
                cornerClear: true
            }
        }
        HorizonItem {
            anchors.fill: parent
            crown: 0
            radiusFactor: Infinity
            rimStrength: card.phase === "running" ? 0.8 : card.phase === "idle" || card.phase === "clean" ? 0.5 : 0.6
            glowHeight: card.phase === "running" ? 0.3 : card.phase === "idle" ? 0.16 : card.phase === "clean" ? 0.2 : 0.24
            cometX: -1
            ground: true
            strength: card.phase === "clean" ? 0.7 : 1
        }
    }

    // ---- Header.
    Text {
        id: eyebrow
        objectName: "duplicatesEyebrow"
        width: parent.width
        text: cardModel.eyebrow
        textFormat: Text.PlainText
        color: Theme.textSecond
        font.pixelSize: card.small ? 10 : 11
        font.weight: Font.DemiBold
        font.letterSpacing: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(font.pixelSize * 0.7)
        elide: Text.ElideRight
    }

    // ---- The face of the phase, in the bottom-leading corner.
    Item {
        id: faces
        y: eyebrow.height + (card.small ? 8 : 12)
        width: parent.width
        height: parent.height - y
        readonly property Item shown: card.phase === "idle" ? idleFace : card.phase === "running" ? runningFace
                                    : card.phase === "clean" ? cleanFace : card.phase === "found" ? foundFace : rememberedFace
        readonly property real shownWidth: shown ? shown.width : 0
        readonly property real shownHeight: shown ? shown.height : 0

        component Face: Column {
            required property string name
            readonly property bool current: card.phase === name
            anchors.bottom: parent.bottom
            width: parent.width
            visible: opacity > 0
            opacity: current ? 1 : 0
            scale: current ? 1 : 0.98
            Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 280; easing.type: Easing.InOutQuad } }
            Behavior on scale { enabled: Theme.animate; NumberAnimation { duration: 280; easing.type: Easing.InOutQuad } }
        }
        component ScanPill: NeonPill {
            kind: "button"
            actionable: true
            fill: false
            onClicked: cardModel.scan()
        }
        component FigureBlock: Column {
            property string value
            // The stamp line's forms, longest first: the first that fits two lines is shown.
            property var lines: []
            property bool exact
            spacing: 3
            width: Math.min(parent ? parent.width : 0, cardModel.textLimit)
            Text {
                objectName: "duplicatesFigure"
                width: parent.width
                text: parent.value
                textFormat: Text.PlainText
                color: Theme.accentInk
                font.pixelSize: card.small ? 30 : 42
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(font.pixelSize * 0.6)
            }
            Text {
                text: qsTr("in extra copies")
                color: Theme.textSecond
                font.pixelSize: card.small ? 11 : 13
            }
            Text {
                objectName: "duplicatesStampLine"
                visible: !card.small && text.length > 0
                width: parent.width
                text: cardModel.fitLine(parent.lines, width, font)
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            ProvenanceTag {
                visible: !card.small && parent.exact
                confidence: "exact"
                note: qsTr("Byte-for-byte match")
            }
            StaleBadge { visible: !card.small && cardModel.showsStale }
        }
        component StaleBadge: TilePill {
            id: tipOwner
            objectName: "duplicatesStaleBadge"
            text: qsTr("Duplicate scan is out of date")
            tint: Theme.warningTint
            PlainToolTip {
                text: cardModel.staleHelp
                visible: staleHover.hovered
                delay: 600
            }
            HoverHandler { id: staleHover }
        }

        Face {
            id: idleFace
            name: "idle"
            objectName: "duplicatesIdleFace"
            spacing: 10
            width: card.variant === "wide" ? Math.min(380, parent.width) : parent.width
            Text {
                visible: !card.small
                width: parent.width
                text: qsTr("Find what’s taking space twice.")
                color: Theme.textPrimary
                font.pixelSize: card.titleSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            Text {
                visible: !card.small
                width: parent.width
                text: qsTr("Size first, then a sample, then byte for byte. Nothing is removed for you.")
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            ScanPill {
                objectName: "duplicatesScanPill"
                text: card.small ? qsTr("Scan") : qsTr("Scan for duplicates")
                pillHeight: card.small ? 30 : 36
            }
        }

        Face {
            id: runningFace
            name: "running"
            objectName: "duplicatesRunningFace"
            spacing: 12
            Column {
                width: parent.width
                spacing: 3
                Text {
                    objectName: "duplicatesStageMessage"
                    width: parent.width
                    text: cardModel.stageMessage
                    color: Theme.textPrimary
                    font.pixelSize: card.small ? 12 : 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Text {
                    visible: !card.small
                    text: cardModel.counters
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontFootnote
                }
                Text {
                    visible: !card.small
                    width: parent.width
                    text: cardModel.currentName
                    textFormat: Text.PlainText
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                    elide: Text.ElideMiddle
                }
            }
            StripedProgress {
                objectName: "duplicatesBar"
                width: parent.width
                barHeight: card.small ? 14 : 18
                stripeWidth: 8
                fraction: cardModel.barFraction
                label: card.small ? "" : cardModel.stageWord
            }
            DuplicateStageChips {
                objectName: "duplicatesStageChips"
                visible: !card.small
                stage: scanProgress.stage
            }
            Item {
                width: parent.width
                height: 24
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    Rectangle {
                        objectName: "duplicatesGroupsSoFar"
                        visible: cardModel.groupsFound > 0 && !card.small
                        height: 20
                        width: soFar.implicitWidth + 16
                        radius: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.accentSoft
                        Text {
                            id: soFar
                            anchors.centerIn: parent
                            text: cardModel.groupsLine
                            color: Theme.accentInk
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.Medium
                        }
                    }
                    SecondaryButton {
                        id: tipOwner2
                        objectName: "duplicatesStop"
                        text: qsTr("Stop")
                        height: 24
                        leftPadding: 11
                        rightPadding: 11
                        font.pixelSize: Theme.fontFootnote
                        font.weight: Font.Medium
                        PlainToolTip {
                            text: qsTr("Stop the scan. Nothing has been changed on disk.")
                            visible: tipOwner2.hovered
                            delay: 600
                        }
                        onClicked: scanProgress.stop()
                    }
                }
            }
        }

        Face {
            id: cleanFace
            name: "clean"
            objectName: "duplicatesCleanFace"
            spacing: 10
            GlowDot { diameter: 10; good: true; width: 10; height: 10 }
            Text {
                width: parent.width
                text: qsTr("Nothing is taking space twice.")
                color: Theme.textPrimary
                font.pixelSize: card.small ? 17 : card.titleSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            Text {
                objectName: "duplicatesCleanDetail"
                visible: !card.small
                width: parent.width
                text: cardModel.cleanDetail
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            StaleBadge { visible: !card.small && cardModel.showsStale }
        }

        Face {
            id: foundFace
            name: "found"
            objectName: "duplicatesFoundFace"
            spacing: 12
            readonly property bool wide: card.variant === "wide"
            readonly property real leftWidth: wide ? (card.sized ? Math.min((card.tileSize.width - 40) * 0.34, 400) : 102) : width
            Grid {
                columns: foundFace.wide ? 2 : 1
                columnSpacing: 24
                rowSpacing: 12
                Column {
                    id: foundLeft
                    width: foundFace.leftWidth
                    spacing: 12
                    FigureBlock {
                        value: cardModel.figure
                        lines: cardModel.stampForms
                        exact: true
                    }
                }
                Row {
                    id: foundRight
                    spacing: 16
                    Column {
                        spacing: 6
                        width: foundFace.wide ? Math.max(0, foundFace.width - foundFace.leftWidth - 24 - (cardModel.showsFreed ? freedPanel.width + 16 : 0))
                                              : foundFace.width
                        Repeater {
                            model: cardModel.rows
                            delegate: GlassRow {
                                id: tipOwner3
                                required property var modelData
                                objectName: "duplicatesGroupRow"
                                width: parent.width
                                height: 48
                                number: modelData.number
                                title: modelData.title
                                detail: modelData.detail
                                value: modelData.value
                                PlainToolTip {
                                    text: tipOwner3.modelData.path
                                    visible: rowHover.hovered
                                    delay: 600
                                }
                                HoverHandler { id: rowHover }
                            }
                        }
                        InnerPanel {
                            id: freedPanel
                            objectName: "duplicatesFreedPanel"
                            visible: cardModel.showsFreed && !foundFace.wide
                            width: parent.width
                            height: 56 + 44
                            title: qsTr("Freed over time")
                            glow: cardModel.freed.length > 0 ? 0.7 : 0.3
                            padding: 12
                            MiniLine {
                                width: parent.width
                                height: 56
                                values: cardModel.freed
                                gridlines: 3
                                endDot: true
                                good: true
                                emptyText: qsTr("Nothing freed yet — review the groups to start.")
                            }
                        }
                    }
                }
            }
            NeonPill {
                objectName: "duplicatesReviewPill"
                text: cardModel.reviewPill
                symbol: "checklist"
                kind: "button"
                actionable: true
                pillHeight: card.small ? 30 : 34
                onClicked: cardModel.openReview()
            }
        }

        Face {
            id: rememberedFace
            name: "remembered"
            objectName: "duplicatesRememberedFace"
            spacing: 10
            FigureBlock {
                value: cardModel.rememberedFigure
                lines: cardModel.rememberedForms
                exact: false
            }
            ProvenanceTag {
                confidence: "observed"
                note: cardModel.asOf
            }
            Text {
                visible: !card.small && !(card.sized && card.tileSize.width < 460)
                width: Math.min(parent.width, cardModel.textLimit)
                text: qsTr("The review needs a fresh scan; nothing from the last one is kept in memory.")
                color: Theme.withAlpha(Theme.textPrimary, 0.9)
                font.pixelSize: Theme.fontFootnote
                wrapMode: Text.Wrap
                maximumLineCount: 4
            }
            ScanPill {
                id: tipOwner4
                objectName: "duplicatesRescanPill"
                text: qsTr("Scan for duplicates again")
                symbol: "arrow.clockwise"
                pillHeight: card.small ? 30 : 34
                PlainToolTip {
                    text: qsTr("The review needs a fresh scan; nothing from the last one is kept in memory.")
                    visible: tipOwner4.hovering
                    delay: 600
                }
            }
        }
    }
}
