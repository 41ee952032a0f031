import QtQuick
import Quillmoor

// A Behavior that animates only while the user allows interface motion (the animations setting on
// and the desktop's reduce-motion off): with motion off the value jumps to its new state. Used as
// `MotionGate on y { SpringAnimation { ... } }`.
Behavior {
    enabled: Theme.animate
}
