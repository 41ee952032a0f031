import QtQuick
import Quillmoor

// The placeholder where a list or pane has nothing to show or could not be read: a glyph, a title,
// an optional message and an optional action button, centred over the whole width offered. The
// compact form serves a section of a panel, the regular one a whole pane. `tone` colours only the
// glyph: "neutral", "error" or "accent". The button (present when `actionLabel` is set) emits
// `actionTriggered` once per press.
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

    implicitWidth: column.implicitWidth + 2 * horizontalPadding
    implicitHeight: column.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.StaticText
    Accessible.name: message.length > 0 ? title + ". " + message : title

    Column {
        id: column
        objectName: "emptyStateStack"
        x: view.horizontalPadding
        y: view.verticalPadding
        width: Math.max(0, view.width - 2 * view.horizontalPadding)
        spacing: view.compact ? 7 : 9

        Item {
            objectName: "emptyStateGlyph"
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
            objectName: "emptyStateMessage"
            visible: view.message.length > 0
            width: parent.width
            text: view.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: view.compact ? 11 : 13   // 10.5 and 12.5 points, to whole pixels
            color: view.messageColor
        }
        Item {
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
