import QtQuick
import Quillmoor

// One line of a settings card: the title and, under it, the detail (wrapped to as many lines as it
// needs) on the leading side; the control at its own size on the trailing side, level with the
// title. A row after the first of its card draws the hairline above it. Disabled, the texts grey and
// a faint rounded backdrop lies 4 points around the row. Texts are plain: a path shows as it is.
// The control names itself after `title` (SettingSwitch and the panes' controls read it). A row the
// settings search finds names its `entry`: its title and detail are then that entry's (one table for
// the pane and the search); a pane may still show a figure or a path as the detail.
Item {
    id: row
    property string entry
    property string title: entry.length > 0 ? SettingsEntries.title(entry) : ""
    property string detail: entry.length > 0 ? SettingsEntries.detail(entry) : ""
    // The detail is outside text (a path, a name, a figure): never a translation key. Both are shown
    // as plain text; the flag says where the text came from.
    property bool detailVerbatim: false
    property bool separated: Positioner.index > 0
    default property alias control: holder.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, holder.implicitHeight)

    readonly property color detailColor: !row.enabled ? Theme.textDisabled
                                        : Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                                  : Theme.textSecond

    Rectangle {
        objectName: "settingRowBackdrop"
        visible: !row.enabled
        anchors.fill: parent
        anchors.margins: -Theme.spaceXS
        radius: 8
        color: Theme.withAlpha(Theme.textPrimary, 0.04)
    }
    Rectangle {
        visible: row.separated
        y: -(Theme.spaceL + 2) / 2
        width: row.width
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: holder.left
        anchors.rightMargin: Theme.spaceL + 2
        spacing: Theme.spaceXXS
        Text {
            objectName: "settingRowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontCallout
            font.weight: Theme.weightMedium
            color: row.enabled ? Theme.textPrimary : Theme.textDisabled
        }
        Text {
            objectName: "settingRowDetail"
            width: parent.width
            visible: row.detail.length > 0
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontFootnote
            color: row.detailColor
        }
    }
    Row {
        id: holder
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: Theme.spaceM
    }
}
