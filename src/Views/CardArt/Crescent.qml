import QtQuick
import Quillmoor

// The crescent in its frame: a square of `diameter` whose drawing reaches 0.45 diameters beyond it
// all round (so the glow is not cut off), taking no pointer and hidden from accessibility.
Item {
    id: frame
    property real diameter: 40
    property real litShare: 0.5
    property bool trailing: true
    property real strength: 1
    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.ignored: true

    CrescentItem {
        objectName: "crescentCanvas"
        x: -0.45 * frame.diameter
        y: -0.45 * frame.diameter
        width: frame.diameter * 1.9
        height: frame.diameter * 1.9
        enabled: false
        Accessible.ignored: true
        diameter: frame.diameter
        litShare: frame.litShare
        trailing: frame.trailing
        strength: frame.strength
    }
}
