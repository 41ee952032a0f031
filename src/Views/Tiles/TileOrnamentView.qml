import QtQuick
import Quillmoor

// A card's decorative light over its whole area, in the accent's ambience: "beam" (a corner light at
// `point`), "orb" (at the top-trailing corner), "crosshair" (at the top-leading corner), "footGlow"
// (a glow and a lit floor line along the foot), "rings" (seven rings around a symbol tile at `point`)
// or "none". Purely decorative: no hits, hidden from accessibility.
Item {
    id: ornamentView
    property string ornament: "none"
    property point point: Qt.point(1, 0)
    property string symbol: "sparkles"
    enabled: false
    Accessible.ignored: true

    OrnamentLightItem {
        id: light
        anchors.fill: parent
        visible: ornamentView.ornament !== "none"
        ornament: ornamentView.ornament
        point: ornamentView.point
    }
    // The rings' symbol tile.
    Rectangle {
        objectName: "ornamentSymbolTile"
        visible: ornamentView.ornament === "rings"
        width: 58; height: 58; radius: 16
        x: ornamentView.point.x * ornamentView.width - width / 2
        y: ornamentView.point.y * ornamentView.height - height / 2
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.35)
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(light.tint, 0.9) }
            GradientStop { position: 1; color: Theme.withAlpha(light.tileTint, 0.9) }
        }
        Symbol {
            anchors.centerIn: parent
            name: ornamentView.symbol
            size: 22
            weight: Font.Medium
            color: Theme.wash
        }
    }
}
