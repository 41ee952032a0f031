import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1440
    height: 900
    minimumWidth: 1100
    minimumHeight: 680
    visible: true
    color: "#000000"
    title: "Quillmoor"

    Text {
        anchors.centerIn: parent
        text: "Quillmoor"
        color: "#f2f2f7"
        font.pixelSize: 48
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }
}
