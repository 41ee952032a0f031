import QtQuick
import Quillmoor

// The storage meter with its readout: the card of the segment under the pointer rises above the
// meter, centred on the segment and kept within the meter's width.
Item {
    id: meter
    property alias fraction: bar.fraction
    property alias segments: bar.segments
    property alias showsSegments: bar.showsSegments
    property alias showsReadout: bar.showsReadout
    property alias total: bar.total
    readonly property alias hovered: bar.hovered
    readonly property alias meterItem: bar

    implicitHeight: 14
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Storage used")
    Accessible.description: bar.percentText

    StorageMeterItem {
        id: bar
        objectName: "storageMeterBar"
        anchors.fill: parent
    }
    ChartTooltipItem {
        id: readout
        objectName: "storageMeterReadout"
        visible: meter.showsReadout && meter.hovered.length > 0 && implicitWidth > 0
        content: bar.readout
        width: implicitWidth
        height: implicitHeight
        x: Math.max(0, Math.min(bar.readoutX - width / 2, meter.width - width))
        y: -height - 10
        z: 10
    }
}
