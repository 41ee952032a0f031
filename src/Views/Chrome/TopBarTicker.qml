import QtQuick
import Quillmoor

// The faint strip of storage facts across the top bar: one segment (every fact once) repeated side
// by side, faded in over its first 76 px and out over its last tenth. Each new list of facts drifts
// by once, right to left at 20 px a second, one whole segment, and comes to rest where it started
// (no seam): with nothing new the strip stands still and the window draws nothing for it. It moves
// only while its window is the active one and can be seen: another window active, the pass waits
// where it stands and goes on when the window is active again. It takes no clicks. With motion off
// it stands at rest; with no facts it shows nothing. The facts, their
// styling and when a new list may show come from TickerModel; TickerStrip draws them.
Item {
    id: ticker
    objectName: "topBarTicker"
    property TickerModel model: TickerModel {}
    property bool animates: Theme.animate
    property bool ownFrames: true
    // One step of the drift, `ms` of it (a step of the strip's own pace when not given).
    function step(ms) {
        const next = phase + speed * (ms === undefined ? stepMs : ms) / 1000 / segmentWidth
        if (next >= 1) {
            phase = 0
            passing = false
        } else {
            phase = next
        }
    }
    readonly property alias segmentWidth: strip.segmentWidth

    enabled: false
    Accessible.ignored: true
    opacity: model.stripOpacity
    Behavior on opacity {
        enabled: Theme.animate
        NumberAnimation { duration: 600 }
    }

    // The drift: ten whole pixels every 500 ms (20 px a second), so the window redraws twice a
    // second for it and not at every frame (a software renderer redraws the whole window each time,
    // some 80 ms of a core for the dashboard; a strip this faint reads as drifting in such steps). A step draws no text: the strip shows
    // other pieces of the picture it was handed once. With `ownFrames` off a host calls step(ms)
    // at its own frames while `drifting`. `phase` is the fraction
    // of a segment travelled; a new segment width keeps it, so the strip goes on instead of jumping.
    // A pass ends after one segment; stopped, the strip rests at its start.
    readonly property real speed: 20
    readonly property int stepMs: 500
    property real phase: 0
    property bool passing: false
    Connections {
        target: ticker.model
        function onRunsChanged() { ticker.passing = true }
    }
    Component.onCompleted: passing = model.hasFacts
    readonly property bool drifting: animates && passing && segmentWidth > 0 && width > 0 && visible
                                     && exposure.exposed && ticker.Window.active
    // Hidden, minimised or covered, or another window active: the strip stands still.
    WindowExposure {
        id: exposure
        window: ticker.Window.window
    }
    // Motion turned off, or a new list: back to the start. Paused for its window, it stays put.
    onPassingChanged: phase = 0
    onAnimatesChanged: if (!animates) phase = 0
    Timer {
        interval: ticker.stepMs
        repeat: true
        running: ticker.drifting && ticker.ownFrames
        onTriggered: ticker.step()
    }

    TickerStrip {
        id: strip
        objectName: "tickerStrip"
        anchors.fill: parent
        visible: segmentWidth > 0
        runs: ticker.model.runs
        offset: Math.round(ticker.phase * segmentWidth)
        primaryColour: Theme.textPrimary
        secondColour: Theme.textSecond
        quietColour: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    }
}
