import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quillmoor

// The extract sheet: what the archive holds (files, compressed and extracted size), where it lands,
// another folder ("Choose…", the desktop's folder dialog or portal), whether the contents get a
// folder of their own, and notes on items in the way, missing room and compression that cannot be
// read. Return extracts, Escape cancels (the host hands them on from the window's presenter). Its state is `model` (ExtractSheetModel), active while shown.
FocusScope {
    id: sheet
    property alias model: sheetModel
    property bool shown: false
    readonly property color errorTone: Theme.destructiveTint
    readonly property color warningTone: Theme.warningTint

    implicitWidth: 480
    implicitHeight: column.implicitHeight
    focus: shown
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Extract Archive")

    ExtractSheetModel {
        id: sheetModel
        active: sheet.shown
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.panel
        border.width: 1
        border.color: Theme.edgeDefault
    }

    Column {
        id: column
        width: 480

        // Header
        Item {
            width: parent.width
            height: 58
            Row {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "shippingbox"; size: 13; weight: Font.Medium; color: Theme.accentInk }
                Column {
                    spacing: 1
                    Text {
                        objectName: "extractTitle"
                        text: qsTr("Extract Archive")
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "extractArchiveName"
                        width: 400
                        text: sheetModel.archiveName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.textTertiary
                        font.pixelSize: Theme.fontFootnote
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.edgeSubtle }

        // Middle
        Item {
            width: parent.width
            height: middle.implicitHeight + 36
            Column {
                id: middle
                x: 20
                y: 18
                width: parent.width - 40
                spacing: 14

                // The summary panel: reading, loaded or failed.
                Item {
                    objectName: "extractSummary"
                    width: parent.width
                    height: summaryContent.implicitHeight + 24
                    CardSurface { anchors.fill: parent; radius: 8 }
                    Item {
                        id: summaryContent
                        x: 12
                        y: 12
                        width: parent.width - 24
                        implicitHeight: sheetModel.phase === "loaded" ? figures.height
                                      : sheetModel.phase === "failed" ? failedRow.implicitHeight : 16
                        Row {
                            visible: sheetModel.phase === "reading"
                            spacing: 9
                            BusyIndicator { width: 16; height: 16; running: parent.visible }
                            Text {
                                objectName: "extractReading"
                                text: qsTr("Reading the archive\u2026")
                                color: Theme.textSecond
                                font.pixelSize: Theme.fontBody
                            }
                        }
                        Row {
                            id: failedRow
                            visible: sheetModel.phase === "failed"
                            width: parent.width
                            spacing: 9
                            Symbol {
                                name: sheetModel.failureIsPassword ? "lock.fill" : "exclamationmark.triangle.fill"
                                size: 12
                                weight: Font.Medium
                                color: sheet.errorTone
                            }
                            Text {
                                objectName: "extractFailure"
                                width: parent.width - 21
                                text: sheetModel.failureMessage
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                            }
                        }
                        Row {
                            id: figures
                            visible: sheetModel.phase === "loaded"
                            width: parent.width
                            height: 40
                            Repeater {
                                model: [
                                    { value: sheetModel.fileCountText, label: qsTr("files") },
                                    { value: sheetModel.compressedText, label: qsTr("compressed") },
                                    { value: sheetModel.extractedText, label: qsTr("extracted") }
                                ]
                                Item {
                                    required property var modelData
                                    required property int index
                                    width: figures.width / 3
                                    height: 40
                                    Rectangle {
                                        visible: index > 0
                                        width: 1; height: 26
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme.edgeSubtle
                                    }
                                    Column {
                                        anchors.centerIn: parent
                                        spacing: 2
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: modelData.value
                                            color: Theme.textPrimary
                                            font.pixelSize: Theme.fontHeadline
                                            font.weight: Font.DemiBold
                                            fontSizeMode: Text.HorizontalFit
                                            minimumPixelSize: 10
                                        }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: modelData.label
                                            color: Theme.textTertiary
                                            font.pixelSize: Theme.fontCaption
                                            font.weight: Font.DemiBold
                                            font.letterSpacing: 0.5
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // The destination field
                Column {
                    visible: sheetModel.destinationShown
                    width: parent.width
                    spacing: 5
                    Text {
                        text: qsTr("DESTINATION")
                        color: Theme.textTertiary
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.7
                    }
                    Item {
                        width: parent.width
                        height: 34
                        ControlSurface { anchors.fill: parent; radius: 9 }
                        Symbol { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "folder"; size: 11.5; color: Theme.textSecond }
                        Text {
                            objectName: "extractFolder"
                            x: 30
                            width: parent.width - 30 - chooseButton.width - 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheetModel.containerName
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontCallout
                        }
                        AbstractButton {
                            id: chooseButton
                            objectName: "extractChoose"
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Choose\u2026")
                            FocusRing { spread: 3; radius: 6 }
                            contentItem: Text {
                                text: chooseButton.text
                                color: Theme.accentInk
                                font.pixelSize: Theme.fontFootnote
                                font.weight: Font.Medium
                            }
                            onClicked: folderDialog.open()
                        }
                    }
                    CheckBox {
                        id: wrapBox
                        objectName: "extractWrap"
                        visible: sheetModel.wrapShown
                        topPadding: 2
                        text: qsTr("Put the contents in a folder")
                        checked: sheetModel.wrap
                        onToggled: sheetModel.wrap = checked
                        contentItem: Text {
                            leftPadding: wrapBox.indicator.width + 6
                            text: wrapBox.text
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontBody
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Row {
                        visible: sheetModel.phase === "loaded"
                        topPadding: 2
                        spacing: 6
                        Symbol { name: "arrow.turn.down.right"; size: 9.5; weight: Font.Medium; color: Theme.textTertiary }
                        Text {
                            objectName: "extractLanding"
                            width: middle.width - 20
                            text: sheetModel.landingLine
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontFootnote
                        }
                    }
                }

                // Notes
                Repeater {
                    model: sheetModel.destinationShown ? [
                        { text: sheetModel.firstNote, symbol: sheetModel.firstNoteIsSpace ? "externaldrive.badge.exclamationmark" : "questionmark.folder",
                          tone: sheetModel.firstNoteIsSpace ? sheet.errorTone : sheet.warningTone, name: "extractFirstNote" },
                        { text: sheetModel.secondNote, symbol: "exclamationmark.triangle", tone: sheet.warningTone, name: "extractSecondNote" }
                    ] : []
                    Row {
                        required property var modelData
                        objectName: modelData.name
                        visible: modelData.text.length > 0
                        width: middle.width
                        spacing: 8
                        Symbol { name: modelData.symbol; size: 11; weight: Font.Medium; color: modelData.tone }
                        Text {
                            width: parent.width - 19
                            text: modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.edgeSubtle }

        // Footer
        Item {
            width: parent.width
            height: 54
            Text {
                objectName: "extractCount"
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                text: sheetModel.archiveCountText
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                SecondaryButton {
                    objectName: "extractCancel"
                    radius: 0
                    height: 28
                    horizontalPadding: 14
                    text: qsTr("Cancel")
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Normal
                    onClicked: sheetModel.cancel()
                }
                PrimaryButton {
                    objectName: "extractButton"
                    radius: 0
                    height: 28
                    horizontalPadding: 18
                    text: qsTr("Extract")
                    enabled: sheetModel.canExtract
                    onClicked: sheetModel.extract()
                }
            }
        }
    }

    FolderDialog {
        id: folderDialog
        title: qsTr("Choose where the archive\u2019s contents should go.")
        acceptLabel: qsTr("Extract")
        currentFolder: "file://" + sheetModel.container
        onAccepted: sheetModel.choose(selectedFolder)
    }
}
