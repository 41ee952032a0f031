import QtQuick
import QtQuick.Shapes
import Quillmoor

// The account pane's round glyph, 44 points: signed in, an accent-tinted disc with the filled person
// symbol in accent ink; otherwise the control fill with the outlined symbol in the tertiary colour.
// Decoration only: hidden from accessibility.
Item {
    id: glyph
    property bool signedIn: false
    readonly property color quietInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary
    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 1
            strokeColor: glyph.signedIn ? Theme.withAlpha(Theme.accentInk, 0.5) : Theme.firmEdgeDefault
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: glyph.width; y2: glyph.height
                GradientStop { position: 0; color: glyph.signedIn ? Theme.withAlpha(Theme.accentInk, 0.32) : Theme.control }
                GradientStop { position: 1; color: glyph.signedIn ? Theme.withAlpha(Theme.accentInk, 0.14) : Theme.control }
            }
            // Drawn inside the circle: half a point in from the edge.
            PathAngleArc {
                centerX: glyph.width / 2; centerY: glyph.height / 2
                radiusX: glyph.width / 2 - 0.5; radiusY: glyph.height / 2 - 0.5
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    Symbol {
        objectName: "accountGlyphSymbol"
        anchors.centerIn: parent
        name: glyph.signedIn ? "person.crop.circle.fill" : "person.crop.circle"
        size: 23
        color: glyph.signedIn ? Theme.accentInk : glyph.quietInk
    }
}
