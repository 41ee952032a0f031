import QtQuick
import Quillmoor

// The line chart in its states: a year of daily readings with a gap at rest, hovered (the pointer
// rests on it), pinned on the left and on the right (the tooltip beside the reading), half-way
// through a redraw, loading, and without data.
Rectangle {
    color: "#0b0b0f"
    // A year of days with nine days unrecorded in the spring.
    function year() {
        const out = []
        let used = 210e9
        for (let i = 0; i < 365; ++i) {
            used += ((i * 7919) % 23 - 9) * 0.12e9
            if (i >= 120 && i < 129)
                continue
            out.push({ id: i, x: 9100 + i, y: used, breaksBefore: i === 129 })
        }
        return out
    }
    readonly property var points: year()

    component Frame: Item {
        property string caption
        width: 560; height: 220
        Text { text: parent.caption; color: "#8e8e96"; font.pixelSize: 11; x: 4; y: 0 }
    }

    Grid {
        x: 20; y: 20
        columns: 2
        spacing: 20
        Frame {
            caption: "At rest"
            LineChartItem { y: 18; width: 560; height: 200; points: root.points; byteScale: true; monthlyDots: true }
        }
        Frame {
            caption: "Hovered (the pointer rests on a reading)"
            LineChartItem { objectName: "hoveredChart"; y: 18; width: 560; height: 200; points: root.points; byteScale: true; monthlyDots: true }
        }
        Frame {
            caption: "Pinned, tooltip to the right"
            LineChartItem { y: 18; width: 560; height: 200; points: root.points; byteScale: true; selection: 40 }
        }
        Frame {
            caption: "Pinned, tooltip to the left"
            LineChartItem { y: 18; width: 560; height: 200; points: root.points; byteScale: true; selection: 330 }
        }
        Frame {
            caption: "Redrawing (half revealed)"
            LineChartItem { y: 18; width: 560; height: 200; points: root.points; byteScale: true; reveal: 0.5 }
        }
        Frame {
            caption: "Loading"
            LineChartItem { y: 18; width: 560; height: 200; loading: true }
        }
        Frame {
            caption: "No data"
            LineChartItem {
                y: 18; width: 560; height: 200
                placeholderTitle: "No history yet"
                placeholderMessage: "Quillmoor records the disk's used space once a day. The curve appears after the first readings."
            }
        }
        Frame {
            caption: "Thirty days, standard, gap labelled, edge room 10 (as in the used-space card)"
            LineChartItem {
                y: 18; width: 560; height: 200; variant: "standard"; edgeInset: 10
                points: root.points.filter(p => p.x >= 9100 + 105 && p.x <= 9100 + 140)
            }
        }
        Frame {
            caption: "Sparkline"
            LineChartItem {
                y: 18; width: 200; height: 48; variant: "sparkline"; interactive: false
                points: root.points.filter(p => p.x >= 9100 + 300)
            }
        }
    }
    id: root
}
