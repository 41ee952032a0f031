import QtQuick
import Quillmoor

// The largest-files card's backdrop: the card's ghost outlines, sheen and grain, then its picture in
// the variant's zone with the tree of lines reaching from it, or, when the picture is missing, the
// drawn file stack filling the zone. Dimmed while the card has no files. Decoration only: it takes
// no input and is hidden from accessibility.
Item {
    id: backdrop
    property string variant: "large"
    property bool dimmed: false
    property string picture: CardArtPlacement.largestFilesArt
    readonly property real strength: dimmed ? 0.45 : 1
    readonly property rect zone: CardArtPlacement.largestFilesZone(variant, Qt.size(width, height))
    readonly property rect pictureRect: CardArtPlacement.largestFilesPicture(zone, CardArtPlacement.pictureSize(picture))
    enabled: false
    Accessible.ignored: true

    CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1 }
    PictureTreeItem {
        objectName: "largestFilesTree"
        anchors.fill: parent
        visible: shown.available
        kind: "largest"
        box: Qt.rect(backdrop.pictureRect.x + 0.03 * backdrop.pictureRect.width,
                     backdrop.pictureRect.y + 0.025 * backdrop.pictureRect.height,
                     0.936 * backdrop.pictureRect.width, 0.935 * backdrop.pictureRect.height)
        reachScale: 0.5
        strength: backdrop.strength
    }
    CardPictureItem {
        id: shown
        objectName: "largestFilesPicture"
        anchors.fill: parent
        visible: available
        name: backdrop.picture
        rect: backdrop.pictureRect
        strength: backdrop.strength
    }
    FileStackItem {
        objectName: "largestFilesStack"
        anchors.fill: parent
        visible: !shown.available
        zone: backdrop.zone
        strength: backdrop.strength
    }
}
