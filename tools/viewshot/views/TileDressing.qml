import QtQuick
import Quillmoor

// The tile kit's figures and dressing: element figures by variant, caption pills (one open), every
// provenance tag in both forms, ghost rows, an inner panel, the card atmosphere, row plates (plain,
// hovered, lit, with scrim) and the ornaments.
Item {
    id: root
    DashboardGround { anchors.fill: parent }
    component Caption: Text { color: "#a8a8b0"; font.pixelSize: 11 }

    Column {
        x: 24; y: 20
        spacing: 12
        Caption { text: "Element figures: small, medium, large, large hero with caption pill and tag" }
        Row {
            spacing: 24
            ElementFigure { value: "312"; variant: "small"; caption: "files" }
            ElementFigure { value: "4.8 GB"; variant: "medium"; caption: "this week"; confidence: "observed" }
            ElementFigure { value: "71%"; variant: "large"; confidence: "exact" }
            ElementFigure { room: 260; value: "1.2 TB"; variant: "large"; hero: true; captionPill: true; captionExpands: true; caption: "Downloads, Desktop and Documents hold most of it"; confidence: "inferred" }
        }
        Caption { text: "Caption pill opened" }
        Item {
            width: 400; height: 110
            ExpandingCaption { width: 160; text: "A caption too long for its pill, opened as a card"; expands: true; startsOpen: true }
        }
        Caption { text: "Provenance tags: full and compact" }
        Row {
            spacing: 8
            Repeater {
                model: ["exact", "observed", "inferred", "estimated", "guessed", "computed"]
                delegate: ProvenanceTag { required property string modelData; confidence: modelData }
            }
            ProvenanceTag { confidence: "computed"; note: "vs 30 days ago" }
        }
        Row {
            spacing: 8
            Repeater {
                model: ["exact", "observed", "inferred", "estimated", "guessed", "computed"]
                delegate: ProvenanceTag { required property string modelData; confidence: modelData; compact: true }
            }
        }
        Caption { text: "Ghost rows (5, strength 0.35) and glass row plates: plain, hovered, lit, scrim 0.3" }
        Row {
            spacing: 24
            GhostRows { width: 300; count: 5; strength: 0.35 }
            Column {
                spacing: 8
                GlassRowPlate { width: 240; height: 40 }
                GlassRowPlate { width: 240; height: 40; hovering: true }
                GlassRowPlate { width: 240; height: 40; lit: true; hovering: true }
                GlassRowPlate { width: 240; height: 40; scrim: 0.3 }
            }
        }
    }
    Column {
        x: 700; y: 20
        spacing: 20
        Caption { text: "Inner panel (glow 1) and the card atmosphere" }
        InnerPanel {
            width: 440; height: 150
            title: "Version families"
            glow: 1
            EmptyLine { width: parent.width; text: "Nothing grew this week." }
        }
        Rectangle {
            width: 440; height: 200; radius: 24
            color: "#16141a"
            clip: true
            CardAtmosphere { anchors.fill: parent; layers: 4; strength: 1 }
            Caption { x: 16; y: 14; text: "Card atmosphere, 4 layers" }
        }
        Caption { text: "Ornaments: beam, orb, crosshair, foot glow, rings" }
        Row {
            spacing: 8
            Repeater {
                model: ["beam", "orb", "crosshair", "footGlow", "rings"]
                delegate: Rectangle {
                    required property string modelData
                    width: 84; height: 130; radius: 16
                    color: "#16141a"
                    clip: true
                    TileOrnamentView { anchors.fill: parent; ornament: parent.modelData; point: Qt.point(0.5, 0.6) }
                }
            }
        }
    }
}
