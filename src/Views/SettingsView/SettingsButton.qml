import QtQuick
import Quillmoor

// The small button of a settings pane: the secondary button, 26 points tall with corner radius 6,
// red when it destroys something. It keeps the focus halo: every control here is reached by Tab.
SecondaryButton {
    implicitHeight: 26
    radius: 6
    horizontalPadding: Theme.spaceL
    font.pixelSize: Theme.fontBody
    font.weight: Theme.weightMedium
    glassSuppressed: true
}
