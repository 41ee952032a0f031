import QtQuick
import Quillmoor

// A small ring that fills clockwise with `fraction` (0 to 1): the status line's running job.
RingArc {
    id: ring
    property real fraction: 0
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Progress")
    trackColor: Theme.withAlpha(Theme.wash, 0.2)
    color: Theme.accentInk
    roundCap: false
    span: isNaN(fraction) ? 0 : fraction
}
