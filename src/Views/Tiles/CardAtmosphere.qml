import QtQuick
import Quillmoor

// The quiet backdrop behind a card's content: ghost outlines of cards stacked behind it near the
// top-right corner, a faint sheen along the top and the glass grain where the palette allows it.
AtmosphereItem {
    layers: 3
    strength: 0.6
    enabled: false
    Accessible.ignored: true
}
