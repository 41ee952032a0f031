import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The command palette over the window: a dimmed backdrop (a press on it closes), a floating panel
// 620 wide and 120 below the top with the search field, the sectioned list of the palette's items
// and a footer of key hints, and the shell, a plain plate that grows out of the toolbar button while
// the palette opens. Keys in the field: Up/Down move with wrap-around, Page Up/Down, Home and End
// jump, Return and keypad Enter run the highlighted row, Escape closes, Tab stays in the field.
// `presented` follows the window's flag: turning true again while the palette fades reopens it.
Item {
    id: view
    objectName: "commandCenterView"
    property bool presented: true
    readonly property alias model: center
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                           : Theme.textTertiary
    // The motion of one showing: how far the shell has unfolded (0 at the toolbar button, drawn at
    // 0.04 of the panel's size; 1 at the panel's size; the opening spring overshoots a little), the
    // shell's and the content's opacity. Without motion the content is simply there.
    property real unfold: 0
    property real shellOpacity: 0
    property real contentOpacity: 1
    property real springClock: 0   // seconds into the opening spring
    readonly property bool shellVisible: shellOpacity > 0
    readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]
    readonly property var easeOut: [0, 0, 0.58, 1, 1, 1]
    onSpringClockChanged: if (opening.running) unfold = center.unfoldAt(springClock)
    readonly property point anchorPoint: CommandCenterOrigin.known && panel.width > 0 && panel.height > 0
        ? Qt.point((CommandCenterOrigin.frame.x + CommandCenterOrigin.frame.width / 2 - panel.mapToItem(null, 0, 0).x) / panel.width,
                   (CommandCenterOrigin.frame.y + CommandCenterOrigin.frame.height / 2 - panel.mapToItem(null, 0, 0).y) / panel.height)
        : Qt.point(0.5, 0)

    CommandCenterModel { id: center }
    // Return runs the highlighted row and Escape closes, handed here by the window's presenter while
    // the palette is the head of its queue.
    RequestKeys {
        name: "palette"
        onCancelled: center.close()
        onConfirmed: center.activate()
    }

    function openPalette() {
        center.open()
        field.forceActiveFocus()
        opening.stop()
        closing.stop()
        unfold = 0
        shellOpacity = 0
        contentOpacity = center.animated ? 0 : 1
        if (center.animated)
            Qt.callLater(startOpening)   // on the next turn, once the first list is laid out
    }
    function startOpening() {
        if (!center.shown || opening.running)
            return
        shellOpacity = 1
        springClock = 0
        opening.start()
    }
    // The pointer takes the highlight when it comes onto a row by moving. A row that comes under a
    // resting pointer (the keys scrolled the list, or the rows were made anew as file hits came in)
    // leaves the highlight where the keys put it: Return runs the row the person chose. Where the
    // pointer last was, in the window's coordinates (mapped through rows at fractional places while
    // the list scrolls, so compared within a quarter of a point: a device pixel on a 2x screen is half).
    property point pointerAt: Qt.point(-1, -1)
    function pointerEntered(index, at) {
        if (Math.abs(at.x - pointerAt.x) < 0.25 && Math.abs(at.y - pointerAt.y) < 0.25)
            return
        pointerAt = at
        center.hover(index)
    }
    function tint(name) {
        if (name === "accent")
            return Theme.accent
        if (name === "secondary")
            return Theme.textSecond
        return Theme.categoryColor(parseInt(name.substring(1), 16))
    }

    onPresentedChanged: if (presented) openPalette()
    Component.onCompleted: openPalette()

    // The opening: the shell springs out of the button, the content fades in over it from 0.2 s and
    // the shell fades away from 0.3 s, leaving the real panel.
    ParallelAnimation {
        id: opening
        NumberAnimation {
            target: view; property: "springClock"; from: 0
            to: center.springSettleMs() / 1000; duration: center.springSettleMs()
        }
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            NumberAnimation { target: view; property: "contentOpacity"; to: 1; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: view.easeOut }
        }
        SequentialAnimation {
            PauseAnimation { duration: 300 }
            NumberAnimation { target: view; property: "shellOpacity"; to: 0; duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: view.easeOut }
        }
        onFinished: view.unfold = 1
    }
    NumberAnimation { id: scrolling; target: list; property: "contentY"; duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: view.easeOut }
    // The closing: the shell covers the panel at once, the content fades out in 0.1 s, the shell
    // shrinks back towards the button in 0.22 s and fades from 0.12 s; the model removes the palette
    // at 0.24 s.
    ParallelAnimation {
        id: closing
        NumberAnimation { target: view; property: "contentOpacity"; to: 0; duration: 100; easing.type: Easing.Bezier; easing.bezierCurve: view.easeOut }
        NumberAnimation { target: view; property: "unfold"; to: 0; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: view.easeIn }
        SequentialAnimation {
            PauseAnimation { duration: 120 }
            NumberAnimation { target: view; property: "shellOpacity"; to: 0; duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: view.easeIn }
        }
    }
    Connections {
        target: center
        function onShownChanged() {
            if (!center.shown && center.animated) {
                opening.stop()
                view.shellOpacity = 1
                view.unfold = 1
                closing.restart()
            }
        }
        // New rows (other matches came in) put the list back at its top: the highlighted row is
        // brought back into view.
        function onListChanged() {
            if (!scrolling.running && center.highlighted > 0 && center.highlighted < list.count)
                list.positionViewAtIndex(center.highlighted, ListView.Contain)
        }
        // A keyboard step scrolls the least that shows the row, easing out over 0.12 s with motion.
        function onHighlightedChanged() {
            if (!center.scrollFollows() || center.highlighted < 0 || center.highlighted >= list.count)
                return
            scrolling.stop()
            const from = list.contentY
            list.positionViewAtIndex(center.highlighted, ListView.Contain)
            if (center.animated && list.contentY !== from) {
                scrolling.to = list.contentY
                list.contentY = from
                scrolling.start()
            }
        }
    }

    // 1: the backdrop
    Rectangle {
        objectName: "commandCenterBackdrop"
        anchors.fill: parent
        color: Theme.shade
        // Closing, it fades with the shell.
        opacity: 0.42 * (center.shown ? 1 : view.shellOpacity)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: center.close()
        }
    }

    // 2: the panel
    Rectangle {
        id: panel
        objectName: "commandCenterPanel"
        width: 620
        height: column.height
        anchors.horizontalCenter: parent.horizontalCenter
        y: 120
        radius: 16
        color: Theme.floating
        border.width: 1
        border.color: Theme.firm(Theme.edgeDefault)
        clip: true
        opacity: view.contentOpacity
        // Presses inside the panel never reach the backdrop.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

        Column {
            id: column
            width: parent.width

            // The search row
            Item {
                width: parent.width
                height: 54
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "command"; size: 14; weight: Font.Medium; color: Theme.accentInk }
                    TextField {
                        id: field
                        objectName: "commandCenterField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24 - (spinner.visible ? 26 : 0) - (clear.visible ? 26 : 0)
                        background: null
                        padding: 0
                        color: Theme.textPrimary
                        placeholderText: qsTr("Search files, folders and commands")
                        placeholderTextColor: view.quiet
                        font.pixelSize: Theme.fontHeadline
                        selectByMouse: true
                        Accessible.name: qsTr("Search files, folders and commands")
                        text: center.query
                        onTextEdited: center.query = text
                        Keys.onPressed: (event) => {
                            switch (event.key) {
                            case Qt.Key_Down: center.move(1); break
                            case Qt.Key_Up: center.move(-1); break
                            case Qt.Key_PageDown: center.jump(center.highlighted + 8); break
                            case Qt.Key_PageUp: center.jump(center.highlighted - 8); break
                            case Qt.Key_Home: center.jump(0); break
                            case Qt.Key_End: center.jump(center.count - 1); break
                            case Qt.Key_Tab:
                            case Qt.Key_Backtab: break
                            default: return
                            }
                            event.accepted = true
                        }
                    }
                    BusyIndicator {
                        id: spinner
                        anchors.verticalCenter: parent.verticalCenter
                        visible: center.searching
                        running: visible
                        width: 16; height: 16
                    }
                    Symbol {
                        id: clear
                        objectName: "commandCenterClear"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: center.query.length > 0
                        name: "xmark.circle.fill"
                        size: 13
                        color: view.quiet
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Clear")
                        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: center.query = "" }
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.firm(Theme.edgeSubtle) }

            // The list
            ListView {
                id: list
                objectName: "commandCenterList"
                width: parent.width
                height: Math.min(contentHeight, 388)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: center
                spacing: 1
                footer: Item {
                    width: list.width
                    height: center.nothingMatches ? nothing.height : 8
                    Text {
                        id: nothing
                        visible: center.nothingMatches
                        x: 16
                        width: parent.width - 32
                        topPadding: 22; bottomPadding: 22
                        textFormat: Text.PlainText
                        text: qsTr("Nothing matches “%1”.").arg(center.query)
                        font.pixelSize: Theme.fontCallout
                        color: view.quiet
                        elide: Text.ElideRight
                    }
                }
                section.property: "section"
                section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
                section.delegate: Rectangle {
                    required property string section
                    width: list.width
                    height: header.implicitHeight + 14
                    color: Theme.floating
                    Text {
                        id: header
                        x: 16; y: 10
                        text: parent.section
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.9
                        color: view.quiet
                    }
                }
                delegate: Item {
                    id: row
                    required property int index
                    required property string itemId
                    required property string title
                    required property string subtitle
                    required property string symbol
                    required property string tint
                    required property bool runnable
                    readonly property bool active: index === center.highlighted
                    objectName: "commandRow_" + index
                    width: list.width
                    height: 44
                    opacity: runnable ? 1 : 0.45
                    Accessible.role: Accessible.ListItem
                    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 8; anchors.rightMargin: 8
                        radius: 8
                        color: row.active ? Theme.rowSelected : "transparent"
                    }
                    Symbol {
                        x: 16
                        width: 22
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.symbol
                        size: 13
                        weight: Font.Medium
                        color: row.active ? view.tint(row.tint) : Theme.textSecond
                    }
                    Column {
                        x: 49
                        width: parent.width - 49 - 40
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            width: parent.width
                            text: row.title
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCallout
                            font.weight: Font.Medium
                            color: row.runnable ? Theme.textPrimary : view.quiet
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: row.subtitle.length > 0
                            text: row.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontFootnote
                            color: view.quiet
                            elide: Text.ElideRight
                        }
                    }
                    Symbol {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.active && row.runnable
                        name: "return"
                        size: 10
                        weight: Font.DemiBold
                        color: view.quiet
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: row.runnable
                        hoverEnabled: true
                        onEntered: view.pointerEntered(row.index, mapToItem(null, mouseX, mouseY))
                        onPositionChanged: (mouse) => { view.pointerAt = mapToItem(null, mouse.x, mouse.y) }
                        onClicked: center.click(row.index)
                    }
                }
            }

            // The footer
            Rectangle {
                width: parent.width
                height: 32
                color: Theme.withAlpha(Theme.wash, 0.03)
                Rectangle { width: parent.width; height: 1; color: Theme.firm(Theme.edgeSubtle) }
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 14
                    Repeater {
                        model: [["↑↓", qsTr("move")], ["↵", qsTr("open")], ["esc", qsTr("close")]]
                        Row {
                            required property var modelData
                            spacing: 4
                            Rectangle {
                                width: key.implicitWidth + 8
                                height: key.implicitHeight + 3
                                radius: 4
                                color: Theme.controlHover
                                Text { id: key; anchors.centerIn: parent; text: modelData[0]; font.pixelSize: Theme.fontCaption; font.weight: Font.DemiBold; color: Theme.textSecond }
                            }
                            Text { anchors.verticalCenter: parent.verticalCenter; text: modelData[1]; font.pixelSize: Theme.fontFootnote; color: view.quiet }
                        }
                    }
                }
                Text {
                    objectName: "commandCenterCount"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: center.resultsText
                    font.pixelSize: Theme.fontFootnote
                    color: view.quiet
                }
            }
        }
    }

    // 3: the shell, laid over the panel; it never takes presses.
    Rectangle {
        objectName: "commandCenterShell"
        x: panel.x; y: panel.y
        width: panel.width; height: panel.height
        radius: 16
        color: Theme.floating
        border.width: 1
        border.color: Theme.firm(Theme.edgeDefault)
        visible: opacity > 0
        opacity: view.shellOpacity
        transform: Scale {
            origin.x: view.anchorPoint.x * panel.width
            origin.y: view.anchorPoint.y * panel.height
            xScale: 0.04 + 0.96 * view.unfold
            yScale: 0.04 + 0.96 * view.unfold
        }
    }
}
