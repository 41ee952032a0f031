import QtQuick
import Quillmoor

// The faint strip of storage facts across the top bar: one segment (every fact once) repeated side
// by side, drifting right to left at 20 px a second without a seam, faded in over its first 76 px
// and out over its last tenth. It takes no clicks. With motion off it stands at rest; with no facts
// it shows nothing. The facts, their styling and when a new list may show come from TickerModel;
// TickerStrip draws them.
Item {
    id: ticker
    objectName: "topBarTicker"
    property TickerModel model: TickerModel {}
    property bool animates: Theme.animate
    property bool ownFrames: true
    function step() { phase = (phase + 2 / segmentWidth) % 1 }
    readonly property alias segmentWidth: strip.segmentWidth

    enabled: false
    Accessible.ignored: true
    opacity: model.stripOpacity
    Behavior on opacity {
        enabled: Theme.animate
        NumberAnimation { duration: 600 }
    }

    // The drift: two pixels every 100 ms (20 px a second), so the window redraws ten times a second
    // for it and not at every frame (a software renderer redraws the whole window each time). With
    // `ownFrames` off a host calls step() at its own frames while `drifting`. `phase` is the fraction of a segment travelled; a new segment
    // width keeps it, so the strip goes on instead of jumping. Stopped, the strip rests at its start.
    property real phase: 0
    readonly property bool drifting: animates && segmentWidth > 0 && width > 0 && visible
                                     && Window.window !== null && Window.window.visibility !== Window.Hidden
                                     && Window.window.visibility !== Window.Minimized
    onDriftingChanged: phase = 0
    Timer {
        interval: 100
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
