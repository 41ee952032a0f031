import QtQuick
import Quillmoor

// The first run's stage: its pages stacked one stage height apart (each an OnboardingPage), moved
// as one by the stage's eased position, over the glowing thread that joins the places the pages
// mark. The stage hands its size, the motion switch, its position and velocity to everything on
// its pages (StageContext). `step` is the page to rest on; the scroll engine eases toward it and
// ticks once per frame only while something moves (the frame animation runs while the engine is
// awake): a stage at rest asks for no frames. With motion off every change shows at once. With
// `backdrop` the stage lays the graded silk video and its light behind the thread and the pages.
Item {
    id: stage
    objectName: "onboardingStage"
    property int step: 0
    property int pageCount: 5
    property bool motion: Theme.animate
    property bool backdrop: false
    default property alias pages: pagesItem.data
    readonly property alias engine: engine

    StageEngine {
        id: engine
        target: stage.step
        motion: stage.motion
    }
    FrameAnimation {
        running: engine.awake && stage.visible
        onTriggered: engine.tick()
    }
    StageLook { id: look }

    StageContext.size: Qt.size(width, height)
    StageContext.motion: motion
    StageContext.pos: engine.pos
    StageContext.velocity: engine.velocity
    StageContext.pagesItem: pagesItem

    Loader {
        id: backdropLoader
        anchors.fill: parent
        active: stage.backdrop
        sourceComponent: StageBackdrop {
            pos: engine.pos
            motion: stage.motion
            ambience: look.ambience
            pointerPresent: pointerWatch.hovered
            pointer: pointerWatch.point.position
        }
    }
    HoverHandler {
        id: pointerWatch
        enabled: stage.backdrop
    }
    // What lies over the backdrop. Under the software renderer each silk frame repaints everything
    // over it on the processor: at rest the thread and the pages are drawn once into a layer, and a
    // frame repaints that one picture (while the stage moves, and on a scaled screen, they are drawn
    // as they go).
    Item {
        id: foreground
        objectName: "onboardingForeground"
        anchors.fill: parent
        // Only on a screen of one pixel per point: on a scaled screen the software renderer's layer
        // draws what it holds misplaced or not at all, and the pages would be empty at rest.
        // With motion off the silk is not shown: nothing repaints the pages from beneath, and a layer
        // would only redraw them whole at every change.
        layer.enabled: stage.backdrop && stage.motion && stage.GraphicsInfo.api === GraphicsInfo.Software
                       && !engine.awake && Screen.devicePixelRatio === 1
        OnboardingThreadItem {
            objectName: "onboardingThread"
            anchors.fill: parent
            stage: stage
            pos: engine.pos
            velocity: engine.velocity
            ramp: look.ramp
            Accessible.ignored: true
        }
        Item {
            id: pagesItem
            objectName: "onboardingPages"
            width: stage.width
            height: stage.height * stage.pageCount
            y: -engine.pos * stage.height
        }
    }
}
