import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The accent-filled button of dialogs, sheets and cards (destructive: the red fill). A capsule
// unless `radius` is set (0 gives square corners). Pressed: the pressed fill, a fainter top edge, no
// shadow and a slight shrink; hovered: a little brighter with a larger shadow; disabled: 45 %
// opacity without shadow. Changes animate with the hover and press curves unless motion is off.
// `previewHover` and `previewPressed` show those states without a pointer (the view gallery).
T.Button {
    id: button
    property var radius: undefined
    property bool destructive: false
    property bool glassSuppressed: false
    property bool previewHover: false
    property bool previewPressed: false

    readonly property bool hovering: (hovered || previewHover) && enabled
    readonly property bool pressing: down || previewPressed
    readonly property real shapeRadius: radius === undefined || radius === null ? -1 : radius

    implicitHeight: 28
    implicitWidth: Math.max(implicitHeight, contentItem.implicitWidth + leftPadding + rightPadding)
    horizontalPadding: 14
    font.pixelSize: Theme.fontBody
    font.weight: Font.DemiBold
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    scale: pressing ? 0.985 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    Behavior on scale {
        enabled: Theme.animate
        NumberAnimation { duration: Theme.motionPress; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
    }

    contentItem: Text {
        text: button.text
        font: button.font
        textFormat: Text.PlainText
        color: button.destructive ? Theme.onDestructive : Theme.accentContrast
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        implicitHeight: 28
        ElevationShadow {
            id: shadow
            anchors.fill: parent
            radius: button.shapeRadius
            level: ({ color: !button.enabled || button.pressing ? "transparent"
                            : button.destructive ? Qt.rgba(138 / 255, 10 / 255, 17 / 255, 0.3) : Theme.accentShadow, // the red fill's own deep shadow
                      radius: button.hovering ? 7 : 5,
                      y: button.hovering ? 3 : 2 })
        }
        SurfaceShape {
            anchors.fill: parent
            radius: button.shapeRadius
            fill: button.destructive ? (button.pressing ? Theme.destructiveFillPressed : Theme.destructiveFill)
                                     : (button.pressing ? Theme.accentFillPressed : Theme.accentFill)
            direction: !button.destructive && Theme.accentFillDiagonal ? SurfaceShape.Diagonal : SurfaceShape.Vertical
            innerShadow: !button.destructive && button.pressing && Theme.accentFillPressedInnerShadow
            borderWidth: 1
            borderFill: [Theme.withAlpha(Theme.wash, button.pressing ? 0.06 : 0.22), Theme.withAlpha(Theme.wash, 0.01)]
            borderFillEnd: 0.5
            brightness: button.hovering && !button.pressing ? 0.035 : 0
            Behavior on brightness {
                enabled: Theme.animate
                NumberAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
            }
        }
        Rectangle {
            // Keyboard focus ring.
            anchors.fill: parent
            anchors.margins: -3
            radius: button.shapeRadius < 0 ? height / 2 : button.shapeRadius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }
}
