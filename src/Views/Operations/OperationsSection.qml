import QtQuick
import QtQuick.Controls
import Quillmoor

// The operations section of the control panel: a status line (the running job's progress, "Paused",
// "Waiting", "Recent" or "Idle", with Pause, Resume or Clear Finished), then a scrolling list of the
// copy queue's files (CopyQueueSection), the unfinished jobs and the newest history. The copy
// queue's rows are made lazily, so a long queue opens at once.
Item {
    id: section
    objectName: "operationsSection"
    property OperationsModel operations: OperationsModel {}
    property CopyQueueBlockModel queue: CopyQueueBlockModel {}

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property bool nothing: operations.activeCount === 0 && operations.historyCount === 0 && queue.count === 0

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Operations")

    // --- status line
    Item {
        id: status
        objectName: "operationsStatus"
        width: parent.width
        height: 36
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            // The mini progress ring of the running job.
            Item {
                visible: section.operations.statusKind === "running"
                width: 14
                height: 12
                anchors.verticalCenter: parent.verticalCenter
                ProgressRing {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    fraction: section.operations.fraction
                }
            }
            Text {
                objectName: "statusText"
                anchors.verticalCenter: parent.verticalCenter
                text: section.operations.statusText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: section.operations.statusKind === "paused" ? Font.Medium : Font.Normal
                color: section.operations.statusKind === "paused" ? Theme.warningTint
                     : section.operations.statusKind === "running" || section.operations.statusKind === "waiting" ? Theme.textSecond
                     : section.tertiary
            }
        }
        PlainTextButton {
            objectName: "statusButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: section.operations.button !== ""
            text: section.operations.buttonText
            pointSize: 11
            color: section.operations.button === "clearFinished" ? section.tertiary : Theme.textSecond
            onClicked: section.operations.pressButton()
        }
    }
    Rectangle {
        id: hairline
        y: status.height
        width: parent.width
        height: 1
        color: Theme.firmEdgeSubtle
    }

    // --- the list: the copy queue's rows are the view's own (lazy); the rest rides in the footer.
    ListView {
        id: list
        objectName: "operationsList"
        y: hairline.y + 1
        width: parent.width
        height: Math.max(0, parent.height - y)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }
        reuseItems: true
        // The header grows and shrinks with the queue's caption: the list stays at its top then.
        readonly property bool hasQueue: section.queue.count > 0
        onHasQueueChanged: positionViewAtBeginning()
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        model: section.queue
        spacing: 6
        header: Item {
            width: list.width
            height: section.queue.count > 0 ? queueHeader.height + 12 + 6 : 12
            CopyQueueHeader {
                id: queueHeader
                visible: section.queue.count > 0
                x: 14
                y: 12
                width: parent.width - 28
                onClearRequested: section.queue.clear()
            }
        }
        delegate: CopyQueueRow {
            required property var model
            x: 14
            width: list.width - 28
            fileName: model.name
            folderName: model.folder
            fullPath: model.path
            present: model.exists
            onRemoveRequested: section.queue.remove(model.entryId)
        }
        footer: Column {
            id: rest
            x: 14
            width: list.width - 28
            topPadding: section.queue.count > 0 ? 2 : 0
            bottomPadding: 12
            spacing: 10
            // The paste button under the queue's rows, and a hairline when jobs or history follow.
            SecondaryButton {
                id: tipOwner
                objectName: "pasteIntoButton"
                visible: section.queue.count > 0
                width: parent.width
                implicitHeight: 26
                radius: 6
                horizontalPadding: 8
                enabled: section.queue.canReceive
                text: section.queue.pasteLabel
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
                contentItem: Item {
                    implicitWidth: pasteRow.implicitWidth
                    implicitHeight: pasteRow.implicitHeight
                    Row {
                        id: pasteRow
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        spacing: 5
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "doc.on.clipboard"
                            size: 10
                            weight: Font.DemiBold
                            color: Theme.textPrimary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, pasteRow.parent.width - 15)
                            text: section.queue.pasteLabel
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.Medium
                            color: Theme.textPrimary
                        }
                    }
                }
                PlainToolTip {
                    visible: tipOwner.hovered && !tipOwner.enabled
                    text: section.queue.receiveHint
                }
                hoverEnabled: true
                onClicked: section.queue.openPicker()
            }
            Rectangle {
                visible: section.queue.count > 0 && (section.operations.activeCount > 0 || section.operations.historyCount > 0)
                width: parent.width
                height: 5
                color: "transparent"
                Rectangle { y: 2; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
            }
            EmptyStateView {
                objectName: "operationsEmpty"
                visible: section.nothing
                width: parent.width
                compact: true
                symbol: "clock.arrow.circlepath"
                title: qsTr("Nothing has been copied, moved or renamed yet.")
            }
            Repeater {
                model: section.operations.jobs
                JobRow {
                    required property var model
                    objectName: "jobRow"
                    width: rest.width
                    jobId: model.jobId
                    symbol: model.symbol
                    headline: model.headline
                    detail: model.detail
                    count: model.count
                    fraction: model.fraction
                    transfer: model.transfer
                    onCancelRequested: section.operations.cancel(jobId)
                }
            }
            Item {
                visible: section.operations.historyCount > 0
                width: parent.width
                height: historyCaption.implicitHeight + 4
                SectionLabel {
                    id: historyCaption
                    y: 4
                    label: "History"
                }
            }
            Repeater {
                model: section.operations.history
                HistoryRow {
                    required property var model
                    objectName: "historyRow"
                    width: rest.width
                    recordId: model.recordId
                    symbol: model.symbol
                    mark: model.mark
                    summary: model.summary
                    stamp: model.stamp
                    trailing: model.trailing
                    onUndoRequested: section.operations.undo(recordId)
                }
            }
        }
    }
}
