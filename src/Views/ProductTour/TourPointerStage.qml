import QtQuick
import Quillmoor

// The tour's pretend mouse over the whole overlay: the arrow with its tip on the driver's cursor,
// shrunk to 86 % about the tip while pressed, and the accent ring a click leaves below it. Every
// value and how it moves comes from the driver (a TourPointerDriver); this only draws. It takes no
// clicks and is not read aloud.
Item {
    id: stage
    property TourPointerDriver driver: null
    enabled: false
    Accessible.ignored: true

    Rectangle {
        id: ripple
        objectName: "tourPointerRipple"
        readonly property point centre: stage.driver ? stage.driver.rippleCentre : Qt.point(0, 0)
        width: 44
        height: 44
        radius: 22
        x: centre.x - 22
        y: centre.y - 22
        color: Theme.withAlpha(Theme.accent, 0.3)
        scale: stage.driver ? stage.driver.rippleScale : 0.2
        opacity: stage.driver ? stage.driver.rippleOpacity : 0
        visible: opacity > 0
        Behavior on scale {
            enabled: stage.driver !== null && stage.driver.rippleMs > 0
            NumberAnimation { duration: stage.driver ? stage.driver.rippleMs : 0; easing.type: Easing.OutCubic }
        }
        Behavior on opacity {
            enabled: stage.driver !== null && stage.driver.rippleMs > 0
            NumberAnimation { duration: stage.driver ? stage.driver.rippleMs : 0; easing.type: Easing.OutCubic }
        }
    }

    TourCursor {
        id: arrow
        objectName: "tourPointerArrow"
        readonly property point at: stage.driver ? stage.driver.cursor : Qt.point(0, 0)
        readonly property var curve: stage.driver && stage.driver.cursorCurve.length === 6
                                     ? stage.driver.cursorCurve : [0.4, 0, 0.2, 1, 1, 1]
        x: at.x - tip.x
        y: at.y - tip.y
        fill: Theme.shade
        stroke: Theme.textOnMedia
        shadow: Theme.withAlpha(Theme.shade, 0.5)
        opacity: stage.driver && stage.driver.visible ? 1 : 0
        visible: opacity > 0
        property real press: stage.driver && stage.driver.pressed ? 0.86 : 1
        transform: Scale { origin.x: arrow.tip.x; origin.y: arrow.tip.y; xScale: arrow.press; yScale: arrow.press }
        Behavior on x {
            enabled: stage.driver !== null && stage.driver.cursorMs > 0
            NumberAnimation { duration: stage.driver ? stage.driver.cursorMs : 0; easing.type: Easing.BezierSpline; easing.bezierCurve: arrow.curve }
        }
        Behavior on y {
            enabled: stage.driver !== null && stage.driver.cursorMs > 0
            NumberAnimation { duration: stage.driver ? stage.driver.cursorMs : 0; easing.type: Easing.BezierSpline; easing.bezierCurve: arrow.curve }
        }
        Behavior on opacity {
            enabled: stage.driver !== null && stage.driver.fadeMs > 0
            NumberAnimation { duration: stage.driver ? stage.driver.fadeMs : 0; easing.type: Easing.OutCubic }
        }
        Behavior on press {
            enabled: stage.driver !== null && stage.driver.pressResponse > 0
            // The spring's settling as a curve: its response for the time, a little overshoot the less
            // it is damped.
            NumberAnimation {
                duration: stage.driver ? Math.round(stage.driver.pressResponse * 1000 * 1.6) : 0
                easing.type: Easing.OutBack
                easing.overshoot: stage.driver ? Math.max(0, (1 - stage.driver.pressDamping) * 2.5) : 0
            }
        }
    }
}
