import QtQuick
import Quillmoor

// The extract sheet in its states, one per service the fixture prepared: reading, a conflict, a
// password, no room, three archives.
Rectangle {
    property var services: []
    property var captions: []
    color: Theme.base
    Flow {
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 24
        Repeater {
            model: services.length
            Column {
                required property int index
                spacing: 6
                Text { text: captions[index]; color: Theme.textSecond; font.pixelSize: 12 }
                ExtractSheet {
                    shown: true
                    width: implicitWidth
                    height: implicitHeight
                    Component.onCompleted: model.service = services[index]
                }
            }
        }
    }
}
