import QtQuick
import Quillmoor

// The disc in its frame: `diameter` wide and diameter × tilt high, its drawing reaching half a
// diameter beyond the frame all round, taking no pointer and hidden from accessibility.
Item {
    id: frame
    property real diameter: 40
    property real tilt: 0.5
    property real litShare: 0
    property string label: ""
    property real sinking: 0
    property real strength: 1
    implicitWidth: diameter
    implicitHeight: diameter * tilt
    Accessible.ignored: true

    DiscItem {
        objectName: "discCanvas"
        x: -0.5 * frame.diameter
        y: -0.5 * frame.diameter
        width: frame.diameter * 2
        height: frame.diameter * frame.tilt + frame.diameter
        enabled: false
        Accessible.ignored: true
        diameter: frame.diameter
        tilt: frame.tilt
        litShare: frame.litShare
        label: frame.label
        sinking: frame.sinking
        strength: frame.strength
    }
}
