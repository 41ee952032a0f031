import QtQuick
import Quillmoor

// Gives its parent a double-click action beside the parent's own click handling: it watches every tap
// without taking it, so single clicks act at once and are never delayed. A mouse tap is decided by its
// click count (exactly 2 fires, so a triple click fires once); other taps by time and a distance of
// less than 6 points. Emits `doubleClicked`.
TapHandler {
    id: handler
    signal doubleClicked()

    gesturePolicy: TapHandler.DragThreshold
    grabPermissions: PointerHandler.ApprovesTakeOverByAnything

    property DoubleClickDetector detector: DoubleClickDetector {
        onDoubleClicked: handler.doubleClicked()
    }

    onTapped: (eventPoint, button) => {
        const mouse = eventPoint.device.type === PointerDevice.Mouse
        detector.tap(eventPoint.position, mouse ? handler.tapCount : 0)
    }
}
