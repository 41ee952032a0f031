import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Quillmoor

// The Appearance pane: a preview of the theme, the accent, the dials (the top bar's chart, colour
// intensity, ambient light) with "Restore Defaults" for the intensity dials, and the layout choices
// (density, sidebar counts, animations). Every control writes the shared settings object, which the
// whole program draws from, so the open main window changes at once. There is no glass on this
// desktop, so the Glass dial is not shown; its setting still counts for "Restore Defaults".
Column {
    id: pane
    objectName: "appearancePane"
    spacing: Theme.spaceXXL

    readonly property color quietInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    // One dial: the title and detail, a slider over the setting's range that writes only whole steps
    // (the thumb follows the pointer freely while dragged), the low and high words under it, and an
    // optional switch for what the dial adjusts.
    component DialRow: SettingRow {
        id: dialRow
        property string key
        property string switchKey
        property string low
        property string high
        property int from: 0
        property int to: 100
        property int step: 5
        readonly property SettingBinding binding: SettingBinding { setting: dialRow.key }
        readonly property bool switchedOn: switchKey.length === 0 || AppSettings[switchKey] === true

        Item {
            width: 196 + Theme.spaceL + 40
            height: dialColumn.height
            Column {
                id: dialColumn
                width: 196
                spacing: 3
                enabled: dialRow.switchedOn
                opacity: enabled ? 1 : 0.45
                Slider {
                    id: slider
                    objectName: "dial_" + dialRow.key
                    width: parent.width
                    height: 20
                    from: dialRow.from
                    to: dialRow.to
                    value: dialRow.binding.value
                    Accessible.name: dialRow.title
                    onMoved: {
                        const write = PaneRules.dial(value, dialRow.from, dialRow.to, dialRow.step, dialRow.binding.value)
                        if (write !== undefined)
                            dialRow.binding.assign(write)
                    }
                    onPressedChanged: {
                        if (!pressed)
                            value = Qt.binding(() => dialRow.binding.value)
                    }
                    background: Rectangle {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: slider.availableWidth
                        height: 4
                        radius: 2
                        color: Theme.control
                        Rectangle {
                            width: slider.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: Theme.accent
                        }
                    }
                    handle: Rectangle {
                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: 14
                        height: 14
                        radius: 7
                        color: slider.pressed ? Theme.textSecond : Theme.textPrimary
                        border.width: slider.visualFocus ? 2 : 0
                        border.color: Theme.focusRing
                    }
                }
                Item {
                    width: parent.width
                    height: lowWord.implicitHeight
                    Accessible.ignored: true
                    Text {
                        id: lowWord
                        text: dialRow.low
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontCaption
                        color: pane.quietInk
                    }
                    Text {
                        anchors.right: parent.right
                        text: dialRow.high
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontCaption
                        color: pane.quietInk
                    }
                }
            }
            SettingSwitch {
                objectName: "switch_" + dialRow.switchKey
                visible: dialRow.switchKey.length > 0
                x: parent.width - width
                setting: dialRow.switchKey
                title: dialRow.title
            }
        }
    }

    // The preview: the theme swatch at twice its size, its corners rounded by caps of the detail's
    // colour, and its rim.
    Item {
        id: header
        objectName: "appearanceHeader"
        width: pane.width
        height: 152
        clip: true
        Accessible.ignored: true
        ThemeSwatch {
            unit: 2
            width: parent.width
            height: parent.height
        }
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: -1
                fillColor: Theme.panel
                // Top left, top right, bottom right, bottom left: the area outside each arc.
                startX: 0; startY: 0
                PathLine { x: 12; y: 0 }
                PathArc { x: 0; y: 12; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: 0; y: 0 }
                PathMove { x: header.width; y: 0 }
                PathLine { x: header.width; y: 12 }
                PathArc { x: header.width - 12; y: 0; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: header.width; y: 0 }
                PathMove { x: header.width; y: header.height }
                PathLine { x: header.width - 12; y: header.height }
                PathArc { x: header.width; y: header.height - 12; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: header.width; y: header.height }
                PathMove { x: 0; y: header.height }
                PathLine { x: 0; y: header.height - 12 }
                PathArc { x: 12; y: header.height; radiusX: 12; radiusY: 12; direction: PathArc.Counterclockwise }
                PathLine { x: 0; y: header.height }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.firm(Theme.edgeDefault, Theme.increasedContrast)
        }
    }

    SettingsGroup {
        title: qsTr("Appearance")
        Column {
            width: parent.width
            spacing: 10
            Column {
                id: accentTexts
                // The accent's row, as the settings search names it.
                readonly property string entry: "accent"
                readonly property string title: SettingsEntries.title(entry)
                width: parent.width
                spacing: Theme.spaceXXS
                Text {
                    text: accentTexts.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCallout
                    font.weight: Theme.weightMedium
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: SettingsEntries.detail(accentTexts.entry)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontFootnote
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
                }
            }
            AccentPicker {
                id: accents
                objectName: "accentPicker"
                readonly property SettingBinding binding: SettingBinding { setting: "accent" }
                swatchSize: 24
                selection: Theme.accentName
                onChosen: (name) => {
                    const value = PaneRules.accentCase(name)
                    if (value >= 0)
                        binding.assign(value)
                }
            }
        }
        DialRow {
            entry: "wash"
            key: "topBarWashBrightness"
            switchKey: "topBarWashEnabled"
            low: qsTr("Faint")
            high: qsTr("Full")
            from: 20
            to: 100
            step: 10
        }
        DialRow {
            entry: "colorintensity"
            key: "colorIntensity"
            low: qsTr("Muted")
            high: qsTr("Vibrant")
        }
        DialRow {
            entry: "ambient"
            key: "ambientLight"
            low: qsTr("None")
            high: qsTr("Atmospheric")
        }
        Item {
            width: parent.width
            height: restore.implicitHeight
            SettingsButton {
                id: restore
                objectName: "restoreDefaults"
                anchors.right: parent.right
                text: qsTr("Restore Defaults")
                enabled: !PaneRules.defaults(AppSettings.glassIntensity, AppSettings.colorIntensity, AppSettings.ambientLight)
                onClicked: {
                    AppSettings.glassIntensity = 50
                    AppSettings.colorIntensity = 50
                    AppSettings.ambientLight = 50
                }
            }
        }
    }

    SettingsGroup {
        title: qsTr("Layout")
        SettingRow {
            id: densityRow
            entry: "density"
            detail: qsTr("Row height in the file list: %1 points.").arg(PaneRules.height(AppSettings.density))
            SettingChoiceMenu {
                id: densityMenu
                objectName: "choice_density"
                readonly property SettingBinding binding: SettingBinding { setting: "density" }
                width: 150
                title: densityRow.title
                options: [
                    { label: qsTr("Comfortable"), value: 0 },
                    { label: qsTr("Standard"), value: 1 },
                    { label: qsTr("Compact"), value: 2 }
                ]
                current: binding.value
                onChosen: (value) => binding.assign(value)
            }
        }
        SettingRow {
            id: countsRow
            entry: "counts"
            SettingSwitch { objectName: "switch_showSidebarCounts"; setting: "showSidebarCounts"; title: countsRow.title; detail: countsRow.detail }
        }
        SettingRow {
            id: motionRow
            entry: "animations"
            SettingSwitch { objectName: "switch_animationsEnabled"; setting: "animationsEnabled"; title: motionRow.title; detail: motionRow.detail }
        }
    }
}
