import QtQuick
import Quillmoor

// A miniature of the main window (sidebar with the accent band, title bar, three rows with the
// first selected) over the backdrop gradient, shown at the head of the appearance settings so that
// accent, intensity and motion changes can be seen at once. Every length is a multiple of `unit`.
// Behind it plays the first run's silk film graded in the accent's ambience colours, on its black
// ground, at 0.3 without the veil and graded at most 480 pixels wide; palette changes melt over
// 0.55 s (at once with motion off). It plays only while the swatch is shown in a shown window.
Item {
    id: swatch
    // Item has a `scale` of its own, hence `unit`.
    property real unit: 2
    readonly property real s: unit
    readonly property var rows: [[34, 16], [24, 20], [30, 14]]

    implicitWidth: 160 * s
    implicitHeight: 90 * s
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Theme preview")

    SurfaceShape {
        anchors.fill: parent
        fill: Theme.backdrop
        fillLocations: Theme.backdropLocations
    }
    StageLook { id: look }
    SilkBackdrop {
        objectName: "swatchSilk"
        anchors.fill: parent
        ramp: look.ambience
        melt: Theme.animate ? 0.55 : 0
        veil: false
        videoOpacity: 0.3
        gradeWidth: 480
    }

    Row {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sidebar
            width: 46 * swatch.s
            height: parent.height
            color: Theme.sidebar
            Column {
                x: 8 * swatch.s
                y: 10 * swatch.s
                spacing: 4 * swatch.s
                SurfaceShape {
                    width: 24 * swatch.s; height: 5 * swatch.s; radius: 2 * swatch.s
                    fill: Theme.accentBand
                    direction: SurfaceShape.Horizontal
                    opacity: 0.9
                }
                Repeater {
                    model: 3
                    SurfaceShape {
                        width: 20 * swatch.s; height: 4 * swatch.s; radius: 2 * swatch.s
                        color: Theme.withAlpha(Theme.wash, 0.16)
                    }
                }
            }
        }

        Item {
            width: parent.width - sidebar.width
            height: parent.height
            Column {
                x: 8 * swatch.s
                y: 10 * swatch.s
                width: parent.width - 16 * swatch.s
                spacing: 7 * swatch.s

                Item {
                    width: parent.width
                    height: 6 * swatch.s
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3 * swatch.s
                        Rectangle { width: 4 * swatch.s; height: width; radius: width / 2; color: Theme.withAlpha(Theme.wash, 0.22) }
                        Rectangle { width: 4 * swatch.s; height: width; radius: width / 2; color: Theme.withAlpha(Theme.wash, 0.14) }
                    }
                    SurfaceShape {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28 * swatch.s; height: 6 * swatch.s; radius: -1
                        color: Theme.withAlpha(Theme.wash, 0.08)
                    }
                }

                Repeater {
                    model: swatch.rows
                    Item {
                        required property var modelData
                        required property int index
                        width: parent.width
                        height: 10 * swatch.s + 4 * swatch.s
                        SurfaceShape {
                            anchors.fill: parent
                            radius: 3 * swatch.s
                            visible: index === 0
                            fill: Theme.accentBand
                            direction: SurfaceShape.Horizontal
                            opacity: 0.16
                        }
                        Row {
                            x: 4 * swatch.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5 * swatch.s
                            SurfaceShape {
                                width: 10 * swatch.s; height: width; radius: 2 * swatch.s
                                color: Theme.panelRaised
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3 * swatch.s
                                SurfaceShape {
                                    width: modelData[0] * swatch.s; height: 3 * swatch.s; radius: swatch.s
                                    color: Theme.withAlpha(Theme.wash, 0.24)
                                }
                                SurfaceShape {
                                    width: modelData[1] * swatch.s; height: 2 * swatch.s; radius: swatch.s
                                    color: Theme.withAlpha(Theme.wash, 0.10)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
