import QtQuick
import Quillmoor

// One of the window's questions (the Trash confirmation, the extraction conflict, the operation
// notice, an alert such as a refused eject): a scrim over the window and a card with the title, the message and the buttons. Each
// button is {label, role: "" | "destructive" | "cancel", action}; Escape runs the cancel button's
// action and Return (or Enter) the first button's, the default one, when the window's presenter hands
// them to its request `requestId` (the head of the queue). Shown while `shown` is true; it owns the
// keyboard focus while it is up.
FocusScope {
    id: dialog
    property bool shown: false
    property string title: ""
    property string message: ""
    property var buttons: []
    property string requestId: ""
    property QtObject presenter: null
    readonly property bool keyboardLayer: true   // the folder's rows never take the keys from it

    visible: shown
    focus: shown
    anchors.fill: parent
    z: 200
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    function cancel() {
        for (const b of buttons) {
            if (b.role === "cancel") {
                b.action()
                return
            }
        }
    }

    function accept() {
        if (buttons.length > 0)
            buttons[0].action()
    }

    RequestKeys {
        presenter: dialog.presenter
        name: dialog.requestId
        onCancelled: dialog.cancel()
        onConfirmed: dialog.accept()
    }
    onShownChanged: if (shown) forceActiveFocus()

    // The scrim and the card are made when the question is first asked (most starts ask none),
    // and kept.
    Loader {
        anchors.fill: parent
        property bool made: false
        active: dialog.shown || made
        onLoaded: made = true
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                color: Theme.withAlpha(Theme.shade, 0.45)
                MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
            }
            Item {
                id: card
                objectName: "rootDialogCard"
                anchors.centerIn: parent
                width: 380
                height: body.implicitHeight + 40
                CardSurface { anchors.fill: parent; radius: 14 }
                Column {
                    id: body
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 10
                    Text {
                        objectName: "rootDialogTitle"
                        width: parent.width
                        text: dialog.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "rootDialogMessage"
                        visible: dialog.message.length > 0
                        width: parent.width
                        text: dialog.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontBody
                    }
                    Item { width: 1; height: 6 }
                    Flow {
                        width: parent.width
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Repeater {
                            model: dialog.buttons.slice().reverse()
                            delegate: Loader {
                                required property var modelData
                                sourceComponent: modelData.role === "cancel" ? secondary : primary
                                Component {
                                    id: primary
                                    PrimaryButton {
                                        objectName: "dialogButton:" + modelData.label
                                        text: modelData.label
                                        destructive: modelData.role === "destructive"
                                        onClicked: modelData.action()
                                    }
                                }
                                Component {
                                    id: secondary
                                    SecondaryButton {
                                        objectName: "dialogButton:" + modelData.label
                                        text: modelData.label
                                        onClicked: modelData.action()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
