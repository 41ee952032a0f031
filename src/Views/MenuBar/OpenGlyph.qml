import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// The tray panel's open glyph on a card: two arrows apart ("Show more") on a compact card, together
// ("Show less") on an opened one, 10 points semibold in a 24-point circle. At rest the glyph is in
// tertiary text (halfway to primary with increased contrast) on the control colour at 60 %; under the
// pointer it is in primary text on the control-hover colour. Main thread; nothing fails.
T.AbstractButton {
    id: glyph
    property bool isOpen: false
    // Under the pointer (read by tests).
    readonly property bool hovering: hovered
    readonly property string label: isOpen ? qsTr("Show less") : qsTr("Show more")
    readonly property color glyphColor: hovered ? Theme.textPrimary
        : Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property color circleColor: hovered ? Theme.controlHover : Theme.control

    implicitWidth: 24
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: glyph.circleColor
            opacity: glyph.hovered ? 1 : 0.6
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: glyph.visualFocus
        }
    }
    contentItem: Item {
        Symbol {
            objectName: "openGlyphSymbol"
            anchors.centerIn: parent
            name: glyph.isOpen ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right"
            size: 10
            weight: Font.DemiBold
            color: glyph.glyphColor
        }
    }

    PlainToolTip {
        visible: glyph.hovered
        text: glyph.label
        delay: 700
    }
}
