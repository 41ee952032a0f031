import QtQuick
import Quillmoor

// The clock dial behind the time-of-day card, in the bottom-right corner of the area it fills: the
// drawing (`SunPathItem`, which turns between the 24- and 12-hour faces) and its hour labels, the two
// faces' labels cross-fading through nothing half way. Decoration: it takes no input.
Item {
    id: dial
    property int hour: -1
    property var hours: []
    property bool twelveHour: false
    property real strength: 1
    property bool raised: false
    readonly property alias morph: path.morph
    enabled: false
    Accessible.ignored: true

    SunPathItem {
        id: path
        objectName: "sunPath"
        area: Qt.size(dial.width, dial.height)
        hour: dial.hour
        hours: dial.hours
        strength: dial.strength
        raised: dial.raised
        twelveHour: dial.twelveHour
        animate: Theme.animate
        x: box.x - 40
        y: box.y - 40
        width: box.width > 1 ? box.width + 80 : 0
        height: box.height > 1 ? box.height + 80 : 0
    }
    Repeater {
        model: path.box.width > 1 ? path.labels : []
        delegate: Text {
            required property var modelData
            objectName: "dialLabel:" + modelData.id
            x: modelData.x - width / 2
            y: modelData.y - height / 2
            text: modelData.text
            opacity: modelData.opacity
            visible: opacity > 0.001
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            font.pixelSize: Theme.fontCaption
        }
    }
}
