import QtQuick
import Quillmoor

// "Worth a look" and "Version families" at the five variants' sizes, two rows; "Where the space
// goes" small (the mini folder bar) and medium; "File formats" large (its folded tags) and at the
// dashboard's full-width tile.
Item {
    DashboardGround { anchors.fill: parent }

    component Holder: Item {
        property string card: "health"
        Tile.size: Qt.size(width, height)
        Loader {
            anchors.fill: parent
            sourceComponent: parent.card === "health" ? health : parent.card === "treemap" ? treemap : parent.card === "formats" ? formats : versions
        }
    }
    Component { id: health; FileHealthCard {} }
    Component { id: versions; VersionFamiliesCard {} }
    Component { id: treemap; TreemapCard {} }
    Component { id: formats; FileFormatsCard {} }

    Flow {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 20
        Holder { width: 300; height: 200; card: "health" }
        Holder { width: 420; height: 330; card: "health" }
        Holder { width: 620; height: 520; card: "health" }
        Holder { width: 300; height: 560; card: "health" }
        Holder { width: 1040; height: 300; card: "health" }
        Holder { width: 300; height: 200; card: "versions" }
        Holder { width: 420; height: 330; card: "versions" }
        Holder { width: 540; height: 420; card: "versions" }
        Holder { width: 300; height: 560; card: "versions" }
        Holder { width: 1040; height: 300; card: "versions" }
        Holder { width: 300; height: 200; card: "treemap" }
        Holder { width: 420; height: 330; card: "treemap" }
        Holder { width: 620; height: 520; card: "formats" }
        Holder { width: 1040; height: 400; card: "formats" }
    }
}
