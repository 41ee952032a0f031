import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// One copy of an open group: its mark box, name with the keeper capsule or "Keeping", folder label,
// age, and under the pointer "Preview", "Get Info" and "Show in folder". A single click marks or
// unmarks it once the desktop's double-click interval has passed without a second click (the screen
// keeps that wait); a double click opens the inspector and leaves the mark alone. The last unmarked copy of a group cannot be
// marked (its box is dimmed and says why). Names and paths are plain text.
Item {
    id: line
    property var copy: ({})
    readonly property bool marked: !!copy.marked
    readonly property bool hovering: mouse.containsMouse
    signal toggle()   // at once (a screen reader's press)
    signal click()    // a single click: the screen toggles once no second click follows
    signal pressedLine()   // any press on the line, before its click
    signal inspect()
    signal preview()
    signal reveal()

    objectName: "duplicateCopyLine"
    height: 38
    Accessible.role: Accessible.Button
    Accessible.name: copy.accessibleName ?? ""
    Accessible.description: (copy.accessibleValue ?? "") + ". " + (copy.accessibleHint ?? "")
    Accessible.onPressAction: line.toggle()

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: line.marked ? Theme.withAlpha(Theme.dangerTint, 0.1) : line.hovering ? Theme.hover : "transparent"
    }
    Rectangle {
        anchors.fill: parent
        radius: 7
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha(Theme.accentInk, 0.65)
        opacity: line.copy.focused ? 1 : 0
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onPressed: line.pressedLine()
        onClicked: line.click()
        onDoubleClicked: line.inspect()
    }
    PlainToolTip {
        visible: mouse.containsMouse && !actions.hovered
        delay: 800
        text: line.copy.path ?? ""
    }

    Row {
        anchors { left: parent.left; leftMargin: 8; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 10

        Rectangle {
            id: box
            objectName: "duplicateCopyMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 16; height: 16
            radius: 4.5
            opacity: line.copy.mayMark ? 1 : 0.35
            color: line.marked ? Theme.withAlpha(Theme.dangerTint, 0.13) : Theme.control
            border.width: 1
            border.color: line.marked ? Theme.withAlpha(Theme.dangerTint, 0.55) : Theme.firmEdgeDefault
            property string help: line.copy.markHelp ?? ""
            Symbol {
                anchors.centerIn: parent
                visible: line.marked
                name: "trash.fill"; size: 9; weight: Font.Bold
                color: Theme.dangerTint
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 104 - actions.width - 30
            spacing: 1
            Row {
                spacing: 6
                width: parent.width
                Text {
                    id: nameText
                    objectName: "duplicateCopyName"
                    width: Math.max(0, Math.min(implicitWidth, parent.width - (capsule.visible ? capsule.width + 6 : 0)))
                    text: line.copy.name ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                }
                Rectangle {
                    id: capsule
                    objectName: "duplicateKeeperCapsule"
                    // In a narrow line the capsule leaves the name a few letters and cuts its own text;
                    // where even a few letters of its own would not fit, it stays away.
                    visible: ((line.copy.capsule ?? "").length > 0 || !!line.copy.keeping) && width >= 28
                    anchors.verticalCenter: nameText.verticalCenter
                    height: 16
                    // Natural widths from metrics: an elided text's own implicit width follows its width.
                    // The seal's room is read from the copy: its `visible` follows the capsule's own.
                    readonly property bool sealed: (line.copy.capsule ?? "").length > 0
                    readonly property real sealRoom: sealed ? seal.width + capsuleRow.spacing : 0
                    readonly property real natural: sealRoom + Math.ceil(capsuleNatural.advanceWidth) + 12
                    width: Math.max(0, Math.min(natural, parent.width - 6 - Math.min(Math.ceil(nameNatural.advanceWidth), 48)))
                    TextMetrics { id: capsuleNatural; font: capsuleText.font; text: capsuleText.text }
                    TextMetrics { id: nameNatural; font: nameText.font; text: nameText.text }
                    radius: 8
                    color: Theme.accentSoft
                    Row {
                        id: capsuleRow
                        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                        spacing: 3
                        Symbol {
                            id: seal
                            visible: capsule.sealed
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark.seal.fill"; size: 9; weight: Font.DemiBold
                            color: Theme.accentInk
                        }
                        Text {
                            id: capsuleText
                            width: Math.max(0, Math.min(Math.ceil(capsuleNatural.advanceWidth), capsule.width - 12 - capsule.sealRoom))
                            elide: Text.ElideRight
                            text: (line.copy.capsule ?? "").length > 0 ? line.copy.capsule : qsTr("Keeping")
                            textFormat: Text.PlainText
                            color: Theme.accentInk
                            font.pixelSize: Theme.fontCaption
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            Text {
                width: parent.width
                text: line.copy.folderLabel ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                font.pixelSize: Theme.fontCaption
            }
        }
        Text {
            objectName: "duplicateCopyAge"
            anchors.verticalCenter: parent.verticalCenter
            width: 104
            horizontalAlignment: Text.AlignRight
            text: line.copy.age ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.Medium
        }
        Row {
            id: actions
            readonly property bool hovered: quickLook.hovered || getInfo.hovered || showFolder.hovered
            // Shown under the pointer, and while the keyboard is on one of them (Tab reaches them).
            readonly property bool focused: quickLook.activeFocus || getInfo.activeFocus || showFolder.activeFocus
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            opacity: line.hovering || hovered || focused ? 1 : 0
            PlainSymbolButton {
                id: quickLook
                objectName: "duplicateCopyQuickLook"
                symbol: "eye"; width: 24; height: 22
                label: qsTr("Preview")
                onClicked: line.preview()
            }
            PlainSymbolButton {
                id: getInfo
                objectName: "duplicateCopyGetInfo"
                symbol: "info.circle"; width: 24; height: 22
                label: qsTr("Get Info")
                onClicked: line.inspect()
            }
            PlainSymbolButton {
                id: showFolder
                objectName: "duplicateCopyShowInFolder"
                symbol: "arrow.right.circle"; width: 24; height: 22
                label: qsTr("Open the folder this copy is in, with the file selected.")
                onClicked: line.reveal()
            }
        }
    }
}
