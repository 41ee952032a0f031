import QtQuick
import QtQuick.Controls
import Quillmoor

// "Paste from Copy Queue": choose which gathered files to copy into the folder shown and start one
// copy job of them. Every present entry is ticked on opening; missing ones never are. Keys: Up and
// Down move between rows, Space ticks the focused row, Ctrl+A ticks all; Return pastes and Escape
// cancels through the window's presenter (the host calls `paste` and `cancel`). A paste that copies nothing keeps the sheet open and says why. `closed()` asks the host
// to take the sheet down (Cancel, or after a paste).
FocusScope {
    id: sheet
    objectName: "copyQueueSheet"
    property CopyQueueSheetModel model: CopyQueueSheetModel {}
    signal closed()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    implicitWidth: 520
    implicitHeight: Math.max(260, Math.min(560, 54 + 1 + bodyHeight + 1 + 52))
    readonly property real bodyHeight: model.count > 0 ? 40 + model.count * 39 + 6 : 160
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Paste from Copy Queue")

    function paste() {
        if (model.paste())
            sheet.closed()
    }
    function cancel() {
        model.cancel()
        sheet.closed()
    }
    Shortcut {
        sequences: [StandardKey.SelectAll]
        enabled: sheet.activeFocus || sheet.focus
        context: Qt.WindowShortcut
        onActivated: sheet.model.selectAll()
    }

    Rectangle { anchors.fill: parent; radius: 12; color: Theme.panel; border.width: 1; border.color: Theme.firmEdgeDefault }

    // --- header
    Item {
        id: header
        width: parent.width
        height: 54
        Symbol {
            id: headerSymbol
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "doc.on.clipboard"
            size: 13
            weight: Font.Medium
            color: Theme.accentInk
        }
        Column {
            anchors.left: headerSymbol.right
            anchors.leftMargin: 10
            anchors.right: entryCount.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                text: qsTr("Paste from Copy Queue")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                objectName: "destinationLine"
                width: parent.width
                text: sheet.model.destinationText
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                font.pixelSize: Theme.fontFootnote
                color: sheet.tertiary
            }
        }
        Text {
            id: entryCount
            objectName: "entryCount"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: sheet.model.count.toString()
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.Medium
            color: sheet.tertiary
        }
    }
    Rectangle { id: topLine; y: header.height; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

    // --- body
    Item {
        id: body
        y: topLine.y + 1
        width: parent.width
        height: Math.max(0, footerLine.y - y)

        Column {
            objectName: "emptyQueue"
            visible: sheet.model.count === 0
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 7
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "doc.on.clipboard"
                size: 20
                weight: Font.Light
                color: sheet.tertiary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("The copy queue is empty")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.textSecond
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Right-click a file and choose Add to Copy Queue. Files stay where they are until you paste them.")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                color: sheet.tertiary
            }
        }

        Item {
            id: toolbar
            visible: sheet.model.count > 0
            width: parent.width
            height: 34
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                PlainTextButton {
                    objectName: "selectAll"
                    text: qsTr("Select All")
                    pointSize: 10.5
                    enabled: sheet.model.canSelectAll
                    onClicked: sheet.model.selectAll()
                }
                PlainTextButton {
                    objectName: "selectNone"
                    text: qsTr("Select None")
                    pointSize: 10.5
                    enabled: sheet.model.canSelectNone
                    onClicked: sheet.model.selectNone()
                }
            }
            PlainTextButton {
                objectName: "sheetClearQueue"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Clear Queue")
                pointSize: 10.5
                color: sheet.tertiary
                onClicked: sheet.model.clearQueue()
            }
        }
        ListView {
            id: rows
            objectName: "pickList"
            visible: sheet.model.count > 0
            focus: true
            activeFocusOnTab: true
            x: 6
            y: toolbar.height
            width: parent.width - 12
            height: Math.max(0, parent.height - y - 6)
            clip: true
            spacing: 1
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            currentIndex: 0
            model: sheet.model
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Queued files")
            Keys.onSpacePressed: sheet.model.toggle(currentIndex)
            delegate: CopyQueuePickRow {
                required property int index
                required property var model
                width: rows.width
                fileName: model.name
                folderName: model.folder
                fullPath: model.path
                present: model.exists
                ticked: model.checked
                loaded: model.loaded
                sizeText: model.sizeLabel
                modified: model.modified
                fileSize: model.fileSize
                isDirectory: model.isDirectory
                isPackage: model.isPackage
                kind: model.kind
                current: rows.activeFocus && ListView.isCurrentItem
                onToggleRequested: { rows.currentIndex = index; sheet.model.toggle(index) }
                onRemoveRequested: sheet.model.remove(index)
            }
        }
    }
    Rectangle { id: footerLine; y: footer.y - 1; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

    // --- footer
    Item {
        id: footer
        y: parent.height - height
        width: parent.width
        height: 52
        Row {
            id: keep
            objectName: "keepInQueue"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            readonly property bool checked: sheet.model.keepsAfterPaste
            function toggle() { sheet.model.keepsAfterPaste = !checked }
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.name: keepLabel.text
            Accessible.checkable: true
            Accessible.checked: checked
            Keys.onSpacePressed: toggle()
            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                ControlSurface {
                    anchors.fill: parent
                    radius: 4
                    color: keep.checked ? Theme.accent : Theme.control
                    stroke: keep.activeFocus ? Theme.focusRing : undefined
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: keep.checked
                    name: "checkmark"
                    size: 11
                    color: Theme.onAccent
                }
            }
            Text {
                id: keepLabel
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Keep in queue after pasting")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                color: Theme.textSecond
            }
            TapHandler { onTapped: keep.toggle() }
        }
        Text {
            objectName: "pasteNotice"
            anchors.left: keep.right
            anchors.leftMargin: 8
            anchors.right: cancelButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: sheet.model.notice.length > 0
            text: sheet.model.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Theme.fontFootnote
            color: Theme.destructiveTint
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        SecondaryButton {
            id: cancelButton
            objectName: "sheetCancel"
            anchors.right: pasteButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 28
            horizontalPadding: 12
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            text: qsTr("Cancel")
            onClicked: sheet.cancel()
        }
        PrimaryButton {
            id: pasteButton
            objectName: "sheetPaste"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 28
            horizontalPadding: 14
            font.pixelSize: Theme.fontBody
            text: sheet.model.pasteLabel
            enabled: sheet.model.canPaste
            hoverEnabled: true
            PlainToolTip {
                visible: pasteButton.hovered && !sheet.model.canReceive
                text: sheet.model.receiveHint
            }
            onClicked: sheet.paste()
        }
    }
}
