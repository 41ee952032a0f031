import QtQuick
import Quillmoor

// "Growing fastest" at the five variants' sizes (the large card opens its first row), and the
// drawing it shows without its picture.
Item {
    DashboardGround { anchors.fill: parent }

    component Holder: Item {
        property bool opened: false
        Tile.size: Qt.size(width, height)
        GrowingFastestCard {
            id: card
            anchors.fill: parent
            Component.onCompleted: if (parent.opened && card.model.rows.length > 0) card.model.toggle(card.model.rows[0].path)
        }
    }

    Flow {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 20
        Holder { width: 300; height: 200 }
        Holder { width: 420; height: 330 }
        Holder { width: 666; height: 660; opened: true }
        Holder { width: 300; height: 660 }
        Holder { width: 1040; height: 360 }
        // The drawing without the card picture: the sliders, and the rising light over them.
        Item {
            width: 420; height: 330
            GrowingFastestArtItem {
                anchors.fill: parent
                growth: [3400, 1150, 640, 210, 48]
                rim: 0.8
                beams: Qt.rect(210, 46, 164, 158)
                beamCount: 5
                variant: "medium"
                sliders: true
            }
            GrowingLifeItem {
                anchors.fill: parent
                growth: [3400, 1150, 640, 210, 48]
                beams: Qt.rect(210, 46, 164, 158)
                beamCount: 5
            }
        }
    }
}
