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
    readonly property alias segmentWidth: strip.segmentWidth

    enabled: false
    Accessible.ignored: true
    opacity: model.stripOpacity
    Behavior on opacity {
        enabled: Theme.animate
        NumberAnimation { duration: 600 }
    }

    // The drift: `travel` runs 0 -> 1 once per segment; `offset` keeps the fraction reached when
    // the drift restarts for a new segment width, so it goes on instead of jumping. Stopped, the
    // strip rests at its start.
    property real travel: 0
    property real offset: 0
    readonly property bool drifting: animates && segmentWidth > 0 && width > 0 && visible
                                     && Window.window !== null && Window.window.visibility !== Window.Hidden
                                     && Window.window.visibility !== Window.Minimized
    function restartDrift(keepPhase) {
        const phase = keepPhase ? (offset + travel) % 1 : 0
        drift.stop()
        offset = drifting ? phase : 0
        travel = 0
        if (drifting)
            drift.start()
    }
    onDriftingChanged: restartDrift(false)
    onSegmentWidthChanged: restartDrift(true)
    NumberAnimation {
        id: drift
        target: ticker
        property: "travel"
        from: 0
        to: 1
        duration: Math.max(1, ticker.segmentWidth / 20 * 1000)
        loops: Animation.Infinite
    }

    TickerStrip {
        id: strip
        objectName: "tickerStrip"
        anchors.fill: parent
        visible: segmentWidth > 0
        runs: ticker.model.runs
        offset: ((ticker.offset + ticker.travel) % 1) * segmentWidth
        primaryColour: Theme.textPrimary
        secondColour: Theme.textSecond
        quietColour: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    }
}
