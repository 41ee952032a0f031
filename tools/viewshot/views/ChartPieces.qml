import QtQuick
import Quillmoor

// The chart kit's other pieces: columns in their three looks, share bars, the activity heat map,
// the donut without and with a focused slice, and the storage meter with its readout.
Rectangle {
    id: root
    color: "#0b0b0f"
    readonly property var week: [0.3, 0.55, 0.2, 0.9, 0.65, 0.4, 1.0, 0.15, 0.5, 0.7, 0.35, 0.8, 0.45, 0.6]
    readonly property var slices: [
        { id: "documents", label: "Documents", value: 42e9, detail: "42 GB", hex: 0x4C8CEA },
        { id: "media", label: "Media", value: 88e9, detail: "88 GB", hex: 0x8A66FF },
        { id: "apps", label: "Apps", value: 31e9, detail: "31 GB", hex: 0x4FD1C5 },
        { id: "archives", label: "Archives", value: 9e9, detail: "9 GB", hex: 0xF5A032 },
        { id: "other", label: "Other", value: 0.4e9, detail: "400 MB", hex: 0x98989D }
    ]
    function heat() {
        const out = []
        for (let i = 0; i < 182; ++i)
            out.push((i * 37) % 11 === 0 ? 0 : (i * 13) % 17)
        return out
    }

    component Caption: Text { color: "#8e8e96"; font.pixelSize: 11 }

    Column {
        x: 20; y: 20
        spacing: 14
        Row {
            spacing: 24
            Repeater {
                model: [{ look: "normal", label: "" }, { look: "quiet", label: "" }, { look: "mint", label: "Today" }]
                delegate: Column {
                    required property var modelData
                    spacing: 4
                    Caption { text: "Columns, " + modelData.look }
                    ColumnChartItem {
                        width: 300; height: 150
                        values: root.week
                        look: modelData.look
                        highlighted: 6
                        mintLabel: modelData.label
                        gridLabels: ["1.2 GB", "600 MB", "0 B"]
                    }
                }
            }
        }
        Row {
            spacing: 24
            Column {
                spacing: 8
                Caption { text: "Share bars" }
                Repeater {
                    model: [0.82, 0.46, 0.12, 0.0]
                    delegate: ValueBarItem { required property var modelData; required property int index; width: 300; height: 8; fraction: modelData; highlighted: index === 0 }
                }
                Caption { text: "Activity, 26 weeks" }
                HeatmapItem { width: 26 * 11; height: 7 * 11; columns: 26; side: 9; spacing: 2; counts: root.heat(); leading: 3; peak: 16 }
            }
            Column {
                spacing: 4
                Caption { text: "Donut" }
                DonutChartItem { width: 200; height: 200; slices: root.slices; summary: "170 GB"; summaryCaption: "used" }
            }
            Column {
                spacing: 4
                Caption { text: "Donut, Media focused" }
                DonutChartItem { width: 200; height: 200; slices: root.slices; focusedSlice: "media"; summary: "170 GB" }
            }
        }
        Item { width: 1; height: 110 }
        Column {
            spacing: 6
            Caption { text: "Storage meter, Media read out" }
            StorageMeter {
                id: meter
                width: 700; height: 14
                fraction: 0.68
                total: 250e9
                showsReadout: true
                segments: [
                    { hex: 0x4C8CEA, fraction: 0.25, label: "Documents", bytes: 42e9 },
                    { hex: 0x8A66FF, fraction: 0.5, label: "Media", bytes: 88e9 },
                    { hex: 0x4FD1C5, fraction: 0.15, label: "Apps", bytes: 31e9 }
                ]
                Component.onCompleted: meterItem.hoverAt(260)
            }
            Caption { text: "Plain meter, 6 points" }
            StorageMeter { width: 700; height: 6; fraction: 0.41; showsSegments: false }
        }
    }
}
