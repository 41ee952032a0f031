import QtQuick
import Quillmoor

// The placeholder where a list or pane has nothing to show or could not be read: a glyph, a title,
// an optional message and an optional action button, centred over the whole width offered. The
// compact form serves a section of a panel, the regular one a whole pane. `tone` colours only the
// glyph: "neutral", "error" or "accent". The button (present when `actionLabel` is set) emits
// `actionTriggered` once per press. Left at its own height it keeps its padding; given less height
// than its stack needs (a short section of a panel), it drops its padding, then its message, then
// its glyph, centres what is left and clips the rest: it never draws over its neighbours.
Item {
    id: view
    property string symbol: "folder"
    property string title: ""
    property string message: ""          // empty: no message line
    property string tone: "neutral"
    property string actionLabel: ""      // empty: no button
    property bool compact: false
    signal actionTriggered()

    readonly property real horizontalPadding: compact ? Theme.spaceXXL : Theme.space3XL
    readonly property real verticalPadding: compact ? Theme.spaceXL : 70
    readonly property color glyphTint: tone === "error" ? Theme.destructiveTint
                                     : tone === "accent" ? Theme.accentInk
                                     : Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                     : Theme.textTertiary
    readonly property color titleColor: !compact ? Theme.textPrimary
                                      : Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                      : Theme.textSecond
    readonly property color messageColor: compact
        ? (Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary)
        : (Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond)

    // What the whole stack needs, read from its parts whether shown or not, so that a part dropped
    // for want of room does not change what is needed.
    readonly property real stackSpacing: compact ? 7 : 9
    readonly property real coreNeeds: titleText.implicitHeight
        + (actionLabel.length > 0 ? stackSpacing + actionRow.height : 0)
    readonly property real glyphNeeds: glyphRow.height + stackSpacing
    readonly property real messageNeeds: message.length > 0 ? stackSpacing + messageText.implicitHeight : 0
    readonly property bool showsGlyph: height >= coreNeeds + glyphNeeds
    readonly property bool showsMessage: message.length > 0 && height >= coreNeeds + glyphNeeds + messageNeeds

    implicitWidth: column.implicitWidth + 2 * horizontalPadding
    implicitHeight: coreNeeds + glyphNeeds + messageNeeds + 2 * verticalPadding
    clip: height < coreNeeds
    Accessible.role: Accessible.StaticText
    Accessible.name: message.length > 0 ? title + ". " + message : title

    Column {
        id: column
        objectName: "emptyStateStack"
        x: view.horizontalPadding
        y: Math.max(0, (view.height - height) / 2)
        width: Math.max(0, view.width - 2 * view.horizontalPadding)
        spacing: view.stackSpacing

        Item {
            id: glyphRow
            objectName: "emptyStateGlyph"
            visible: view.showsGlyph
            width: parent.width
            height: glyph.height + (view.compact ? 0 : 2)
            Symbol {
                id: glyph
                anchors.horizontalCenter: parent.horizontalCenter
                name: view.symbol
                size: view.compact ? 22 : 30
                weight: Font.Light
                color: view.glyphTint
            }
        }
        Text {
            id: titleText
            objectName: "emptyStateTitle"
            width: parent.width
            text: view.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: view.compact ? 12 : 15
            font.weight: Font.DemiBold
            color: view.titleColor
        }
        Text {
            id: messageText
            objectName: "emptyStateMessage"
            visible: view.showsMessage
            width: parent.width
            text: view.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: view.compact ? 11 : 13   // 10.5 and 12.5 points, to whole pixels
            color: view.messageColor
        }
        Item {
            id: actionRow
            visible: view.actionLabel.length > 0
            width: parent.width
            height: button.height + (view.compact ? 4 : 6)
            PrimaryButton {
                id: button
                objectName: "emptyStateAction"
                y: view.compact ? 4 : 6
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.actionLabel
                implicitHeight: 30
                horizontalPadding: Theme.spaceXL
                font.pixelSize: Theme.fontCallout   // 12.5 points, to whole pixels
                onClicked: view.actionTriggered()
            }
        }
    }
}
