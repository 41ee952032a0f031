import QtQuick
import Quillmoor

// A card's headline number with its caption: light rolling digits sized by the variant (30 small, 32
// medium, 40 the others), in the accent gradient or the primary text colour, and the caption in the
// secondary text colour under the figure or, `inline`, beside it on the last baseline. Each line
// shrinks to 0.7 of its size before it is cut.
Item {
    id: tileFigure
    property string value: ""
    property string caption: ""
    property string variant: "large"
    property bool accent: false
    property bool inline: false

    readonly property real figureSize: TileRules.figureSize(variant)
    readonly property real captionSize: TileRules.figureCaptionSize(variant)
    // The width the lines may take: the holder's unless set.
    property real room: parent ? parent.width : 0
    readonly property bool hasCaption: caption.length > 0

    // Past 0.7 the lines are cut at the room's edge.
    readonly property real naturalWidth: inline ? digits.width + (hasCaption ? 8 + captionText.width : 0)
                                                : Math.max(digits.width, hasCaption ? captionText.width : 0)
    implicitWidth: room > 0 ? Math.min(naturalWidth, room) : naturalWidth
    implicitHeight: inline ? Math.max(digits.height, captionText.y + captionText.height)
                           : digits.height + (hasCaption ? 2 + captionText.height : 0)
    clip: naturalWidth > width + 0.5

    TextMetrics { id: valueMetrics; font.pixelSize: tileFigure.figureSize; font.weight: Font.Light; text: tileFigure.value }
    TextMetrics { id: captionMetrics; font.pixelSize: tileFigure.captionSize; text: tileFigure.caption }
    FontMetrics { id: figureFont; font: digits.font }
    // Inline, the caption takes what it needs first (shrunk at most to 0.7) and the figure the rest.
    readonly property real captionScale: TileRules.fitScale(captionMetrics.advanceWidth,
                                                            inline ? room - 8 - valueMetrics.advanceWidth * 0.7 : room)
    readonly property real valueScale: TileRules.fitScale(valueMetrics.advanceWidth,
                                                          inline && hasCaption ? room - 8 - captionMetrics.advanceWidth * captionScale : room)

    RollingText {
        id: digits
        objectName: "tileFigureValue"
        visible: !tileFigure.accent
        text: tileFigure.value
        width: implicitWidth
        font.pixelSize: tileFigure.figureSize * tileFigure.valueScale
        font.weight: Font.Light
        color: Theme.textPrimary
    }
    FigureInkItem {
        objectName: "tileFigureInk"
        visible: tileFigure.accent
        width: implicitWidth
        height: implicitHeight
        text: tileFigure.value
        font.pixelSize: tileFigure.figureSize * tileFigure.valueScale
        font.weight: Font.Light
        colors: Theme.accentFigure
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: captionText
        objectName: "tileFigureCaption"
        visible: tileFigure.hasCaption
        x: tileFigure.inline ? digits.width + 8 : 0
        // Inline: the two last baselines line up; stacked: 2 points under the figure.
        y: tileFigure.inline ? figureFont.ascent - baselineOffset : digits.height + 2
        text: tileFigure.caption
        textFormat: Text.PlainText
        font.pixelSize: tileFigure.captionSize * tileFigure.captionScale
        color: Theme.textSecond
        maximumLineCount: 1
        elide: Text.ElideRight
        width: Math.min(implicitWidth, Math.max(0, tileFigure.room - x))
    }
}
