import QtQuick
import Quillmoor

// The Keyboard Shortcuts pane: every key and gesture the program answers to, grouped by where it
// applies, as a read-only reference. The lines are ShortcutList's (the command table's keys, the
// folder's own keys, the gestures); the pane changes nothing. Key caps sit in a column of their own so
// every action starts at the same place.
Column {
    id: pane
    objectName: "shortcutsPane"
    spacing: Theme.spaceXXL

    ShortcutList { id: shortcuts }

    // What the pane is, under the name the settings search finds it by.
    SettingRow {
        objectName: "shortcutsIntro"
        entry: "keys"
    }

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                               : Theme.textSecond
    // Wide enough for the longest desktop key name ("Ctrl+Shift+V") beside a second one.
    readonly property int capColumn: 176

    Repeater {
        model: shortcuts.groups
        delegate: SettingsGroup {
            id: group
            required property var modelData
            objectName: "shortcutGroup"
            title: modelData.title
            Repeater {
                model: group.modelData.lines
                delegate: Row {
                    id: line
                    required property var modelData
                    objectName: "shortcutLine_" + modelData.id
                    property string action: modelData.action
                    property var caps: modelData.caps
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.caps.join(", ") + ": " + modelData.action
                    Row {
                        width: pane.capColumn
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: line.modelData.caps
                            delegate: Item {
                                required property string modelData
                                width: capText.implicitWidth + 14
                                height: capText.implicitHeight + 4
                                ControlSurface {
                                    anchors.fill: parent
                                    radius: 5
                                }
                                Text {
                                    id: capText
                                    objectName: "shortcutCap"
                                    anchors.centerIn: parent
                                    text: parent.modelData
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.fontFootnote
                                    font.weight: Theme.weightSemibold
                                    color: Theme.textPrimary
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "shortcutAction"
                        anchors.verticalCenter: parent.verticalCenter
                        width: group.width - pane.capColumn - 12 - 2 * (Theme.spaceL + 2)
                        text: line.modelData.action
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontBody
                        color: pane.secondInk
                    }
                }
            }
        }
    }

    Text {
        width: pane.width
        text: qsTr("Shortcuts cannot be reassigned yet. When they can, this pane becomes the editor.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: pane.secondInk
    }
}
