import QtQuick
import Quillmoor

// The tile kit's pieces on the dashboard ground: glass rows (lit, hovered, tagged), mini lines, glow
// dots, neon pills, striped progress, giant numerals of both kinds, a plate grid, headline figures, title
// pills and mini bars.
Item {
    id: root
    DashboardGround { anchors.fill: parent }
    component Caption: Text { color: "#a8a8b0"; font.pixelSize: 11 }

    Column {
        x: 24; y: 20
        spacing: 14
        width: 420
        Caption { text: "Glass rows: plain, lit, tagged, good" }
        GlassRow { width: 420; number: 7; title: "Movies"; detail: "~/Videos"; value: "48.2 GB" }
        GlassRow { width: 420; number: 12; title: "Photos"; detail: "~/Pictures"; value: "21.7 GB"; lit: true }
        GlassRow { width: 420; number: 123; title: "node_modules"; value: "3.1 GB"; tag: "Estimate" }
        GlassRow { width: 420; title: "Downloads"; value: "1.2 GB"; good: true; tag: "Measured" }
        Caption { text: "Striped progress: 0.26 with caption, 0.25 without, good, fading track, 0.0024" }
        StripedProgress { width: 420; fraction: 0.26; label: "26%" }
        StripedProgress { width: 420; fraction: 0.25; label: "25%" }
        StripedProgress { width: 420; fraction: 0.72; good: true; label: "72%" }
        StripedProgress { width: 420; fraction: 0.8; trackFadesOut: true }
        StripedProgress { width: 420; fraction: 0.0024 }
    }
    Column {
        x: 480; y: 20
        spacing: 16
        Caption { text: "Neon pills: label, button, good, progress -0.5 / 0.6 / 1.7" }
        Row {
            spacing: 16
            NeonPill { text: "Review"; symbol: "sparkles" }
            NeonPill { text: "Scan"; kind: "button"; actionable: true; symbol: "magnifyingglass" }
            NeonPill { text: "All clear"; good: true; symbol: "checkmark" }
        }
        NeonPill { width: 300; kind: "progress"; fraction: -0.5; text: "Scan" }
        NeonPill { width: 300; kind: "progress"; fraction: 0.6; text: "Scan"; symbol: "magnifyingglass" }
        NeonPill { width: 300; kind: "progress"; fraction: 1.7; text: "Scan"; good: true }
        Caption { text: "Mini lines: rising with grid and dot, flat, good" }
        Row {
            spacing: 14
            MiniLine { width: 150; height: 60; values: [3, 4, 3.5, 6, 7, 6.5, 9]; gridlines: 3; endDot: true }
            MiniLine { width: 150; height: 60; values: [5, 5, 5, 5]; endDot: true }
            MiniLine { width: 150; height: 60; values: [9, 7, 8, 4, 2]; good: true }
        }
        Caption { text: "Glow dots: plain, ring, good, up tail, angled tail" }
        Row {
            spacing: 40
            leftPadding: 20
            GlowDot { diameter: 8 }
            GlowDot { diameter: 8; ring: true }
            GlowDot { diameter: 8; good: true }
            GlowDot { diameter: 7; tail: "up"; tailLength: 12 }
            GlowDot { diameter: 7; tail: "angle"; tailAngle: 30; tailLength: 18 }
        }
    }
    Row {
        x: 24; y: 430
        spacing: 60
        GiantNumeral { text: "42"; size: 72; kind: "figure" }
        GiantNumeral { text: "PDF"; size: 64; kind: "letters" }
        TilePlateGrid {
            width: 400; height: 200
            count: 5
            plate: Rectangle { radius: 10; color: Qt.rgba(1, 1, 1, 0.06); border.color: Qt.rgba(1, 1, 1, 0.12) }
        }
    }
    Column {
        x: 24; y: 660
        spacing: 12
        Caption { text: "Tile figures: small inline, medium with caption, large in the accent, wide shrunk into 150" }
        Row {
            spacing: 40
            TileFigure { variant: "small"; value: "0"; caption: "files touched"; inline: true }
            TileFigure { variant: "medium"; value: "12.4 GB"; caption: "in Photos" }
            TileFigure { variant: "large"; value: "87.1 GB"; caption: "Used"; accent: true }
            Item {
                width: 150; height: 60
                TileFigure { variant: "wide"; value: "1,234,567 files" }
            }
        }
        Caption { text: "Tile pills: no tint, highlight tint, accent tint, stretched by its holder" }
        Row {
            spacing: 12
            TilePill { text: "Tuesdays 14:00" }
            TilePill { text: "Measured"; tint: "#5EE3A1" }
            TilePill { text: "~/Projects · 3.2 GB"; tint: Theme.accent }
            TilePill { text: "Kept"; width: 160; height: 40 }
        }
        Caption { text: "Mini bars: 24 hours (busiest lit), lit 3, lit 9 (none), all zero, one bar" }
        Row {
            spacing: 24
            MiniBars { width: 220; height: 48; values: [0, 0, 1, 0, 0, 0, 2, 5, 9, 14, 12, 10, 7, 11, 16, 13, 9, 6, 4, 3, 2, 1, 0, 0] }
            MiniBars { width: 120; height: 48; values: [2, 8, 8, 3]; lit: 3 }
            MiniBars { width: 120; height: 48; values: [2, 8, 8, 3]; lit: 9 }
            MiniBars { width: 120; height: 48; values: [0, 0, 0, 0] }
            MiniBars { width: 60; height: 48; values: [5] }
        }
    }
}
