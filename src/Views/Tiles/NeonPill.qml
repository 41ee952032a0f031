import QtQuick
import Quillmoor

// The kit's glowing capsule: a caption (and symbol) on a lit face, as a passive label, a button (with
// `clicked` handled) or a slim progress bar ("progress" with `fraction`) that grows in from a circle.
Item {
    id: pill
    property string text: ""
    property string symbol: ""
    property string kind: "label" // label, button, progress
    property real fraction: 0
    property bool good: false
    property real pillHeight: 26
    property bool fill: false
    property bool actionable: false // a button with an action: hover brightens, press shrinks
    signal clicked()
    readonly property real shownFraction: TileKit.clampFraction(fraction)
    property bool grown: !Theme.animate
    readonly property bool hovering: hover.hovered && actionable && kind === "button"
    readonly property bool pressed: tap.pressed && actionable && kind === "button"

    implicitHeight: pillHeight
    implicitWidth: kind === "progress" ? 120 : row.implicitWidth + pillHeight
    height: pillHeight
    Component.onCompleted: grown = true
    Accessible.role: kind === "progress" ? Accessible.ProgressBar : (actionable ? Accessible.Button : Accessible.StaticText)
    Accessible.name: text
    Accessible.description: kind === "progress" ? Math.round(shownFraction * 100) + "%" : ""

    // Track of the progress form.
    Rectangle {
        visible: pill.kind === "progress"
        anchors.fill: parent
        radius: height / 2
        color: Theme.withAlpha(Theme.wash, 0.06)
        border.width: 1
        border.color: Theme.edgeSubtle
    }
    Item {
        id: faceBox
        height: pill.pillHeight
        width: pill.kind === "progress"
               ? (pill.grown ? Math.max(pill.shownFraction * pill.width, pill.pillHeight) : pill.pillHeight)
               : (pill.fill ? pill.width : row.implicitWidth + pill.pillHeight)
        Behavior on width { enabled: pill.kind === "progress" && Theme.animate; NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
        scale: pill.pressed ? 0.985 : 1
        PillFaceItem {
            id: face
            objectName: "pillFace"
            readonly property real glowRoom: 22 // the face's glow reaches this far past the capsule
            x: -glowRoom; y: -glowRoom
            width: parent.width + 2 * glowRoom
            height: parent.height + 2 * glowRoom
            pillHeight: pill.pillHeight
            good: pill.good
            opacity: pill.hovering ? 1 : 0.96
            Accessible.ignored: true
        }
        Row {
            id: row
            visible: pill.kind !== "progress"
            anchors.centerIn: parent
            spacing: 6
            Symbol { visible: pill.symbol.length > 0; name: pill.symbol; size: 12; weight: Font.DemiBold; color: face.ink; anchors.verticalCenter: parent.verticalCenter }
            Text { text: pill.text; color: face.ink; font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold; elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
        }
        Symbol {
            visible: pill.kind === "progress" && pill.symbol.length > 0
            name: pill.symbol; size: 12; weight: Font.DemiBold; color: face.ink
            anchors.right: parent.right; anchors.rightMargin: pill.pillHeight * 0.3
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: hover; enabled: pill.actionable && pill.kind === "button" }
    TapHandler { id: tap; enabled: pill.actionable && pill.kind === "button"; onTapped: pill.clicked() }
}
