import QtQuick
import QtQuick.Controls
import Quillmoor

// The row of round accent swatches: the accents with a gradient ramp under "Gradient", a thin divider,
// then the flat ones under "Solid". The selected swatch shows a ring 3 points outside it and a glow in
// its own colour. Pressing a swatch emits `chosen` with the accent's stored name; the caller writes
// the setting and hands the new `selection` back.
Row {
    id: picker
    property string selection
    property real swatchSize: 24
    signal chosen(string name)

    spacing: 10
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Accent colour")

    component Group: Column {
        id: group
        property var accents: []
        property string title
        spacing: 5
        Row {
            spacing: 3
            Repeater {
                model: group.accents
                delegate: AbstractButton {
                    id: swatch
                    required property var modelData
                    readonly property bool selected: picker.selection === modelData.name
                    width: picker.swatchSize + 6
                    height: picker.swatchSize + 6
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: picker.chosen(modelData.name)
                    PlainToolTip {
                        visible: swatch.hovered
                        text: swatch.modelData.label
                        delay: 700
                    }

                    // The glow: a soft disc in the accent's own colour behind the selected swatch.
                    Rectangle {
                        anchors.centerIn: parent
                        width: picker.swatchSize + picker.swatchSize * 0.28 * 2
                        height: width
                        radius: width / 2
                        visible: swatch.selected
                        color: "transparent"
                        Repeater {
                            model: 5
                            Rectangle {
                                required property int index
                                anchors.centerIn: parent
                                width: picker.swatchSize + (parent.width - picker.swatchSize) * (index + 1) / 5
                                height: width
                                radius: width / 2
                                color: Theme.withAlpha(swatch.modelData.color, 0.6 / 5 * (1 - index / 5))
                            }
                        }
                    }
                    SurfaceShape {
                        anchors.centerIn: parent
                        width: picker.swatchSize
                        height: picker.swatchSize
                        radius: -1
                        fill: swatch.modelData.stops
                        direction: SurfaceShape.Diagonal
                        borderWidth: 1
                        borderColor: Theme.withAlpha(Theme.shade, 0.3)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: 1.5
                        border.color: Theme.withAlpha(Theme.wash, 0.85)
                        opacity: swatch.selected ? 1 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -2
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.focusRing
                        visible: swatch.visualFocus
                    }
                }
            }
        }
        Text {
            leftPadding: 3
            text: group.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.Medium
            font.letterSpacing: 0.6
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
        }
    }

    Group { accents: AccentSwatches.gradients; title: qsTr("Gradient") }
    Rectangle {
        width: 5
        height: 24
        color: "transparent"
        Rectangle {
            x: 2
            width: 1
            height: parent.height
            color: Theme.withAlpha(Theme.wash, 0.2)
        }
    }
    Group { accents: AccentSwatches.flat; title: qsTr("Solid") }
}
