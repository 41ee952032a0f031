import QtQuick
import Quillmoor

// The file-list sheet showing the old downloads: a long list whose count line names what is left out.
Item {
    DashboardGround { anchors.fill: parent }
    FileListSheet { x: 30; y: 20; category: "oldDownloads" }
}
