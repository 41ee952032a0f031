import QtQuick
import Quillmoor

// The window's backdrop (see BackdropCanvas), following the accent, the colour intensity, the
// ambient light and the glass switch. `ambientStep` may be set to show another ambient level.
BackdropCanvas {
    ambience: Theme.accentAmbience
    ambientStep: Theme.ambientStep
    glass: Theme.glass
    Accessible.ignored: true
}
