import QtQuick
import Quillmoor

// The account pane's filled button ("Send Code", "Sign In"): the accent-filled button with 7-point
// corners, 28 high, its label at least 78 points wide. While `isLoading` a spinner stands in for the
// title and the button cannot be pressed; the button keeps its width either way. Return or Space
// presses it when it has the keyboard focus.
PrimaryButton {
    id: button
    property bool isLoading: false

    radius: 7
    horizontalPadding: 14
    implicitHeight: 28
    font.pixelSize: Theme.fontBody
    font.weight: Theme.weightSemibold
    enabled: !isLoading
    Accessible.name: text
    Accessible.description: isLoading ? qsTr("Working…") : ""
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Item {
        // The title's width holds while the spinner shows, so the button does not jump.
        implicitWidth: Math.max(78, title.implicitWidth)
        implicitHeight: title.implicitHeight
        Text {
            id: title
            anchors.centerIn: parent
            visible: !button.isLoading
            text: button.text
            font: button.font
            textFormat: Text.PlainText
            color: Theme.accentContrast
        }
        AccountSpinner {
            objectName: "accountButtonSpinner"
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: button.isLoading
            running: button.isLoading
            color: Theme.accentContrast
        }
    }
}
