import QtQuick
import Quillmoor

// A one-line caption pill. When its text does not fit (and it `expands`), a second of hover shows the
// whole text in a bubble over it and a click opens a larger card with the text; a click closes the
// card again. A caption that fits reacts to neither. The pill keeps its place while the bubble or
// card covers it.
Item {
    id: caption
    property string text: ""
    property real size: 12.5
    property bool expands: false
    property bool startsOpen: false
    property int hoverDelay: TileRules.hoverDelay()

    property bool open: startsOpen
    property bool tip: false
    readonly property real natural: measure.implicitWidth
    readonly property real given: pill.width
    readonly property bool overflow: TileRules.captionOverflows(expands, natural, given)
    readonly property bool hovered: pointer.hovered

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight + 8
    z: open || tip ? 5 : 0
    Component.onCompleted: open = startsOpen

    Text {
        id: pill
        objectName: "captionPill"
        y: 4
        width: Math.min(implicitWidth, caption.width)
        text: caption.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: caption.size
        color: Theme.withAlpha(Theme.textPrimary, 0.9)
        opacity: caption.open || caption.tip ? 0 : 1
    }
    Text {
        id: measure
        visible: false
        text: caption.text
        textFormat: Text.PlainText
        font.pixelSize: caption.size
    }

    HoverHandler {
        id: pointer
        cursorShape: caption.overflow ? Qt.PointingHandCursor : Qt.ArrowCursor
        onHoveredChanged: {
            hoverTimer.stop()
            if (!hovered)
                caption.tip = false
            else if (caption.overflow && !caption.open)
                hoverTimer.start()
        }
    }
    TapHandler {
        onTapped: {
            if (!caption.overflow && !caption.open)
                return
            hoverTimer.stop()
            caption.tip = false
            caption.open = !caption.open
        }
    }
    Timer {
        id: hoverTimer
        objectName: "captionHoverTimer"
        interval: caption.hoverDelay
        onTriggered: caption.tip = true
    }
    onOverflowChanged: if (!overflow) hoverTimer.stop()
    onVisibleChanged: if (!visible) { hoverTimer.stop(); tip = false }

    // The bubble: the whole text where the pill's text stands.
    Rectangle {
        objectName: "captionBubble"
        visible: caption.tip && !caption.open
        x: -10; y: -2 // with its padding, its first line lies over the pill's
        width: bubbleText.width + 20
        height: bubbleText.implicitHeight + 12
        radius: 9
        color: Qt.rgba(0.07, 0.07, 0.09, 1) // the bubble's own opaque dark
        border.width: 0.5
        border.color: Theme.withAlpha(Theme.wash, 0.18)
        Text {
            id: bubbleText
            x: 10; y: 6
            width: TileRules.bubbleTextWidth(caption.natural)
            text: caption.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: caption.size
            color: Theme.wash
        }
    }
    // The card: the text larger, on the accent.
    Rectangle {
        id: card
        objectName: "captionCard"
        visible: opacity > 0
        opacity: caption.open ? 1 : 0
        scale: caption.open ? 1 : 0.35
        transformOrigin: Item.TopLeft
        y: -4
        width: 290 + 32
        height: cardText.implicitHeight + 28
        radius: 18
        color: Qt.rgba(0.03, 0.03, 0.05, 1) // the card's own opaque dark
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 220 } }
        Behavior on scale { enabled: Theme.animate; SpringAnimation { spring: 5; damping: 0.4; epsilon: 0.01 } }
        Rectangle {
            anchors.fill: parent
            radius: 18
            border.width: 1
            border.color: Theme.withAlpha(Theme.wash, 0.3)
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(Theme.accent, 0.85) }
                GradientStop { position: 0.5; color: Theme.withAlpha(Theme.accent, 0.38) }
                GradientStop { position: 1; color: Theme.withAlpha(Theme.accent, 0.1) }
            }
        }
        Text {
            id: cardText
            x: 16; y: 14
            width: 290
            text: caption.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: caption.size + 3
            font.weight: Font.DemiBold
            color: Theme.wash
        }
    }
}
