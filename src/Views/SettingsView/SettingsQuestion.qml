import QtQuick
import QtQuick.Window
import Quillmoor

// A question of the settings window that destroys something of the program's own (clearing the index,
// the history): a scrim over the whole window and a card with the title, the message, "Cancel" and the
// red button. It shows while its request (`requestId`, an id of the window's presenter catalogue) is
// the head of the presenter's queue: `ask()` submits it. The focus starts on "Cancel"; Escape and
// Return both answer "Cancel" (Return never presses the red button: it takes a click or Space on it),
// and only the red button sends `accepted()`. Declared inside a pane, it lays itself over the window's
// content and withdraws its request when the pane goes away.
FocusScope {
    id: question
    property QtObject presenter: null
    property string requestId
    property string title
    property string message
    property string acceptLabel
    signal accepted()

    readonly property bool shown: presenter !== null && presenter.headId === requestId
    readonly property Item host: Window.window ? Window.window.contentItem : null

    function ask() {
        if (presenter)
            presenter.present(requestId, true)
    }
    function cancel() {
        if (presenter)
            presenter.present(requestId, false)
    }
    function accept() {
        cancel()
        question.accepted()
    }

    objectName: "settingsQuestion_" + requestId
    // Over the whole window, not inside the pane's column.
    onHostChanged: if (host && parent !== host) parent = host
    Component.onCompleted: if (host && parent !== host) parent = host
    x: 0
    y: 0
    width: host ? host.width : 0
    height: host ? host.height : 0
    z: 500
    visible: shown
    focus: shown
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    RequestKeys {
        presenter: question.presenter
        name: question.requestId
        onCancelled: question.cancel()
        onConfirmed: question.cancel()
    }
    onShownChanged: if (shown) cancelButton.forceActiveFocus()
    Component.onDestruction: if (presenter && presenter.contains(requestId)) presenter.present(requestId, false)

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.shade, 0.45)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
    }
    Item {
        objectName: "settingsQuestionCard"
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
                width: parent.width
                text: question.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: question.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.fontBody
            }
            Item { width: 1; height: 6 }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    id: cancelButton
                    objectName: "settingsQuestionCancel"
                    text: qsTr("Cancel")
                    onClicked: question.cancel()
                }
                PrimaryButton {
                    objectName: "settingsQuestionAccept"
                    text: question.acceptLabel
                    destructive: true
                    onClicked: question.accept()
                }
            }
        }
    }
}
