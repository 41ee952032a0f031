import QtQuick
import QtQuick.Dialogs
import Quillmoor

// The sheet in which a collection is created or edited: a header, the cover well beside the name and
// description fields, and "Cancel" / "Create" (or "Save"). Nothing is stored until the user saves;
// `model.done(id)` then tells the host to close the sheet, `model.dismissed()` that it was cancelled.
// Return saves when the name is not blank; Escape cancels (handed here by the window's presenter while
// the editor's request "shared" is the head of its queue; Return in the note is a new line). The well opens a picture chooser on a click
// and takes the first of any files dropped on it.
Rectangle {
    id: sheet
    property CollectionEditorModel model: CollectionEditorModel {}
    readonly property color dimmedText: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                                : Theme.textTertiary

    objectName: "collectionEditor"
    // The host sizes the sheet from these (a popup gives its content its own size).
    implicitWidth: 470
    implicitHeight: column.implicitHeight
    color: Theme.panel
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: header.title

    RequestKeys {
        name: "shared"
        onCancelled: sheet.model.cancel()
        onConfirmed: sheet.model.save()
    }
    Component.onCompleted: nameInput.forceActiveFocus()

    component Divider: Rectangle {
        width: sheet.width
        height: 1
        color: Theme.firmEdgeSubtle
    }

    // A caption in small capitals above its input, which sits on a resting control surface.
    component LabelledField: Column {
        property string title
        default property alias content: holder.data
        property real inputHeight: 34
        spacing: 5
        Text {
            text: parent.title.toUpperCase()
            textFormat: Text.PlainText
            color: sheet.dimmedText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
            font.letterSpacing: 0.7
        }
        Item {
            width: parent.width
            height: parent.inputHeight
            ControlSurface { anchors.fill: parent; radius: 9 }
            Item {
                id: holder
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
            }
        }
    }

    Column {
        id: column
        width: sheet.width

        Item {
            id: header
            readonly property string title: sheet.model.isEditing ? qsTr("Edit Collection") : qsTr("New Collection")
            width: sheet.width
            height: 58
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.model.isEditing ? "square.and.pencil" : "square.stack.3d.down.right.fill"
                    size: 13
                    weight: Font.Medium
                    color: Theme.accentInk
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        text: header.title
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        text: qsTr("Gather files from anywhere on this computer without moving them.")
                        textFormat: Text.PlainText
                        color: sheet.dimmedText
                        font.pixelSize: Theme.fontFootnote
                    }
                }
            }
        }

        Divider {}

        Item {
            width: sheet.width
            height: body.implicitHeight + 36
            Row {
                id: body
                x: 20
                y: 18
                width: sheet.width - 40
                spacing: 18

                Item {
                    id: well
                    objectName: "coverWell"
                    width: 116
                    height: 116
                    readonly property bool dropping: sheet.model.droppingCover
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Cover")
                    Accessible.description: tooltipText
                    readonly property string tooltipText: qsTr("Click to choose an image, or drop one here")
                    activeFocusOnTab: true
                    Keys.onSpacePressed: chooser.open()

                    SurfaceShape {
                        anchors.fill: parent
                        radius: 12
                        color: Theme.control
                    }

                    Item {
                        id: pictureLayer
                        anchors.fill: parent
                        visible: sheet.model.hasPreview
                        CoverWellPicture {
                            anchors.fill: parent
                            model: sheet.model
                            radius: 12
                        }
                        // The strip keeps the well's rounded bottom corners: a rounded rectangle
                        // taller than the strip, its top cut off.
                        Item {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: changeLabel.implicitHeight + 10
                            clip: true
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: parent.height + 12
                                radius: 12
                                color: Theme.surfaceMedia
                            }
                            Text {
                                id: changeLabel
                                anchors.centerIn: parent
                                text: qsTr("Change")
                                textFormat: Text.PlainText
                                color: Theme.textOnMedia
                                font.pixelSize: Theme.fontCaption
                                font.weight: Font.DemiBold
                            }
                        }
                    }

                    Column {
                        anchors.centerIn: parent
                        visible: !sheet.model.hasPreview
                        spacing: 7
                        Symbol {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: well.dropping ? "arrow.down.circle.fill" : "photo.badge.plus"
                            size: 20
                            weight: Font.Medium
                            color: well.dropping ? Theme.accentInk : sheet.dimmedText
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: well.dropping ? qsTr("Drop it") : qsTr("Cover")
                            textFormat: Text.PlainText
                            color: well.dropping ? Theme.accentInk : sheet.dimmedText
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.DemiBold
                        }
                    }

                    SurfaceShape {
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        borderWidth: well.dropping ? 2 : 1
                        borderColor: well.dropping ? Theme.withAlpha(Theme.accentInk, 0.65)
                                                   : (well.activeFocus ? Theme.focusHalo : Theme.firmEdgeDefault)
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: chooser.open()
                    }

                    DropArea {
                        anchors.fill: parent
                        onEntered: (drag) => { sheet.model.droppingCover = drag.hasUrls }
                        onExited: sheet.model.droppingCover = false
                        onDropped: (drop) => {
                            sheet.model.droppingCover = false
                            drop.accept()
                            sheet.model.adoptFirst(drop.urls)
                        }
                    }

                    // Remove Cover
                    Item {
                        objectName: "removeCover"
                        visible: sheet.model.hasPreview
                        anchors.top: parent.top
                        anchors.right: parent.right
                        width: 24
                        height: 24
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Remove Cover")
                        Rectangle {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            radius: 7
                            color: Theme.surfaceMedia
                        }
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 14
                            color: Theme.textOnMedia
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: sheet.model.removeCover()
                        }
                    }
                }

                Column {
                    width: body.width - well.width - body.spacing
                    spacing: 14

                    LabelledField {
                        width: parent.width
                        title: qsTr("Name")
                        TextInput {
                            id: nameInput
                            objectName: "nameField"
                            anchors.fill: parent
                            text: sheet.model.name
                            onTextEdited: sheet.model.name = text
                            color: Theme.textPrimary
                            selectionColor: Theme.rowSelected
                            font.pixelSize: Theme.fontCallout
                            clip: true
                            verticalAlignment: TextInput.AlignVCenter
                            KeyNavigation.tab: noteInput
                            Accessible.role: Accessible.EditableText
                            Accessible.name: qsTr("Name")
                            Text {
                                anchors.fill: parent
                                verticalAlignment: Text.AlignVCenter
                                visible: nameInput.text.length === 0
                                text: qsTr("Field Recordings")
                                textFormat: Text.PlainText
                                color: sheet.dimmedText
                                font: nameInput.font
                            }
                        }
                    }

                    LabelledField {
                        id: noteField
                        width: parent.width
                        title: qsTr("Description")
                        // Two lines high at least, four at most; beyond that the text scrolls.
                        readonly property real lineHeight: noteMetrics.height
                        inputHeight: Math.min(Math.max(noteInput.contentHeight, 2 * lineHeight), 4 * lineHeight) + 16
                        FontMetrics { id: noteMetrics; font: noteInput.font }
                        Flickable {
                            id: noteFlick
                            anchors.fill: parent
                            clip: true
                            contentHeight: noteInput.contentHeight
                            boundsBehavior: Flickable.StopAtBounds
                            TextEdit {
                                id: noteInput
                                objectName: "noteField"
                                width: noteFlick.width
                                text: sheet.model.note
                                onTextChanged: if (text !== sheet.model.note) sheet.model.note = text
                                wrapMode: TextEdit.Wrap
                                color: Theme.textPrimary
                                selectionColor: Theme.rowSelected
                                font.pixelSize: Theme.fontBody
                                textFormat: TextEdit.PlainText
                                KeyNavigation.tab: cancelButton
                                Accessible.role: Accessible.EditableText
                                Accessible.name: qsTr("Description")
                                onCursorRectangleChanged: {
                                    if (cursorRectangle.y < noteFlick.contentY)
                                        noteFlick.contentY = cursorRectangle.y
                                    else if (cursorRectangle.y + cursorRectangle.height > noteFlick.contentY + noteFlick.height)
                                        noteFlick.contentY = cursorRectangle.y + cursorRectangle.height - noteFlick.height
                                }
                                Text {
                                    visible: noteInput.text.length === 0
                                    text: qsTr("What belongs in here \u2014 optional")
                                    textFormat: Text.PlainText
                                    color: sheet.dimmedText
                                    font: noteInput.font
                                }
                            }
                        }
                    }
                }
            }
        }

        Divider {}

        Item {
            width: sheet.width
            height: 54
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                SecondaryButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: qsTr("Cancel")
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Normal
                    implicitHeight: 28
                    horizontalPadding: 14
                    KeyNavigation.tab: saveButton
                    onClicked: sheet.model.cancel()
                }
                PrimaryButton {
                    id: saveButton
                    objectName: "saveButton"
                    text: sheet.model.isEditing ? qsTr("Save") : qsTr("Create")
                    implicitHeight: 28
                    horizontalPadding: 18
                    enabled: sheet.model.canSave
                    KeyNavigation.tab: well
                    onClicked: sheet.model.save()
                }
            }
        }
    }

    FileDialog {
        id: chooser
        title: qsTr("Choose")
        acceptLabel: qsTr("Choose")
        fileMode: FileDialog.OpenFile
        nameFilters: CoverPictureFilters.filters
        onAccepted: sheet.model.adopt(selectedFile)
    }
}
