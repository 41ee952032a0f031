import QtQuick
import Quillmoor

// The light behind the top of a pane (see HeaderBackdropCanvas), in the theme's panel and header
// colours. `bannerTone` (a colour, or undefined for none) and `bannerPresence` carry the cover colours
// of the screen; animating them redraws the band, and nothing redraws while they rest.
HeaderBackdropCanvas {
    property real clearanceHeight: 46
    clearance: clearanceHeight
    panelColor: Theme.panel
    peakColor: Theme.headerPeak
    shoulderColor: Theme.headerShoulder
    Accessible.ignored: true
}
