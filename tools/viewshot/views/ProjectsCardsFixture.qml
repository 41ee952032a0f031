import QtQuick
import Quillmoor

// "Projects" at the five variants' sizes.
Item {
    DashboardGround { anchors.fill: parent }

    component Holder: Item {
        Tile.size: Qt.size(width, height)
        ProjectsCard { anchors.fill: parent }
    }

    Flow {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 20
        Holder { width: 300; height: 200 }
        Holder { width: 420; height: 330 }
        Holder { width: 666; height: 660 }
        Holder { width: 300; height: 660 }
        Holder { width: 1040; height: 360 }
    }
}
