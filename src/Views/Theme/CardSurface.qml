import QtQuick
import Quillmoor

// The background of a card: the raised panel colour with a one-point edge (firmed under increased
// contrast) and the card shadow. Put it behind the card's content (anchors.fill: parent).
// Glass is not offered on this platform, so this is always the opaque face.
Item {
    id: card
    property real radius: 12
    property bool glassSuppressed: false

    ElevationShadow {
        anchors.fill: parent
        radius: card.radius
        level: Theme.elevationCard
    }
    SurfaceShape {
        anchors.fill: parent
        radius: card.radius
        color: Theme.panelRaised
        borderWidth: 1
        borderColor: Theme.firmEdgeDefault
    }
}
