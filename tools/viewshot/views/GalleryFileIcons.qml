import QtQuick
import Quillmoor

// File-type icons from the desktop's icon theme, by content type (not symbols).
Rectangle {
    color: Theme.panel
    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 32

    Row {
        id: row
        x: 20
        y: 16
        spacing: 18
        Repeater {
            model: ["inode/directory", "image/png", "video/mp4", "audio/mpeg", "application/pdf", "application/zip",
                    "text/x-c++src", "text/plain", "application/x-executable", "application/vnd.oasis.opendocument.text"]
            Column {
                required property string modelData
                spacing: 4
                width: 82
                FileTypeIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    contentType: modelData
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pixelSize: 10
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
