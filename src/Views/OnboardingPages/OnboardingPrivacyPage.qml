import QtQuick
import Quillmoor

// The introduction's second page: what stays on this computer. On the left a drawn eclipse round
// the figure "0"; on the right the pill "Privacy", the heading, a short paragraph and three glass
// cards with one promise each, sliding in from the right one after another as the page scrolls in.
// Every measure follows the stage (StageContext): W x H below. No controls of its own.
Item {
    id: page
    objectName: "onboardingPrivacyPage"
    readonly property real stageWidth: StageContext.size.width
    readonly property real stageHeight: StageContext.size.height

    StageLook { id: look }

    // The back and next buttons' band at the stage's foot (30 below them, 46 tall, and a gap).
    readonly property real controlsBand: 30 + 46 + 24
    // The step dots with their label down the stage's right edge (30 from it, about 80 wide with
    // the longest label) and a gap: the row keeps left of this band.
    readonly property real dotsBand: 30 + 80 + 16
    readonly property real rowSpacing: Math.min(0.07 * stageWidth, 100)
    // The eclipse gives way (down to 22 % of the stage's width) before the text column narrows
    // below 540: a narrower column wraps into more lines than a low stage has room for.
    readonly property real eclipseSide: Math.max(0.22 * stageWidth,
                                                 Math.min(0.52 * stageHeight, 0.3 * stageWidth, 420,
                                                          stageWidth - 56 - dotsBand - rowSpacing - 540))
    // The gaps of the text column: as drawn from a 720-point stage up, down to a third on a low one,
    // so that the cards stay above the buttons.
    readonly property real gaps: Math.max(0.3, Math.min(1, (stageHeight - 540) / 180))

    Row {
        id: row
        // Centred, unless that brings it into the step dots' band: then it moves left, 56 from the
        // stage's left edge at most.
        x: Math.max(56, Math.min((page.width - width) / 2, page.width - page.dotsBand - width))
        anchors.verticalCenter: parent.verticalCenter
        // On a low stage the column would reach under the buttons: it rises until it clears them,
        // never above the stage's top.
        anchors.verticalCenterOffset: -Math.max(0, Math.min(row.height / 2 - (page.height / 2 - page.controlsBand),
                                                            (page.height - row.height) / 2))
        spacing: page.rowSpacing

        OnboardingEclipse {
            objectName: "privacyEclipse"
            anchors.verticalCenter: parent.verticalCenter
            side: page.eclipseSide
            ramp: look.ramp
            StageContext.anchor: "eclipse"
            StageScrub { kind: StageLook.Up; y: 0.5; delay: 0; x: 0.5 }
        }
        Column {
            id: textColumn
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(540, Math.max(240, page.width - 56 - page.dotsBand - row.spacing - page.eclipseSide))
            spacing: 0
            OnboardingPill {
                symbol: "lock"
                title: qsTr("Privacy")
                pageY: 0.2
                StageContext.anchor: "pill1"
                StageScrub { kind: StageLook.Up; y: 0.2; delay: 0; x: 0.5 }
            }
            Item { width: 1; height: 20 * page.gaps }
            OnboardingHeading {
                width: Math.min(parent.width, 520)
                size: Math.min(0.07 * page.stageHeight, 52)
                maxWidth: 520
                leading: true
                runs: [{ text: qsTr("Nothing,"), accent: false }, { text: qsTr("unless you ask it to."), accent: true }]
            }
            Item { width: 1; height: 20 * page.gaps }
            Text {
                objectName: "privacyParagraph"
                width: parent.width
                text: qsTr("Your files never leave your computer. The program makes no connection unless you set up update checks or sign in to sync settings. There is no telemetry watching how you use it.")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                color: Theme.textSecond
                StageScrub { kind: StageLook.Up; y: 0.45; delay: 0.1; x: 0.5 }
            }
            Item { width: 1; height: 26 * page.gaps }
            Column {
                width: parent.width
                spacing: 12 * page.gaps
                Repeater {
                    model: [
                        { symbol: "lock", title: qsTr("An account is optional — and small"),
                          text: qsTr("An email and a one-time code, no password. Only preferences follow you: theme, accent, density, dashboard cards. Paths, the index, history and collections stay here.") },
                        { symbol: "magnifyingglass", title: qsTr("It says what it wasn’t allowed to read"),
                          text: qsTr("Refuse access to a folder and the storage view lists it, rather than quietly leaving it out of the totals.") },
                        { symbol: "cpu", title: qsTr("Built to stand still"),
                          text: qsTr("No work at rest: nothing is polled, the index follows the disk's own change notices. Details are read only for the rows you can see.") }
                    ]
                    delegate: OnboardingPointCard {
                        required property var modelData
                        required property int index
                        objectName: "privacyCard" + index
                        width: parent.width
                        symbol: modelData.symbol
                        title: modelData.title
                        text: modelData.text
                        ramp: look.ramp
                        StageScrub { kind: StageLook.Right; y: 0.62 + 0.1 * index; delay: 0.09 * index; x: 0.5 }
                    }
                }
            }
        }
    }
}
