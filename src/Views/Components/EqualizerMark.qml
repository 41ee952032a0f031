import QtQuick
import Quillmoor

// The three-bar mark of the playing file (see EqualizerBars); still unless `animating`, and still
// whenever animations are off or motion is reduced.
EqualizerBars {
    property bool playing: false
    animating: playing && Theme.animate
    color: Theme.accent
    Accessible.role: Accessible.Graphic
    Accessible.name: playing ? qsTr("Playing") : qsTr("Paused")
}
