import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// The sheet of one copy of a duplicate group: a live preview of it (or the note that it is gone), where
// it lives and when it changed, what the file is (with the media facts of a song or film), every copy
// of the group with this one highlighted, "Show in folder" and the mark button. It follows the review's marks while open and never closes itself.
Rectangle {
    id: sheet
    property DuplicateReviewScreen screen
    readonly property var info: screen ? screen.inspector : ({})
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    objectName: "duplicateInspector"
    width: 860
    height: 560
    color: Theme.panel
    radius: 12
    clip: true

    Rectangle {
        id: header
        width: parent.width
        height: 52
        color: Theme.panelRaised
        Row {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 10
            DuplicateArtwork {
                anchors.verticalCenter: parent.verticalCenter
                side: 28; corner: 6
                path: sheet.info.path ?? ""
                kind: sheet.info.kind ?? 7
                hex: sheet.info.kindHex ?? 0x9A9A9A
                symbol: sheet.info.kindSymbol ?? "doc.fill"
                modified: sheet.info.modified
                fileSize: sheet.info.bytes ?? 0
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "duplicateInspectorName"
                    width: Math.min(implicitWidth, sheet.width - 140)
                    text: sheet.info.name ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                }
                Text { text: sheet.info.count ?? ""; textFormat: Text.PlainText; color: sheet.quiet; font.pixelSize: Theme.fontFootnote }
            }
        }
        CircleButton {
            objectName: "duplicateInspectorClose"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            symbol: "xmark"; size: 28; glyph: 12
            tint: Theme.textSecond
            label: qsTr("Close")
            onClicked: sheet.screen.closeInspector()
        }
    }
    Rectangle { y: header.height; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

    Rectangle {
        id: previewColumn
        y: header.height + 1
        width: 460
        height: parent.height - y
        color: Theme.panelDeep
        Column {
            anchors.centerIn: parent
            visible: !!sheet.info.missing
            spacing: 8
            Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "questionmark.folder"; size: 26; color: sheet.quiet }
            Text {
                objectName: "duplicateInspectorMissing"
                text: qsTr("This copy is no longer on the disk")
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
            }
        }
        // The copy itself, live: its picture or page, its text, or a player that waits for Play.
        FilePreview {
            objectName: "duplicateInspectorPreview"
            anchors.fill: parent
            anchors.margins: 12
            visible: !sheet.info.missing
            autostart: false
            model: PreviewSheetModel {
                path: sheet.info.missing ? "" : (sheet.info.path ?? "")
                pixelSide: Math.round(436 * sheet.Screen.devicePixelRatio)
            }
        }
    }
    Rectangle { x: 460; y: previewColumn.y; width: 1; height: previewColumn.height; color: Theme.firmEdgeSubtle }

    Flickable {
        id: details
        x: 461
        y: previewColumn.y
        width: parent.width - x
        height: previewColumn.height
        contentHeight: detailColumn.implicitHeight + 40
        clip: true
        Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AsNeeded }
        Column {
            id: detailColumn
            x: 20; y: 20
            width: details.width - 40
            spacing: 20
            Repeater {
                model: [[qsTr("This copy"), sheet.info.thisCopy ?? []], [qsTr("The file"), sheet.info.theFile ?? []]]
                delegate: Column {
                    required property var modelData
                    spacing: 8
                    SectionLabel { label: modelData[0] }
                    Column {
                        spacing: 6
                        Repeater {
                            model: modelData[1]
                            delegate: Row {
                                required property var modelData
                                objectName: "duplicateInspectorField"
                                property string label: modelData.label
                                property string value: modelData.value
                                spacing: 12
                                Text { width: 88; text: parent.label; textFormat: Text.PlainText; color: sheet.quiet; font.pixelSize: Theme.fontFootnote }
                                TextEdit {
                                    width: detailColumn.width - 100
                                    text: parent.value
                                    textFormat: TextEdit.PlainText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAnywhere
                                    color: Theme.textPrimary
                                    font.pixelSize: parent.modelData.mono ? 11 : 12
                                    font.family: parent.modelData.mono ? "monospace" : Qt.application.font.family
                                }
                            }
                        }
                    }
                }
            }
            Column {
                spacing: 8
                width: parent.width
                SectionLabel { label: qsTr("Every copy") }
                Repeater {
                    model: sheet.info.siblings ?? []
                    delegate: Basic.AbstractButton {
                        id: sibling
                        required property var modelData
                        objectName: "duplicateInspectorSibling"
                        width: detailColumn.width
                        height: 36
                        Accessible.name: modelData.folderName
                        PlainToolTip {
                            visible: sibling.hovered
                            delay: 600
                            text: sibling.modelData.path
                        }
                        onClicked: sheet.screen.inspect(sheet.screen.inspectedGroup, modelData.path)
                        FocusRing { radius: 7 }
                        background: Rectangle {
                            radius: 7
                            color: sibling.modelData.onShow ? Theme.withAlpha(Theme.accentInk, Theme.increasedContrast ? 0.2025 : 0.15) : "transparent"
                            border.width: sibling.modelData.onShow ? 1 : 0
                            border.color: Theme.withAlpha(Theme.accentInk, Theme.increasedContrast ? 0.455 : 0.26)
                        }
                        contentItem: Item {
                            Row {
                                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                                spacing: 8
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    size: 11
                                    name: sibling.modelData.status === "marked" ? "trash.fill"
                                        : sibling.modelData.status === "keeper" ? "checkmark.seal.fill" : "circle"
                                    color: sibling.modelData.status === "marked" ? Theme.dangerTint
                                        : sibling.modelData.status === "keeper" ? Theme.accentInk : sheet.quiet
                                }
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 1
                                    Text {
                                        text: sibling.modelData.folderName
                                        textFormat: Text.PlainText
                                        color: Theme.textPrimary
                                        font.pixelSize: Theme.fontBody
                                        font.weight: sibling.modelData.onShow ? Font.DemiBold : Font.Normal
                                    }
                                    Text {
                                        width: detailColumn.width - 160
                                        text: sibling.modelData.folder
                                        textFormat: Text.PlainText
                                        elide: Text.ElideLeft
                                        color: sheet.quiet
                                        font.pixelSize: Theme.fontCaption
                                    }
                                }
                            }
                            Text {
                                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: sibling.modelData.age
                                textFormat: Text.PlainText
                                color: sheet.quiet
                                font.pixelSize: Theme.fontFootnote
                            }
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: 26
                SecondaryButton {
                    objectName: "duplicateInspectorShowInFolder"
                    text: qsTr("Show in folder")
                    onClicked: sheet.screen.reveal(sheet.info.path)
                }
                PrimaryButton {
                    objectName: "duplicateInspectorMark"
                    anchors.right: parent.right
                    destructive: !sheet.info.marked
                    text: sheet.info.markTitle ?? ""
                    enabled: !!sheet.info.mayMark
                    onClicked: sheet.screen.toggleInspectedMark()
                }
            }
        }
    }
}
