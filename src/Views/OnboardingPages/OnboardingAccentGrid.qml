import QtQuick
import QtQuick.Controls
import Quillmoor

// The first run's accent picker on its glass panel: the six accents with a gradient ramp over
// "Gradient", the six flat ones over "Solid". Pressing a swatch writes the accent setting at once
// (the whole program follows); the one selection ring glides to the chosen swatch. A hovered swatch
// grows a little unless it is the chosen one; a late exit of an older hover leaves the newer one.
OnboardingGlass {
    id: grid
    objectName: "onboardingAccentGrid"
    radius: 22
    pageY: 0.6
    // The stored name of the accent the setting holds; a change made anywhere moves the ring.
    readonly property string selection: Theme.accentName
    property string hovered: ""
    readonly property SettingBinding binding: SettingBinding { setting: "accent" }

    function choose(name) {
        const value = PaneRules.accentCase(name)
        if (value >= 0)
            binding.assign(value)
    }

    Item {
        implicitWidth: groups.implicitWidth + 2 * 22
        implicitHeight: groups.implicitHeight + 20 + 16

        Column {
            id: groups
            x: 22
            y: 20
            spacing: 14
            Group { accents: AccentSwatches.gradients; title: qsTr("Gradient") }
            Group { accents: AccentSwatches.flat; title: qsTr("Solid") }
        }

        // The selection ring: one ring that moves from swatch to swatch.
        Item {
            id: ring
            objectName: "accentRing"
            property Item target: null
            readonly property point at: target ? target.centre : Qt.point(0, 0)
            visible: target !== null
            width: 52
            height: 52
            x: at.x - width / 2
            y: at.y - height / 2
            z: -1
            Behavior on x { enabled: Theme.animate; SpringAnimation { spring: 4.5; damping: 0.42 } }
            Behavior on y { enabled: Theme.animate; SpringAnimation { spring: 4.5; damping: 0.42 } }
            GlowSpot {
                anchors.centerIn: parent
                width: 52 + 2 * 12
                height: width
                color: Theme.accentGlow
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: "white"
            }
        }
    }

    component Group: Column {
        id: group
        property var accents: []
        property string title
        spacing: 8
        Row {
            id: swatchRow
            spacing: 12
            Repeater {
                model: group.accents
                delegate: AbstractButton {
                    id: swatch
                    required property var modelData
                    readonly property bool selected: grid.selection === modelData.name
                    // The swatch's centre in the panel's content.
                    readonly property point centre: Qt.point(groups.x + group.x + swatchRow.x + x + width / 2,
                                                             groups.y + group.y + swatchRow.y + y + height / 2)
                    objectName: "accentSwatch_" + modelData.name
                    width: 40
                    height: 40
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: grid.choose(modelData.name)
                    onHoveredChanged: {
                        if (hovered)
                            grid.hovered = modelData.name
                        else if (grid.hovered === modelData.name)
                            grid.hovered = ""
                    }
                    onSelectedChanged: if (selected) ring.target = swatch
                    Component.onCompleted: if (selected) ring.target = swatch
                    PlainToolTip {
                        visible: swatch.hovered
                        text: swatch.modelData.label
                        delay: 700
                    }
                    // The hit area is the 52-point circle round the swatch.
                    containmentMask: QtObject {
                        function contains(point: point): bool {
                            const dx = point.x - swatch.width / 2
                            const dy = point.y - swatch.height / 2
                            return dx * dx + dy * dy <= 26 * 26
                        }
                    }
                    Item {
                        id: face
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        scale: grid.hovered === swatch.modelData.name && !swatch.selected ? 1.1 : 1
                        Behavior on scale { enabled: Theme.animate; NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
                        SurfaceShape {
                            anchors.fill: parent
                            radius: -1
                            fill: swatch.modelData.stops
                            direction: SurfaceShape.Diagonal
                            borderWidth: 1
                            borderColor: Qt.rgba(0, 0, 0, 0.3)
                        }
                        // The light along the upper half of the rim.
                        SurfaceShape {
                            anchors.fill: parent
                            anchors.margins: 1
                            radius: -1
                            color: "transparent"
                            borderWidth: 1
                            borderFill: [Qt.rgba(1, 1, 1, 0.16), Qt.rgba(1, 1, 1, 0)]
                            borderFillEnd: 0.5
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -8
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
            text: group.title.toUpperCase()
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Theme.weightSemibold
            font.letterSpacing: 1.4
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
        }
    }
}
