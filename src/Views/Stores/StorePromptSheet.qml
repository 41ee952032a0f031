import QtQuick
import Quillmoor

// The confirmation the stores ask for (clear a shelf, delete a shelf or a collection, name a
// collection), shown over the window while `prompts` holds a request: the message, its information,
// an optional "Don't ask again" box or name field, and the buttons, the first being the default
// (Return) and the last cancelling (Escape), both handed here by the window's presenter while the
// prompt is the head of its queue. Modal: clicks outside the card do nothing.
Item {
    id: overlay
    property var prompts: StorePrompts
    readonly property bool pending: prompts ? prompts.pending : false
    property bool suppressed: false
    readonly property bool keyboardLayer: true   // the folder's rows never take the keys from it

    anchors.fill: parent
    visible: pending
    z: 1000
    // A request to the main window's presenter while a question shows: the window keeps still.
    ModalPresenter { name: "storePrompt"; presented: overlay.pending }
    RequestKeys {
        name: "storePrompt"
        onCancelled: if (overlay.pending) overlay.answer(overlay.prompts.buttons.length - 1)
        onConfirmed: if (overlay.pending) overlay.answer(0)
    }
    // Every new request on screen starts with the box cleared and the field filled.
    function present() {
        suppressed = false
        if (!pending) {
            // The answered question gives the keys up (the folder's rows take them back).
            field.focus = false
            card.focus = false
            return
        }
        field.text = prompts.initialText
        if (prompts.hasTextField)
            field.forceActiveFocus()
        else
            card.forceActiveFocus()
    }
    Connections {
        target: overlay.prompts
        function onRequestChanged() { overlay.present() }
    }
    Component.onCompleted: present()

    function answer(index) {
        const text = field.text
        const ticked = suppressed
        prompts.answer(index, ticked, text)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.shade, 0.45)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
    }

    FocusScope {
        id: card
        objectName: "promptCard"
        anchors.centerIn: parent
        width: 380
        height: content.implicitHeight + 40
        Accessible.role: Accessible.AlertMessage
        Accessible.name: overlay.pending ? overlay.prompts.message : ""
        CardSurface { anchors.fill: parent; radius: 14 }

        Column {
            id: content
            x: 20
            y: 20
            width: card.width - 40
            spacing: 10

            Text {
                width: parent.width
                text: overlay.pending ? overlay.prompts.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: overlay.pending ? overlay.prompts.information : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.fontBody
            }
            Item {
                width: parent.width
                height: 30
                visible: overlay.pending && overlay.prompts.hasTextField
                ControlSurface { anchors.fill: parent; radius: 8 }
                TextInput {
                    id: field
                    objectName: "promptField"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: TextInput.AlignVCenter
                    color: Theme.textPrimary
                    selectionColor: Theme.rowSelected
                    font.pixelSize: Theme.fontCallout
                    clip: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: overlay.pending ? overlay.prompts.placeholder : ""
                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: field.text.length === 0
                        text: overlay.pending ? overlay.prompts.placeholder : ""
                        textFormat: Text.PlainText
                        color: Theme.tertiaryText
                        font: field.font
                    }
                }
            }
            Row {
                id: suppression
                objectName: "suppression"
                visible: overlay.pending && overlay.prompts.suppressionTitle.length > 0
                spacing: 8
                activeFocusOnTab: visible
                Accessible.role: Accessible.CheckBox
                Accessible.name: overlay.pending ? overlay.prompts.suppressionTitle : ""
                Accessible.checked: overlay.suppressed
                Keys.onSpacePressed: overlay.suppressed = !overlay.suppressed
                Item {
                    width: 16
                    height: 16
                    ControlSurface {
                        anchors.fill: parent
                        radius: 4
                        color: overlay.suppressed ? Theme.accent : Theme.control
                        stroke: suppression.activeFocus ? Theme.focusRing : undefined
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: overlay.suppressed
                        name: "checkmark"
                        size: 12
                        color: Theme.onAccent
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.pending ? overlay.prompts.suppressionTitle : ""
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                }
                TapHandler { onTapped: overlay.suppressed = !overlay.suppressed }
            }
            Item { width: 1; height: 4 }
            Row {
                anchors.right: parent.right
                spacing: 10
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: overlay.pending ? overlay.prompts.buttons : []
                    delegate: Loader {
                        required property int index
                        required property string modelData
                        sourceComponent: index === 0 ? primary : secondary
                        Component {
                            id: primary
                            PrimaryButton {
                                objectName: "promptButton0"
                                destructive: overlay.prompts.destructive
                                text: modelData
                                horizontalPadding: 18
                                onClicked: overlay.answer(index)
                            }
                        }
                        Component {
                            id: secondary
                            SecondaryButton {
                                objectName: "promptButton" + index
                                text: modelData
                                onClicked: overlay.answer(index)
                            }
                        }
                    }
                }
            }
        }
    }
}
