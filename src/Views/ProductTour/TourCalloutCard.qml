import QtQuick
import Quillmoor

// The card of one tour stop, 320 wide and as tall as its text: the symbol badge, the kicker, the step
// counter, the title, the message, the progress bar and Skip, Back (not on the first stop) and Next
// (Done on the last), with a triangle on the edge that faces the spotlight (`edge`: top, bottom,
// leading, trailing; none when inside). Its rows come in one after another when `shown` turns on.
// It changes nothing itself: its buttons send `next`, `back` and `skip`.
Item {
    id: card
    objectName: "tourCard"
    property string symbol
    property string kicker
    property string title
    property string message
    property int current: 0
    property int total: 12
    property string edge: "top"
    property real pointerOffset: 0
    property bool shown: true
    property bool canGoBack: current > 0
    // The card's accessible name ("Step 3 of 12", or the whole stop for a screen reader).
    property string spokenName
    // The focused Skip, Back or Next, if any (it takes Return and Space).
    readonly property Item focusedButton: skipButton.activeFocus ? skipButton
        : backButton.control && backButton.control.activeFocus ? backButton.control
        : nextButton.control && nextButton.control.activeFocus ? nextButton.control : null
    signal next()
    signal back()
    signal skip()

    width: 320
    implicitHeight: content.implicitHeight + 36
    height: implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: spokenName
    Accessible.focusable: true

    // The rows' entrance: each row after its delay, 10 points up and in.
    component StaggeredRow: Item {
        id: row
        property real delay: 0
        property Item body
        width: content.width
        implicitHeight: body ? body.implicitHeight : 0
        opacity: card.shown ? 1 : 0
        enabled: card.shown
        transform: Translate { id: shift; y: card.shown ? 0 : 10 }
        Behavior on opacity {
            enabled: Theme.animate
            SequentialAnimation {
                PauseAnimation { duration: row.delay }
                NumberAnimation { duration: 380; easing.type: Easing.OutCubic }
            }
        }
    }

    ElevationShadow { anchors.fill: surface; level: Theme.elevationFloating }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 16
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(Theme.panel, 0.96) }
            GradientStop { position: 1; color: Theme.withAlpha(Theme.panelDeep, 0.98) }
        }
        border.width: 1
        border.color: Theme.firmEdgeStrong
        // The accent's glow near the top-right corner.
        // (Unclipped: it fades out before the rounded corner would cut it, a soft halo beyond.)
        GlowSpot {
            x: parent.width * 0.85 - 150
            y: -0.08 * parent.height - 150
            width: 300
            height: 300
            opacity: 0.7
            color: Theme.accentGlow
        }
        // The top edge's highlight.
        Rectangle {
            x: 18
            y: 1
            width: parent.width - 36
            height: 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Theme.withAlpha(Theme.wash, 0.6) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
    TourPointer {
        objectName: "tourCardPointer"
        visible: card.edge !== "inside"
        edge: card.edge
        fill: Theme.panelDeep
        stroke: Theme.firmEdgeStrong
        width: card.edge === "top" || card.edge === "bottom" ? 18 : 9
        height: card.edge === "top" || card.edge === "bottom" ? 9 : 18
        x: card.edge === "leading" ? -8 : card.edge === "trailing" ? card.width - width + 8
           : (card.width - width) / 2 + card.pointerOffset
        y: card.edge === "top" ? -8 : card.edge === "bottom" ? card.height - height + 8
           : (card.height - height) / 2 + card.pointerOffset
    }

    Column {
        id: content
        x: 18
        y: 18
        width: card.width - 36

        StaggeredRow {
            delay: 0
            body: header
            Item {
                id: header
                width: parent.width
                implicitHeight: 30
                Rectangle {
                    id: badge
                    width: 30
                    height: 30
                    radius: 15
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accentFill.length > 0 ? Theme.accentFill[0] : Theme.accent }
                        GradientStop { position: 1; color: Theme.accentFill.length > 0 ? Theme.accentFill[Theme.accentFill.length - 1] : Theme.accent }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        name: card.symbol
                        size: Theme.fontCallout
                        weight: Font.DemiBold
                        color: Theme.accentContrast
                    }
                }
                Text {
                    objectName: "tourKicker"
                    anchors.left: badge.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.kicker.toUpperCase()
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.4
                    color: Theme.textSecond
                }
                Text {
                    objectName: "tourCounter"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(card.current + 1).padStart(2, "0") + " / " + String(card.total).padStart(2, "0")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.Medium
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                }
            }
        }
        Item { width: 1; height: 16 }
        StaggeredRow {
            delay: 70
            body: titleText
            Text {
                id: titleText
                objectName: "tourTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontTitle2 - 1
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
        }
        Item { width: 1; height: 8 }
        StaggeredRow {
            delay: 140
            body: messageText
            Text {
                id: messageText
                objectName: "tourMessage"
                width: parent.width
                text: card.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.fontBody + 5
                color: Theme.textSecond
            }
        }
        Item { width: 1; height: 18 }
        StaggeredRow {
            delay: 210
            body: progress
            TourProgressBar { id: progress; width: parent.width; current: card.current; total: card.total }
        }
        Item { width: 1; height: 14 }
        StaggeredRow {
            delay: 210
            body: buttons
            Item {
                id: buttons
                width: parent.width
                implicitHeight: 30
                TourSkipButton {
                    id: skipButton
                    objectName: "tourSkip"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: card.skip()
                }
                TourPillButton {
                    id: backButton
                    objectName: "tourBack"
                    visible: card.canGoBack
                    anchors.right: nextButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    title: qsTr("Back")
                    symbol: "chevron.left"
                    onClicked: card.back()
                }
                TourPillButton {
                    id: nextButton
                    objectName: "tourNext"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    filled: true
                    title: card.current + 1 >= card.total ? qsTr("Done") : qsTr("Next")
                    symbol: card.current + 1 >= card.total ? "checkmark" : "chevron.right"
                    onClicked: card.next()
                }
            }
        }
    }
}
