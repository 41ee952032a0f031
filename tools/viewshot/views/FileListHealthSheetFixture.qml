import QtQuick
import Quillmoor

// The file-list sheet showing the zero-byte health list.
Item {
    DashboardGround { anchors.fill: parent }
    FileListSheet { x: 30; y: 20; listId: "health.zeroByte" }
}
