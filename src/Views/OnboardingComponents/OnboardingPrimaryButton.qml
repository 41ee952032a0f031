import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// The first run's filled button that continues or confirms: the accent face, 54 points tall with
// corners of 9, its title in semibold at 16 points, or a small spinner while `isLoading` (it then
// takes no clicks and screen readers hear "Loading"). `isDisabled` greys it and keeps clicks and
// keys off. A focused one presses on Space and Return.
PrimaryButton {
    id: button
    property string title
    property bool isLoading: false
    property bool isDisabled: false
    property real fontSize: 16
    signal triggered()
    // The keyboard's press (Return, or Space when focused) comes through here: Qt 6.4's buttons
    // offer no click() to call.
    function activate() { if (enabled && !isLoading) triggered() }

    text: title
    radius: 9
    implicitHeight: 54
    horizontalPadding: 14
    enabled: !isDisabled
    font.pixelSize: fontSize
    font.weight: Font.DemiBold
    Accessible.name: title
    Accessible.description: isLoading ? qsTr("Loading") : ""
    onClicked: if (!isLoading) triggered()

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            visible: !button.isLoading
            text: button.title
            font: button.font
            textFormat: Text.PlainText
            color: Theme.accentContrast
        }
        Basic.BusyIndicator {
            anchors.centerIn: parent
            visible: button.isLoading
            running: visible
            width: 20
            height: 20
            palette.dark: Theme.accentContrast
        }
    }
}
