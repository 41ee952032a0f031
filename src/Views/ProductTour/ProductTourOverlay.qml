import QtQuick
import Quillmoor

// The product tour over the whole main window: the window dimmed with a hole round the view the stop
// is about, a ring round the hole, and the stop's card beside it. It takes every click and the keys:
// Right, Return and Space go on (a focused Skip, Back or Next takes Return and Space itself), Left
// goes back, Escape ends the tour; a held key moves one step. The window under it keeps its look.
// Shown by the root view while the tour's request is queued; its model is TourLayout.
FocusScope {
    id: overlay
    objectName: "productTourOverlay"
    property QtObject browser: null
    property WindowContext context: null
    readonly property alias tour: layout
    readonly property alias card: card

    focus: true
    readonly property bool keyboardLayer: true   // the folder's rows never take the keys from it
    Component.onCompleted: forceActiveFocus()
    // The keys stay the tour's: a view of the window that takes the focus on its own (a list that
    // was listed again) gives it back at once.
    onActiveFocusChanged: if (!activeFocus) Qt.callLater(overlay.takeKeys)
    function takeKeys() {
        if (!overlay.activeFocus && overlay.Window.active)
            overlay.forceActiveFocus()
    }

    TourLayout {
        id: layout
        objectName: "tourLayout"
        anchors.fill: parent
        context: overlay.context
        browser: overlay.browser
        cardHeight: card.height
        animate: Theme.animate
        onStepShown: {
            overlay.reveal()
            // A screen reader hears the stop: the card takes the focus with its whole text as name.
            if (layout.screenReaderActive)
                card.forceActiveFocus()
            else if (!overlay.activeFocus)
                overlay.forceActiveFocus()
        }
    }

    // The stop's reveal: the hole opens from 86 % and the card comes in, unless motion is off.
    function reveal() {
        revealAnimation.stop()
        if (!Theme.animate) {
            scrim.holeScale = 1
            scrim.holeOpacity = 1
            card.shown = true
            return
        }
        card.shown = false
        scrim.holeScale = 0.86
        scrim.holeOpacity = 0
        revealAnimation.start()
    }
    ParallelAnimation {
        id: revealAnimation
        NumberAnimation { target: scrim; property: "holeScale"; to: 1; duration: 420; easing.type: Easing.OutBack; easing.overshoot: 1.1 }
        NumberAnimation { target: scrim; property: "holeOpacity"; to: 1; duration: 300; easing.type: Easing.OutCubic }
        SequentialAnimation {
            PauseAnimation { duration: 120 }
            PropertyAction { target: card; property: "shown"; value: true }
        }
    }

    // No click, wheel or hover reaches the window below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    TourScrim {
        id: scrim
        objectName: "tourScrim"
        anchors.fill: parent
        hasHole: layout.hasSpotlight
        hole: layout.hole
        holeRadius: layout.holeRadius
        hasChips: layout.hasChips
        chips: layout.chips
        dimColor: Theme.withAlpha(Theme.shade, 0.36)
        ringColor: Theme.accent
        glowColor: Theme.accentGlow
        Accessible.ignored: true
    }

    // The demonstrations' pointer: above the dimming and the rings, below the card.
    TourPointerStage {
        objectName: "tourPointerStage"
        anchors.fill: parent
        driver: layout.pointer
    }

    TourCalloutCard {
        id: card
        visible: layout.hasSpotlight && layout.displayedStep >= 0
        x: Math.round(layout.cardCentre.x - width / 2)
        y: Math.round(layout.cardCentre.y - height / 2)
        symbol: layout.symbol
        kicker: layout.kicker
        title: layout.title
        message: layout.message
        current: Math.max(0, layout.displayedStep)
        total: layout.stepCount
        edge: layout.cardEdge
        pointerOffset: layout.pointerOffset
        spokenName: layout.screenReaderActive ? layout.stepLabel + ". " + layout.title + " " + layout.message : layout.stepLabel
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.94
        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on scale { enabled: Theme.animate; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        onNext: layout.next()
        onBack: layout.back()
        onSkip: layout.skip()
    }

    // Escape and Return come here from the window's key router while the tour is on top.
    RequestKeys {
        name: "tour"
        onCancelled: layout.keyAction(Qt.Key_Escape, false, card.focusedButton !== null)
        onConfirmed: overlay.press(Qt.Key_Return, false)
    }
    function press(key, repeat) {
        const focused = card.focusedButton
        const action = layout.keyAction(key, repeat, focused !== null)
        if (action === 4 && focused)   // pressFocused
            focused.clicked()
        return action !== 0
    }
    // The window's shortcuts on these keys keep still while the tour has them.
    Keys.onShortcutOverride: (event) => {
        const k = event.key
        event.accepted = event.modifiers === Qt.NoModifier
            && (k === Qt.Key_Space || k === Qt.Key_Left || k === Qt.Key_Right)
    }
    Keys.onPressed: (event) => {
        if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
            return
        event.accepted = overlay.press(event.key, event.isAutoRepeat)
    }
}
