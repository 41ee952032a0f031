import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The heart in the favourite slot of a row or cell: toggles whether the item is a favourite.
// Invisible on rows that are neither favourites nor hovered (still clickable), faint on a hovered
// row, fully shown on favourites. Its click is claimed so that a quick second click on it is not a
// double click that opens the row.
Item {
    id: heart

    property string path
    property bool favorite: false
    property bool rowHovering: false
    // The row's hover changes at once, not eased (it was handed over as the rows came to rest under
    // a resting pointer, which the eye does not follow as it follows the pointer).
    property bool instant: false
    signal toggled()

    readonly property bool motion: Theme.animate
    readonly property var look: RowLookRules.heart(favorite, rowHovering, area.containsMouse)

    implicitWidth: 24
    implicitHeight: 22

    Accessible.role: Accessible.Button
    Accessible.name: look.help
    Accessible.onPressAction: heart.toggled()
    activeFocusOnTab: true
    Keys.onSpacePressed: heart.toggled()
    FocusRing { radius: 6 }

    Item {
        id: glyph
        anchors.fill: parent
        opacity: heart.look.opacity
        scale: area.pressed && heart.motion ? 0.82 : 1
        Behavior on scale {
            enabled: heart.motion
            SpringAnimation { spring: 6; damping: 0.6; epsilon: 0.01 }
        }
        Behavior on opacity {
            enabled: heart.motion && !heart.instant
            NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }

        readonly property color tint: heart.look.tint === "accentInk" ? Theme.accentInk
            : heart.look.tint === "textSecond" ? Theme.textSecond
            : (Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary)

        Symbol {
            anchors.centerIn: parent
            name: "heart"
            size: 11.5
            weight: Font.Medium
            color: glyph.tint
            opacity: heart.look.outlineOpacity
        }
        Symbol {
            anchors.centerIn: parent
            name: "heart.fill"
            size: 11.5
            weight: Font.Medium
            color: glyph.tint
            opacity: heart.look.filledOpacity
            scale: heart.look.filledScale
            Behavior on scale {
                enabled: heart.motion
                NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: (mouse) => {
            const at = area.mapToItem(null, mouse.x, mouse.y)
            FileClick.claimClick(at.x, at.y)
            heart.toggled()
        }
        onDoubleClicked: (mouse) => {
            const at = area.mapToItem(null, mouse.x, mouse.y)
            FileClick.claimClick(at.x, at.y)
            heart.toggled()
        }
    }

    ToolTipSlot {
        shown: area.containsMouse
        delay: 600
        text: heart.look.help
    }
}
