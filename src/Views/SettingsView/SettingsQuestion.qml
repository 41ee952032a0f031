import QtQuick
import QtQuick.Window
import Quillmoor

// A question of the settings window, over the whole window: a scrim and a card with the title, the
// message and two buttons, "Cancel" and the action (red when `destructive`). It shows while its
// request (`requestId`, an id of the window's presenter catalogue) is the head of the presenter's
// queue: `ask()` queues it, either answer takes it back. The focus starts on "Cancel"; Tab moves it.
// Escape answers "Cancel" and Return (or Enter) the focused button, both handed here by the window's
// presenter (the window's `PresenterKeys`), so Return alone never runs the destructive action. The
// pane that owns the question hears `accepted()` or `cancelled()` once the question is gone. Declared
// inside a pane, it covers the window's whole content (or `host`, when given) and withdraws its
// request when the pane goes away.
FocusScope {
    id: question
    property QtObject presenter: null
    property string requestId
    property string title
    property string message
    property string actionLabel
    property bool destructive: false
    signal accepted()
    signal cancelled()

    objectName: "settingsQuestion_" + requestId
    readonly property bool shown: presenter !== null && presenter.headId === requestId
    function ask() { if (presenter) presenter.present(requestId, true) }
    function answer(accept) {
        if (!shown)
            return
        presenter.present(requestId, false)
        if (accept)
            question.accepted()
        else
            question.cancelled()
    }

    // Over the window's whole content, not only the pane that owns it.
    property Item host: Window.window ? Window.window.contentItem : null
    parent: host
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 300
    visible: shown
    focus: shown
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    onShownChanged: if (shown) cancelButton.forceActiveFocus()
    Component.onDestruction: if (presenter && presenter.contains(requestId)) presenter.present(requestId, false)

    RequestKeys {
        presenter: question.presenter
        name: question.requestId
        onCancelled: question.answer(false)
        onConfirmed: question.answer(actionButton.activeFocus)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.shade, 0.45)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
    }
    Item {
        objectName: "settingsQuestionCard"
        anchors.centerIn: parent
        width: Math.min(400, parent ? parent.width - 40 : 400)
        height: body.implicitHeight + 40
        CardSurface { anchors.fill: parent; radius: 14 }
        Column {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
            Text {
                objectName: "settingsQuestionTitle"
                width: parent.width
                text: question.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubheadline
                font.weight: Theme.weightSemibold
            }
            Text {
                objectName: "settingsQuestionMessage"
                visible: question.message.length > 0
                width: parent.width
                text: question.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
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
                    KeyNavigation.tab: actionButton
                    onClicked: question.answer(false)
                }
                PrimaryButton {
                    id: actionButton
                    objectName: "settingsQuestionAction"
                    text: question.actionLabel
                    destructive: question.destructive
                    KeyNavigation.tab: cancelButton
                    onClicked: question.answer(true)
                }
            }
        }
    }
}
