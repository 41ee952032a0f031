import QtQuick
import Quillmoor

// A titled card of a settings pane: the title upper-cased in the current language, the card with the
// rows (14 points apart, a hairline between them: SettingRow draws it), and an optional footnote under
// the card. Headings and footnotes move toward the primary colour with increased contrast. A card the
// settings search finds names its `entry`: its title and footnote are that entry's title and detail.
Column {
    id: group
    property string entry
    property string title: entry.length > 0 ? SettingsEntries.title(entry) : ""
    property string footnote: entry.length > 0 ? SettingsEntries.detail(entry) : ""
    default property alias rows: body.data

    width: parent ? parent.width : implicitWidth
    spacing: Theme.spaceM

    Text {
        objectName: "settingsGroupTitle"
        text: group.title.toLocaleUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        font.weight: Theme.weightSemibold
        font.letterSpacing: 0.9
        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    }
    Item {
        width: group.width
        height: body.implicitHeight + 2 * Theme.spaceL + 4
        CardSurface {
            anchors.fill: parent
            radius: 12
            glassSuppressed: true
        }
        Column {
            id: body
            x: Theme.spaceL + 2
            y: Theme.spaceL + 2
            width: parent.width - 2 * x
            spacing: Theme.spaceL + 2
        }
    }
    Text {
        visible: group.footnote.length > 0
        width: group.width
        text: group.footnote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontFootnote
        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    }
}
