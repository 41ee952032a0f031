import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// The first run's filled button: the accent face, 54 points tall with corners of 9, its title, or a
// small spinner while `isLoading` (it then takes no clicks). `isDisabled` greys it.
PrimaryButton {
    id: button
    property string title
    property bool isLoading: false
    property bool isDisabled: false
    signal triggered()
    text: title
    radius: 9
    implicitHeight: 54
    enabled: !isDisabled
    font.pixelSize: 16
    Accessible.name: title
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
        }
    }
}
