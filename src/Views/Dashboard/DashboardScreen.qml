import QtQuick
import QtQuick.Controls
import Quillmoor

// The storage dashboard in the main pane: the top bar over a scrolling page that holds a banner about
// unreadable folders (only when there are some), the first-scan state while the very first index is
// being built, otherwise the grid of cards, and a footer. Jump requests scroll the page to the piece
// and light it; the time range follows the setting both ways.
Item {
    id: screen
    objectName: "dashboardScreen"
    property DashboardScreenModel model: DashboardScreenModel { }
    property StorageChartsModel charts: StorageChartsModel { }
    readonly property alias gridModel: gridModel
    readonly property alias controller: controller
    readonly property alias page: page
    readonly property alias topBar: topBar
    // The names of the protected folders the index could not read (the banner lists them).
    property var blockedFolders: model.blockedFolders
    signal searchRequested()

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Storage dashboard")

    DashboardGridModel {
        id: gridModel
        visible: screen.model.visiblePieces
    }
    GridEditController {
        id: controller
        model: gridModel
        scrollView: page
        topInset: topBar.height
    }

    PaneCardSurface { anchors.fill: parent; radius: 14; role: "content" }
    DashboardGround { objectName: "dashboardGround"; anchors.fill: parent; radius: 14 }
    DashboardBackdrop { objectName: "dashboardBackdrop"; anchors.fill: parent }

    // The top bar comes before the page, so that Tab reaches its controls first, as they stand; it is
    // drawn over the page as it scrolls under it.
    DashboardTopBar {
        id: topBar
        z: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        screenModel: screen.model
        scrolled: page.contentY > -page.topMargin + 2
        isOnScreen: screen.visible
        onSearchRequested: screen.searchRequested()
    }

    Flickable {
        id: page
        objectName: "dashboardPage"
        anchors.fill: parent
        topMargin: topBar.height
        contentHeight: column.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        // A card's control reached by the keys is scrolled into sight below the top bar.
        FocusFollower { flickable: page; margin: 16; topInset: topBar.height }

        Column {
            id: column
            width: page.width
            padding: 24
            spacing: 16

            DashboardTile {
                objectName: "blockedBanner"
                visible: screen.blockedFolders.length > 0
                width: column.width - 48
                height: 64
                Row {
                    x: 14; y: 14
                    spacing: 12
                    Symbol { name: "lock.fill"; size: 13; color: Theme.accentInk }
                    Column {
                        spacing: 3
                        Text {
                            text: qsTr("Some folders are not counted")
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontCallout
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: qsTr("%1 could not be read: this user has no permission to open them.")
                                      .arg(screen.blockedFolders.join(", "))
                            textFormat: Text.PlainText
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
            }

            // The first scan's progress, made only while the very first index is being built.
            Loader {
                id: firstScan
                objectName: "firstScan"
                active: screen.model.firstScan
                visible: active
                width: column.width - 48
                sourceComponent: Column {
                    spacing: 16
                    width: firstScan.width
                    DiskHeroCard {
                        width: parent.width
                        height: 250
                        screenModel: screen.model
                        charts: screen.charts
                    }
                    DashboardTile {
                        width: parent.width
                        height: 130
                        Column {
                            x: 18; y: 18
                            width: parent.width - 36
                            spacing: 12
                            Text { text: qsTr("Analysing your files"); color: Theme.textPrimary; font.pixelSize: Theme.fontTitle3; font.weight: Font.DemiBold }
                            Text { text: screen.model.scanCountText; color: Theme.textSecond; font.pixelSize: Theme.fontCallout }
                            Text {
                                visible: screen.model.scanningPath.length > 0
                                width: parent.width
                                text: screen.model.scanningPath
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                color: Theme.textTertiary
                                font.pixelSize: Theme.fontFootnote
                            }
                            TurningArc { width: 14; height: 14 }
                        }
                    }
                }
            }

            DashboardGrid {
                id: grid
                visible: !screen.model.firstScan
                width: column.width - 48
                model: gridModel
                controller: controller
                screenModel: screen.model
                charts: screen.charts
            }

            Row {
                objectName: "dashboardFooter"
                width: column.width - 48
                spacing: 8
                topPadding: 8
                Symbol { name: "lock.shield"; size: 11; color: Theme.textTertiary }
                Text {
                    text: qsTr("All analysis happens locally. No file names or folder structures leave this computer.")
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
                Text {
                    text: qsTr("Last indexed: %1").arg(screen.model.lastIndexedLabel)
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
            }
        }
    }


    // The duplicates card's frame in the grid (the lift takes its size), and the lift itself, over
    // everything while a scan the dashboard announced is revealed.
    function noteDuplicatesFrame() { screen.model.duplicatesFrame = gridModel.frameOf("duplicates") }
    Connections {
        target: gridModel
        function onFramesChanged() {
            screen.noteDuplicatesFrame()
            // A jump to a card that is being laid out (switched on by the jump itself, or moved by
            // cards arriving meanwhile) lands where the card now is.
            if (screen.jumpKey !== "" && (screen.jumpWaits || glide.running))
                screen.scrollTo(screen.jumpKey)
        }
    }
    Component.onCompleted: noteDuplicatesFrame()
    Loader {
        objectName: "liftLayer"
        anchors.fill: parent
        z: 100
        active: screen.model.lift !== "none"
        sourceComponent: DuplicateLift {
            phase: screen.model.lift === "leaving" ? "leaving" : "up"
            target: screen.model.duplicatesFrame
            screenModel: screen.model
            onDismiss: screen.model.dismissLift()
        }
    }

    // A jump: centre the piece's tile below the bar with a spring that settles without overshoot
    // (response 0.45 s), then the model lights it.
    SpringGlide {
        id: glide
        objectName: "pageGlide"
        target: page
        property: "contentY"
        response: 0.45
        damping: 1.0
    }
    // The card the last jump went to, and whether it waits for the card's first frame.
    property string jumpKey: ""
    property bool jumpWaits: false
    function scrollTo(key) {
        jumpKey = key
        const frame = gridModel.frameOf(key)
        jumpWaits = frame.width <= 0
        if (jumpWaits)
            return
        // The column places its children at the next frame: place them now, so that the grid's
        // position and the page's height already count a card the jump has just switched on.
        column.forceLayout()
        const visibleHeight = page.height - page.topMargin
        const centre = grid.y + frame.y + frame.height / 2
        const top = -page.topMargin
        const bottom = Math.max(page.contentHeight - page.height, top)
        glide.glideTo(Math.max(top, Math.min(bottom, centre - page.topMargin - visibleHeight / 2)))
    }
    Connections {
        target: screen.model
        function onScrollToPiece(key) { screen.scrollTo(key) }
    }
    // The user's own scrolling takes over from a glide.
    Connections {
        target: page
        function onMovementStarted() {
            screen.jumpWaits = false
            glide.stop()
        }
    }
}
