import QtQuick
import Quillmoor

// The storage card's headline: the used space at the range's end (or on the scrubbed day) as a
// rolling figure with the change badge beside it, and one line of detail under it (left out in the
// small tile). The texts come from the card's model.
Column {
    id: headline
    property GrowthCardModel model
    property string variant: "large"
    readonly property var figures: model ? model.headline : ({})
    spacing: 8
    objectName: "growthHeadline"

    Row {
        spacing: 14
        RollingText {
            id: used
            objectName: "growthHeadlineFigure"
            text: headline.figures.usedText || ""
            color: Theme.accent
            font.pixelSize: headline.variant === "small" ? 30 : headline.variant === "medium" ? 34 : 46
            font.weight: Font.Light
        }
        ChangeBadge {
            objectName: "growthHeadlineBadge"
            anchors.verticalCenter: used.verticalCenter
            bytes: headline.figures.delta || 0
            percent: headline.figures.percent
        }
    }
    RollingText {
        objectName: "growthHeadlineDetail"
        visible: headline.variant !== "small"
        width: Math.min(implicitWidth, headline.width)
        text: headline.figures.detail || ""
        color: Theme.textSecond
        font.pixelSize: headline.variant === "medium" ? 11 : 13
    }
}
