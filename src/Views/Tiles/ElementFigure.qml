import QtQuick
import Quillmoor

// A card's big figure: bold rolling digits sized by the variant (34 small, 40 medium/wide/tall, 48
// large, 56 large hero; hero figures in the accent), and, when there is a caption or a confidence, a
// line with the caption (plain, or an expanding caption pill) and the provenance tag (none for
// "exact"). Nothing inside a figure publishes clearance for the card's line art.
Column {
    id: figure
    property string value: ""
    property string caption: ""
    property string variant: "large"
    property bool hero: false
    property string confidence: "" // empty: none
    property bool captionPill: false
    property real captionSize: 12.5
    property bool captionExpands: false
    property bool captionOpen: false
    // The width the caption line may take (the holder's width unless set): a longer pill overflows.
    property real room: parent ? parent.width : 0

    readonly property real figureSize: variant === "small" ? 34
                                     : variant === "large" ? (hero ? 56 : 48) : 40
    spacing: 2
    Clearance.gathers: false

    RollingText {
        id: digits
        objectName: "figureValue"
        text: figure.value
        font.pixelSize: figure.figureSize
        font.weight: Font.Bold
        color: figure.hero ? Theme.accentBright : Theme.textPrimary
    }
    Row {
        objectName: "figureLine"
        visible: figure.caption.length > 0 || figure.confidence.length > 0
        spacing: 6
        Text {
            objectName: "figureCaption"
            visible: figure.caption.length > 0 && !figure.captionPill
            text: figure.caption
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCallout
            color: Theme.textSecond
            anchors.verticalCenter: parent.verticalCenter
        }
        ExpandingCaption {
            objectName: "figureCaptionPill"
            visible: figure.caption.length > 0 && figure.captionPill
            width: Math.min(implicitWidth, Math.max(40, figure.room - (tag.visible ? tag.width + 6 : 0)))
            text: figure.caption
            size: figure.captionSize
            expands: figure.captionExpands
            startsOpen: figure.captionOpen
            anchors.verticalCenter: parent.verticalCenter
        }
        ProvenanceTag {
            id: tag
            visible: figure.confidence.length > 0 && figure.confidence !== "exact"
            confidence: figure.confidence
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
