import QtQuick
import Quillmoor

// One band of the activity card's heat map: month names over the day squares, weekday initials on
// the left, and for the card's hovered day (when it is one of this band's) a ring and its tooltip
// beside it. Pointing at a square hovers its day; the labels, an empty cell or past the last day
// hover none; leaving the band clears the hovered day only when it is this band's.
Item {
    id: band
    property DiskCardsModel cards
    property var counts: []
    property int first: 0
    property int leading: 0
    property int columns: 1
    property real side: 12
    property int peak: 1
    property int hovered: -1          // the card's hovered day (index into the range's days)
    signal hover(int day)

    readonly property real spacing: 3
    readonly property int end: first + counts.length
    readonly property bool holds: hovered >= first && hovered < end
    readonly property var plan: cards.band(first, end, leading, side)
    implicitHeight: plan.height
    z: holds ? 1 : 0

    Repeater {
        model: band.plan.marks
        delegate: Text {
            required property var modelData
            x: (band.side + band.spacing) * modelData.column + 20
            text: modelData.label
            textFormat: Text.PlainText
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            font.pixelSize: Theme.fontCaption
        }
    }
    Column {
        y: 17
        spacing: band.spacing
        Repeater {
            model: band.plan.weekdays
            delegate: Text {
                required property string modelData
                width: 20 - band.spacing
                height: band.side
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: modelData
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font.pixelSize: Math.round(band.plan.fontSize)
            }
        }
    }
    HeatmapItem {
        x: 20; y: 17
        width: band.columns * (band.side + band.spacing)
        height: 7 * (band.side + band.spacing)
        columns: band.columns
        side: band.side
        spacing: band.spacing
        counts: band.counts
        leading: band.leading
        peak: band.peak
    }
    // The hovered day's square.
    readonly property int hoveredCell: holds ? hovered - first + leading : 0
    readonly property point cell: Qt.point((side + spacing) * Math.floor(hoveredCell / 7) + 20,
                                           (side + spacing) * (hoveredCell % 7) + 17)
    Rectangle {
        objectName: "heatmapRing"
        visible: band.holds
        x: band.cell.x; y: band.cell.y
        width: band.side; height: band.side
        radius: band.side >= 12 ? 3 : 2
        color: "transparent"
        border.width: 1.5
        border.color: Theme.withAlpha(Theme.accent, 0.85)
    }
    ChartTooltipItem {
        objectName: "heatmapTooltip"
        visible: band.holds && implicitWidth > 0
        content: band.holds ? band.cards.dayTooltip(band.hovered) : ({})
        width: implicitWidth
        height: implicitHeight
        // Beside the square, on whichever side has room, kept within the band's width.
        readonly property real after: band.cell.x + band.side + 8
        x: after + width <= band.width ? after : Math.max(0, band.cell.x - 8 - width)
        y: Math.max(-Math.min(band.y, 84), Math.min(band.cell.y + band.side / 2 - height / 2, band.height - height))
    }
    MouseArea {
        objectName: "heatmapPointer"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        function point(x, y) {
            const day = band.cards.bandDayAt(band.first, band.end, band.leading, band.side, x, y)
            if (day !== band.hovered)
                band.hover(day)
        }
        onEntered: point(mouseX, mouseY)
        onPositionChanged: (mouse) => point(mouse.x, mouse.y)
        onExited: if (band.holds) band.hover(-1)
    }
}
