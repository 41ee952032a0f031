import QtQuick
import Quillmoor

// Names a new shelf or renames one: a header, the name field with a dot previewing the shelf's
// colour, Cancel and Create (or Save). Create/Save stays disabled until the name holds something
// besides white space; Return saves, Escape cancels (handed here by the window's presenter while the
// editor's request "shelf" is the head of its queue). The sheet writes through the section's model.
Rectangle {
    id: sheet
    objectName: "shelfEditor"
    property ShelfSectionModel model
    readonly property bool renaming: model ? model.editorRenaming : false
    readonly property bool canSave: model ? model.canSave(field.text) : false
    readonly property color secondary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                               : Theme.textTertiary
    signal finished()

    implicitWidth: 400
    implicitHeight: column.implicitHeight
    color: Theme.panel
    radius: 12
    border.width: 1
    border.color: Theme.firmEdgeDefault
    Accessible.role: Accessible.Dialog
    Accessible.name: title.text

    function save() {
        if (sheet.canSave && sheet.model.saveEditor(field.text))
            sheet.finished()
    }
    function cancel() {
        sheet.model.closeEditor()
        sheet.finished()
    }

    Component.onCompleted: {
        field.text = model ? model.editorInitial : ""
        field.forceActiveFocus()
    }
    RequestKeys {
        name: "shelf"
        onCancelled: sheet.cancel()
        onConfirmed: sheet.save()
    }

    Column {
        id: column
        width: parent.width
        Item {
            width: parent.width
            height: 58
            Row {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.renaming ? "square.and.pencil" : "tray.full.fill"
                    size: 13
                    weight: Font.Medium
                    color: Theme.accentInk
                }
                Column {
                    spacing: 1
                    Text {
                        id: title
                        objectName: "editorTitle"
                        text: sheet.renaming ? qsTr("Rename Shelf") : qsTr("New Shelf")
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                    }
                    Text {
                        text: qsTr("A second pile, for a different job. Files stay where they are.")
                        font.pixelSize: Theme.fontFootnote
                        color: sheet.secondary
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        Column {
            x: 20
            width: parent.width - 40
            topPadding: 18
            bottomPadding: 18
            spacing: 5
            Text {
                text: qsTr("Name").toLocaleUpperCase(Qt.locale())
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
                font.letterSpacing: 0.7
                color: sheet.secondary
            }
            Item {
                width: parent.width
                height: 34
                ControlSurface {
                    anchors.fill: parent
                    radius: 9
                    stroke: field.activeFocus ? Theme.withAlpha(Theme.accentInk, 0.65) : Theme.firmEdgeDefault
                }
                Rectangle {
                    id: dot
                    objectName: "editorDot"
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    radius: 4.5
                    color: Theme.tint(sheet.model ? sheet.model.tintKey(field.text) : "Shelf")
                    Behavior on color { enabled: Theme.animate; ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                TextInput {
                    id: field
                    objectName: "editorField"
                    x: 28
                    width: parent.width - 38
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: Theme.fontCallout
                    color: Theme.textPrimary
                    selectionColor: Theme.accentSoft
                    clip: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Name")
                    Text {
                        anchors.fill: parent
                        visible: field.text.length === 0
                        text: qsTr("Client work")
                        font: field.font
                        color: sheet.secondary
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        Item {
            width: parent.width
            height: 54
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                SecondaryButton {
                    objectName: "editorCancel"
                    text: qsTr("Cancel")
                    onClicked: sheet.cancel()
                }
                PrimaryButton {
                    objectName: "editorConfirm"
                    horizontalPadding: 18
                    text: sheet.renaming ? qsTr("Save") : qsTr("Create")
                    enabled: sheet.canSave
                    onClicked: sheet.save()
                }
            }
        }
    }
}
