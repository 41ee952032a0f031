import QtQuick
import Quillmoor

// The newest versions of one family as a chain of orbs, oldest at the left; a click on an orb asks
// for that version to be shown (`reveal` with its path). Names are the orbs' tooltips.
Item {
    id: chain
    property var family: ({})
    property real diameter: 20
    signal reveal(string path)
    readonly property int count: family.orbs || 0
    implicitWidth: count === 0 ? diameter : diameter + 1.45 * diameter * (count - 1)
    implicitHeight: diameter

    OrbChainItem {
        id: orbs
        x: -0.7 * chain.diameter
        y: -0.7 * chain.diameter
        width: chain.width + 1.4 * chain.diameter
        height: chain.diameter * 2.4
        count: chain.count
        diameter: chain.diameter
        strength: 1
    }
    Repeater {
        model: chain.count
        delegate: MouseArea {
            required property int index
            objectName: "familyOrb"
            x: index * orbs.pitch
            width: chain.diameter; height: chain.diameter
            cursorShape: Qt.PointingHandCursor
            hoverEnabled: true
            onClicked: chain.reveal(chain.family.paths[index])
            Accessible.role: Accessible.Button
            Accessible.name: chain.family.names ? chain.family.names[index] : ""
        }
    }
}
