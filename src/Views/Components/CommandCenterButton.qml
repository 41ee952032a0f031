import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The round button that opens and closes the command palette: the "command" symbol in the brand
// gradient with a violet glow, a faint brand disc while the palette is open (it wins over hover), a
// control-hover disc while hovered, and a light sweep across the symbol each time the pointer enters
// (never with animations off or reduced motion). It reports its frame in window coordinates to
// CommandCenterOrigin whenever it appears, moves or resizes, so that the palette unfolds out of it.
T.AbstractButton {
    id: button
    property real size: 28
    property real glyph: 12
    property bool isOpen: false
    property bool previewHover: false
    property real sweep: -1.2

    readonly property bool lit: hovered || previewHover

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button

    function reportFrame() {
        if (!visible || !Window.window)
            return
        const origin = mapToItem(null, 0, 0)
        CommandCenterOrigin.frame = Qt.rect(origin.x, origin.y, width, height)
    }
    onXChanged: reportFrame()
    onYChanged: reportFrame()
    onWidthChanged: reportFrame()
    onHeightChanged: reportFrame()
    onVisibleChanged: reportFrame()
    readonly property var hostWindow: Window.window
    onHostWindowChanged: reportFrame()
    Component.onCompleted: reportFrame()
    Connections {
        target: button.hostWindow
        function onWidthChanged() { button.reportFrame() }
        function onHeightChanged() { button.reportFrame() }
    }

    onHoveredChanged: if (hovered) sweepGlint()
    function sweepGlint() {
        if (!Theme.animate)
            return
        sweepAnimation.stop()
        sweep = -1.2
        sweepAnimation.start()
    }
    NumberAnimation {
        id: sweepAnimation
        target: button
        property: "sweep"
        to: 1.2
        duration: 750
        easing.type: Easing.InOutQuad
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.brandTint[1] }
                GradientStop { position: 1; color: Theme.brandTint[0] }
            }
            opacity: button.isOpen ? 0.18 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.controlHover
            opacity: !button.isOpen && button.lit ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }

    contentItem: CommandGlyph {
        symbol: "command"
        glyphSize: button.glyph
        sweep: button.sweep
        lit: button.lit
        tint: Theme.brandTint
    }
}
