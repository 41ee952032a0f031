import QtQuick
import Quillmoor

// The introduction's first page: the brand mark, the pill "Welcome", the heading, one sentence on
// what the program is, four figures, and a mock window of the storage dashboard that leans back
// 16 degrees at rest and straightens, grows and lifts as the stage scrolls on, with two chips that
// drift at their own rates. Every measure follows the stage (StageContext): W x H below. The window
// and its shadows are painted once on the processor; only its transform changes while scrolling.
// No controls of its own: the view's "Get started", wheel and keys move on.
Item {
    id: page
    objectName: "onboardingWelcomePage"
    readonly property real stageWidth: StageContext.size.width
    readonly property real stageHeight: StageContext.size.height
    readonly property real pos: StageContext.pos
    readonly property bool motion: StageContext.motion
    // The hero window's scroll progress: 0 at rest here, 1 once the stage went 560 points on.
    readonly property real heroProgress: {
        const u = Math.min(Math.max(stageHeight * pos / 560, 0), 1)
        return u * u * (3 - 2 * u)
    }
    readonly property real heroWidth: Math.min(0.62 * stageWidth, 780)
    // The hero window runs on below this page, into the privacy page's top: it fades out on the way
    // there (from half a page on), so the next page's heading never lies over it.
    readonly property real heroShown: {
        const u = Math.min(Math.max((pos - 0.5) / 0.45, 0), 1)
        return 1 - u * u * (3 - 2 * u)
    }
    property bool arrived: false
    // The view's next button at the stage's right foot (34 from the edge, "Get started" about 170
    // wide) and a gap: the right chip keeps left of this column.
    readonly property real nextColumn: 34 + 190 + 16

    StageLook { id: look }
    WelcomeFigures { id: figures }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        topPadding: 0.07 * page.stageHeight
        spacing: 0

        OnboardingLogoMark {
            anchors.horizontalCenter: parent.horizontalCenter
            side: 60
            StageScrub { kind: StageLook.Up; y: 0.12; delay: 0; x: 0.5 }
        }
        Item { width: 1; height: 0.035 * page.stageHeight }
        OnboardingPill {
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Welcome")
            pageY: 0.2
            StageContext.anchor: "pill0"
            StageScrub { kind: StageLook.Up; y: 0.2; delay: 0; x: 0.5 }
        }
        Item { width: 1; height: 22 }
        OnboardingHeading {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 48, 780)
            size: Math.min(Math.max(0.085 * page.stageHeight, 40), 64)
            maxWidth: 780
            runs: [{ text: qsTr("Welcome to"), accent: false }, { text: qsTr("Quillmoor."), accent: true }]
        }
        Item { width: 1; height: 22 }
        Text {
            objectName: "welcomeSentence"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(560, parent.width - 48)
            text: qsTr("Every file on your computer, in a window that tells the truth. A minute to set it up — and it is yours.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 17
            color: Theme.textSecond
            StageScrub { kind: StageLook.Up; y: 0.4; delay: 0.1; x: 0.5 }
        }
        Item { width: 1; height: 0.05 * page.stageHeight }
        Row {
            objectName: "welcomeFigures"
            anchors.horizontalCenter: parent.horizontalCenter
            StageScrub { kind: StageLook.Up; y: 0.55; delay: 0.2; x: 0.5 }
            Repeater {
                model: [
                    { figure: String(figures.dashboardCards), caption: qsTr("dashboard cards,\nyour order") },
                    { figure: String(figures.renameSteps), caption: qsTr("batch-rename steps,\nshown before they run") },
                    { figure: "70–185", caption: qsTr("BPM tempo, read\nfrom the sound itself") },
                    { figure: "0", caption: qsTr("files uploaded\nto anyone, ever") }
                ]
                delegate: Item {
                    required property var modelData
                    required property int index
                    implicitWidth: stat.implicitWidth + 56
                    implicitHeight: stat.implicitHeight
                    Rectangle {
                        visible: index > 0
                        width: 1
                        height: parent.height
                        color: Qt.rgba(1, 1, 1, 0.085)
                    }
                    Column {
                        id: stat
                        x: 28
                        spacing: 6
                        Text {
                            text: modelData.figure
                            textFormat: Text.PlainText
                            font.pixelSize: 34
                            font.weight: Font.Light
                            font.letterSpacing: -1.2
                            color: Theme.textPrimary
                        }
                        Text {
                            text: modelData.caption
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.textSecond
                        }
                    }
                }
            }
        }
    }

    // The hero window and its chips, from 68 % of the page down.
    Item {
        id: hero
        objectName: "welcomeHero"
        width: page.heroWidth
        height: heroWindow.height
        x: (page.width - width) / 2
        y: 0.68 * page.stageHeight
        opacity: page.arrived || !page.motion ? 1 : 0
        transform: Translate {
            y: page.arrived || !page.motion ? 0 : 110
            Behavior on y {
                enabled: page.motion
                SequentialAnimation {
                    PauseAnimation { duration: 550 }
                    NumberAnimation { duration: 1600; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 0.8, 0.2, 1.0, 1, 1] }
                }
            }
        }
        StageContext.anchor: "heroWindowBottom"
        Behavior on opacity {
            enabled: page.motion
            SequentialAnimation {
                PauseAnimation { duration: 550 }
                NumberAnimation { duration: 1600; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 0.8, 0.2, 1.0, 1, 1] }
            }
        }
        Component.onCompleted: page.arrived = true

        OnboardingHeroWindow {
            id: heroWindow
            width: parent.width
            opacity: page.heroShown
            visible: opacity > 0
            ramp: look.ramp
            transform: [
                Rotation {
                    origin.x: heroWindow.width / 2
                    origin.y: heroWindow.height
                    axis { x: 1; y: 0; z: 0 }
                    angle: (1 - page.heroProgress) * 16
                },
                Scale {
                    origin.x: heroWindow.width / 2
                    origin.y: 0
                    xScale: 0.94 + 0.06 * page.heroProgress
                    yScale: xScale
                },
                Translate { y: -34 * page.heroProgress }
            ]
        }
        OnboardingFloatChip {
            opacity: page.heroShown
            visible: opacity > 0
            x: -64
            y: 96 + page.pos * page.stageHeight * 0.05
            symbol: "waveform.path.ecg"
            title: qsTr("Index is current")
            subtitle: qsTr("Kept fresh by inotify")
            ramp: look.ramp
        }
        OnboardingFloatChip {
            opacity: page.heroShown
            visible: opacity > 0
            // Over the window's right edge; on a narrow stage (1280 points and less) it moves in
            // until it clears the next button.
            x: Math.min(hero.width - 150, page.width - page.nextColumn - hero.x - width)
            y: 170 + page.pos * page.stageHeight * 0.08
            symbol: "doc.on.doc"
            title: qsTr("Find duplicates")
            subtitle: qsTr("Three passes, nothing deleted")
            ramp: look.ramp
        }
    }
}
