import QtQuick
import Quillmoor

// The welcome page's glowing brand mark: a soft violet glow 2.1 times the mark's side behind the
// logo drawn in the brand gradient with a violet shadow. Both are painted once on the processor
// (they look the same under every renderer). Without the logo picture only the glow shows.
// Decorative: screen readers skip it.
Item {
    id: mark
    property real side: 60
    implicitWidth: side
    implicitHeight: side
    Accessible.ignored: true

    GlowSpot {
        anchors.centerIn: parent
        width: 2.1 * mark.side * 2   // the spot fades to nothing at its edge; the glow's core is 2.1 sides
        height: width
        color: Theme.withAlpha(Theme.violetGlow, 0.16 * 2)
    }
    GlowSpot {
        objectName: "logoShadow"
        visible: logo.available
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 4
        width: mark.side + 28
        height: width
        color: Theme.withAlpha(Theme.violetGlow, 0.32)
    }
    BrandMark {
        id: logo
        objectName: "logoMark"
        anchors.fill: parent
    }
}
