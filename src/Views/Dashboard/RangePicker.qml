import QtQuick
import Quillmoor

// The time range as a row of capsules on a track: "7 days", "30 days", "90 days", "1 year". A click
// writes `range` (days); the selected capsule eases its look over 0.14 s. From the keyboard each
// capsule is a Tab stop with a focus ring; Left and Right move between them, Space or Return picks.
Rectangle {
    id: picker
    property int range: 30
    // The segments are named prefix + days ("range30"), so two pickers on one screen stay apart.
    property string segmentPrefix: "range"
    signal picked(int days)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 28
    radius: 8
    color: Theme.control
    border.width: 1
    border.color: Theme.firm(Theme.edgeDefault)
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Time range")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Repeater {
            id: segments
            model: [{ days: 7, label: qsTr("7 days") }, { days: 30, label: qsTr("30 days") },
                    { days: 90, label: qsTr("90 days") }, { days: 365, label: qsTr("1 year") }]
            delegate: Rectangle {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: picker.range === modelData.days
                objectName: picker.segmentPrefix + modelData.days
                width: label.implicitWidth + 22
                height: 24
                radius: 12
                color: selected ? Theme.accentInk : "transparent"
                Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                Keys.onSpacePressed: picker.picked(modelData.days)
                Keys.onReturnPressed: picker.picked(modelData.days)
                Keys.onLeftPressed: segment.focusNeighbour(-1)
                Keys.onRightPressed: segment.focusNeighbour(1)
                function focusNeighbour(step) {
                    const next = segments.itemAt(index + step)
                    if (next)
                        next.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                }
                FocusRing { spread: 3; radius: 15 }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData.label
                    color: segment.selected ? Theme.onAccent : Theme.textSecond
                    font.pixelSize: Theme.fontFootnote
                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                }
                TapHandler { onTapped: picker.picked(segment.modelData.days) }
            }
        }
    }
}
