import QtQuick
import Quillmoor

// A titled panel inside a card: a dark glossy plate with an optional small upper-case caption over
// the content, and a soft glow in the palette's atmosphere spilling 14 points around it (none on a
// solid palette; the spill takes no clicks).
Item {
    id: panel
    property string title: ""
    property real glow: 0.6
    property real corner: 16
    property real padding: 14
    default property alias content: body.data
    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    PanelGlowItem {
        objectName: "panelGlow"
        x: -bleed; y: -bleed
        readonly property real bleed: 30
        width: panel.width + 2 * bleed
        height: panel.height + 2 * bleed
        corner: panel.corner
        glow: panel.glow
        enabled: false
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        radius: panel.corner
        color: Theme.withAlpha(Theme.shade, 0.28)
        border.width: 1
        border.color: Theme.edgeSubtle
        Rectangle {
            anchors.fill: parent
            radius: panel.corner
            color: "transparent"
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(Theme.wash, 0.05) }
                GradientStop { position: 0.35; color: Theme.withAlpha(Theme.wash, 0) }
            }
        }
    }
    Column {
        id: column
        x: panel.padding; y: panel.padding
        width: Math.max(0, panel.width - 2 * panel.padding)
        spacing: 8
        Text {
            objectName: "panelTitle"
            visible: panel.title.length > 0
            text: TileRules.panelTitle(panel.title)
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.DemiBold
            font.letterSpacing: 0.7
            color: Theme.textSecond
        }
        Item {
            id: body
            width: column.width
            height: childrenRect.height
        }
    }
}
