import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The batch-rename sheet, 940 by 620: a header with the batch and the recipe menu, the pipeline of
// step cards with the token help on the left, the preview on the right, and a footer with the
// status line, Cancel and Rename. The model does the work (BatchRenameModel): the preview is
// recomputed off the main thread 0.15 s after each edit, and Rename submits one rename job. The
// sheet has no default button: Return in a field never renames; Escape reaches the host, which
// closes it as every sheet of the window.
Rectangle {
    id: sheet
    property var paths: []
    property BatchRenameModel model: BatchRenameModel {}
    signal closed()

    readonly property color amber: Theme.warningTint
    readonly property color dimmed: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    objectName: "batchRenameSheet"
    implicitWidth: 940
    implicitHeight: 620
    color: Theme.panel
    radius: 12
    clip: true
    Accessible.role: Accessible.Dialog
    Accessible.name: model.title

    onPathsChanged: model.paths = paths
    Component.onCompleted: model.paths = paths
    Connections {
        target: sheet.model
        function onDismissed() { sheet.closed() }
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firmEdgeSubtle
    }

    component MenuEntry: MenuItem {
        font.pixelSize: Theme.fontBody
        height: visible ? implicitHeight : 0
    }

    Column {
        anchors.fill: parent

        // ---- header
        Item {
            width: parent.width
            height: 54
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - recipesButton.width
                spacing: 10
                Symbol {
                    name: "character.cursor.ibeam"
                    size: 13
                    weight: Font.Medium
                    color: Theme.accentInk
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    width: parent.width - 23
                    spacing: 1
                    Text {
                        objectName: "renameTitle"
                        text: sheet.model.title
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                    }
                    Text {
                        objectName: "foldersLine"
                        width: parent.width
                        text: sheet.model.foldersLine
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontFootnote   // 10.5 points
                        color: sheet.dimmed
                        elide: Text.ElideLeft
                    }
                }
            }
            AbstractButton {
                id: recipesButton
                objectName: "recipesButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                height: 26
                width: recipesRow.implicitWidth + 22
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: qsTr("Recipes")
                onClicked: recipeMenu.popup(recipesButton, 0, recipesButton.height + 4)
                background: Rectangle {
                    radius: height / 2
                    color: Theme.control
                    border.width: 1
                    border.color: Theme.firmEdgeDefault
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: height / 2
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.focusRing
                        visible: recipesButton.visualFocus
                    }
                }
                contentItem: Item {
                    Row {
                        id: recipesRow
                        anchors.centerIn: parent
                        spacing: 5
                        Symbol { name: "book.closed"; size: 10; weight: Font.DemiBold; color: Theme.textSecond; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: qsTr("Recipes")
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
                            font.weight: Font.Medium
                            color: Theme.textSecond
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Menu {
                    id: recipeMenu
                    objectName: "recipeMenu"
                    MenuEntry {
                        text: qsTr("No recipes saved yet")
                        enabled: false
                        visible: sheet.model.recipeNames.length === 0
                    }
                    Instantiator {
                        model: sheet.model.recipeNames
                        delegate: MenuEntry {
                            required property string modelData
                            required property int index
                            text: modelData
                            onTriggered: sheet.model.loadRecipe(index)
                        }
                        onObjectAdded: (index, object) => recipeMenu.insertItem(1 + index, object)
                        onObjectRemoved: (index, object) => recipeMenu.removeItem(object)
                    }
                    MenuSeparator { visible: sheet.model.recipeNames.length > 0; height: visible ? implicitHeight : 0 }
                    Menu {
                        id: deleteMenu
                        title: qsTr("Delete Recipe")
                        enabled: sheet.model.recipeNames.length > 0
                        Instantiator {
                            model: sheet.model.recipeNames
                            delegate: MenuEntry {
                                required property string modelData
                                required property int index
                                text: modelData
                                palette.windowText: Theme.destructiveTint
                                onTriggered: sheet.model.deleteRecipe(index)
                            }
                            onObjectAdded: (index, object) => deleteMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => deleteMenu.removeItem(object)
                        }
                    }
                    MenuSeparator {}
                    MenuEntry {
                        text: qsTr("Save as Recipe…")
                        onTriggered: sheet.model.saveRecipe()
                    }
                }
            }
        }
        Divider {}

        // ---- middle row
        Row {
            width: parent.width
            height: sheet.height - 54 - 54 - 2

            Column {
                id: pipeline
                width: 340
                height: parent.height

                Item {
                    width: parent.width
                    height: 12 + 22 + 6
                    SectionLabel {
                        label: QT_TRANSLATE_NOOP("SectionLabel", "Steps")
                        x: 14
                        anchors.verticalCenter: addButton.verticalCenter
                    }
                    AbstractButton {
                        id: addButton
                        objectName: "addStepButton"
                        x: parent.width - 14 - width
                        y: 12
                        width: 22
                        height: 22
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: qsTr("Add Step")
                        onClicked: addMenu.popup(addButton, 0, addButton.height + 4)
                        contentItem: Symbol { name: "plus"; size: 11; weight: Font.DemiBold; color: Theme.textSecond }
                        background: Rectangle {
                            radius: 6
                            color: addButton.hovered ? Theme.controlHover : "transparent"
                            border.width: addButton.visualFocus ? 2 : 0
                            border.color: Theme.focusRing
                        }
                        Menu {
                            id: addMenu
                            objectName: "addStepMenu"
                            Instantiator {
                                model: sheet.model.kinds
                                delegate: MenuItem {
                                    id: kindItem
                                    required property var modelData
                                    text: modelData.label
                                    font.pixelSize: Theme.fontBody
                                    leftPadding: 30
                                    onTriggered: sheet.model.addStep(modelData.kind)
                                    Symbol {
                                        name: kindItem.modelData.symbol
                                        size: 12
                                        x: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme.textSecond
                                    }
                                }
                                onObjectAdded: (index, object) => addMenu.insertItem(index, object)
                                onObjectRemoved: (index, object) => addMenu.removeItem(object)
                            }
                        }
                    }
                }

                Flickable {
                    id: stepScroll
                    objectName: "stepList"
                    width: parent.width
                    height: parent.height - 40 - 1 - tokenHelp.height
                    clip: true
                    contentHeight: steps.implicitHeight + 14
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: steps
                        x: 14
                        width: stepScroll.width - 28
                        spacing: 8
                        Repeater {
                            model: sheet.model.steps
                            RenameStepCard {
                                width: steps.width
                                sheetModel: sheet.model
                            }
                        }
                        Text {
                            visible: sheet.model.stepCount === 0
                            topPadding: 18
                            bottomPadding: 18
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr("Add a step to describe the rename.")
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
                            color: sheet.dimmed
                        }
                    }
                }
                Divider {}
                Column {
                    id: tokenHelp
                    width: parent.width
                    padding: 14
                    spacing: 4
                    SectionLabel { label: QT_TRANSLATE_NOOP("SectionLabel", "Pattern tokens") }
                    Repeater {
                        model: sheet.model.tokens
                        Row {
                            required property var modelData
                            spacing: 6
                            Text {
                                text: modelData.token
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontCaption
                                font.weight: Font.Medium
                                color: Theme.accentInk
                            }
                            Text {
                                text: modelData.meaning
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontCaption
                                color: sheet.dimmed
                            }
                        }
                    }
                }
            }
            Rectangle { width: 1; height: parent.height; color: Theme.firmEdgeSubtle }
            RenamePreviewList {
                width: parent.width - 341
                height: parent.height
                sheetModel: sheet.model
            }
        }
        Divider {}

        // ---- footer
        Item {
            width: parent.width
            height: 54
            Text {
                objectName: "renameStatus"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - buttons.width - 12
                text: sheet.model.status
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
                color: sheet.model.statusIsWarning ? sheet.amber : Theme.textSecond
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                SecondaryButton {
                    objectName: "renameCancel"
                    text: qsTr("Cancel")
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Normal
                    horizontalPadding: 14
                    onClicked: sheet.model.cancel()
                }
                PrimaryButton {
                    objectName: "renameButton"
                    text: sheet.model.renameTitle
                    enabled: sheet.model.canRename
                    horizontalPadding: 16
                    onClicked: sheet.model.rename()
                }
            }
        }
    }
}
