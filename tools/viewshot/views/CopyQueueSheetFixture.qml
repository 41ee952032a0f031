import QtQuick
import Quillmoor

// The paste sheet three times: present and missing files; empty; a window that cannot receive.
Rectangle {
    color: Qt.rgba(0, 0, 0, 1)
    property var present
    property var empty
    property var cannot
    Row {
        x: 10
        y: 10
        spacing: 20
        CopyQueueSheet { model: present; width: implicitWidth; height: 420 }
        CopyQueueSheet { model: empty; width: implicitWidth; height: 300 }
        CopyQueueSheet { model: cannot; width: implicitWidth; height: 420 }
    }
}
