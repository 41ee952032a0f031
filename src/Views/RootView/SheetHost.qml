import QtQuick
import Quillmoor

// The window's one sheet: a scrim over the content and the sheet of `kind` ("rename", "preview",
// "extract", "copyQueue"). "rename" is the batch-rename sheet, "copyQueue" the copy queue's paste sheet
// and "extract" the extract sheet (which closes itself through the archive service), each a screen of
// its own, and "preview" the preview sheet of the first path. Closing it (its Close or Cancel button, Escape, the paste sheet's paste) asks
// `dismissed(id)`, which clears only this sheet's request, so a request that waited behind it comes up
// next. Escape and Return come from the window's presenter (`presenter`) while the sheet's request is
// the head of its queue: Escape cancels the sheet, Return runs the paste or the extraction.
FocusScope {
    id: host
    property string kind: ""
    property string sheetId: ""
    property var paths: []
    property QtObject presenter: null
    signal dismissed(string id)

    readonly property bool shown: kind.length > 0
    readonly property bool keyboardLayer: true   // the folder's rows never take the keys from it
    readonly property string sheetName: kind === "rename" ? qsTr("Batch Rename")
                                      : kind === "preview" ? qsTr("Preview")
                                      : kind === "extract" ? qsTr("Extract Archive")
                                      : kind === "copyQueue" ? qsTr("Copy Queue") : ""
    visible: shown
    focus: shown
    anchors.fill: parent
    z: 150
    Accessible.role: Accessible.Dialog
    Accessible.name: sheetName

    // The kinds are the presenter's ids of the sheets' requests.
    RequestKeys {
        presenter: host.presenter
        name: host.kind
        onCancelled: {
            if (host.kind === "copyQueue" && copyQueueSheet.item)
                copyQueueSheet.item.cancel()
            else if (host.kind === "extract" && extractSheet.item)
                extractSheet.item.model.cancel()
            else
                host.dismissed(host.sheetId)
        }
        onConfirmed: {
            if (host.kind === "copyQueue" && copyQueueSheet.item)
                copyQueueSheet.item.paste()
            else if (host.kind === "extract" && extractSheet.item)
                extractSheet.item.model.extract()
        }
    }
    onSheetIdChanged: if (shown) focusSheet()
    onShownChanged: if (shown) focusSheet()
    function focusSheet() {
        if (kind === "extract" && extractSheet.item)
            extractSheet.item.forceActiveFocus()
        else if (kind === "preview" && previewSheet.item)
            previewSheet.item.forceActiveFocus()
        else
            forceActiveFocus()
    }
    readonly property bool ownScreen: kind === "copyQueue" || kind === "rename" || kind === "extract" || kind === "preview"

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.shade, 0.4)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
    }
    // The sheets are made from their files when first asked for: their types (and the player's and
    // the folder dialog's modules they import) are not compiled while the window is made. Each takes
    // its first values as it is made and follows the host after.
    Loader {
        id: renameSheet
        objectName: "renameSheetSlot"
        active: host.kind === "rename"
        anchors.centerIn: parent
        width: Math.min(940, host.width - 40)
        height: Math.min(620, host.height - 40)
        Component.onCompleted: setSource("../BatchRename/BatchRenameSheet.qml", { paths: Qt.binding(() => host.paths) })
        Connections {
            target: renameSheet.item
            function onClosed() { host.dismissed(host.sheetId) }
        }
    }
    // The paste sheet, made afresh for each presentation.
    Loader {
        id: copyQueueSheet
        objectName: "copyQueueSheetSlot"
        active: host.kind === "copyQueue"
        focus: active
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        width: item ? item.implicitWidth : 0
        height: item ? Math.min(item.implicitHeight, host.height - 120) : 0
        Component.onCompleted: setSource("../CopyQueue/CopyQueueSheet.qml", { focus: true })
        Connections {
            target: copyQueueSheet.item
            function onClosed() { host.dismissed(host.sheetId) }
        }
        onLoaded: item.forceActiveFocus()
    }
    // The preview, made afresh for each file (its player ends with it).
    Loader {
        id: previewSheet
        objectName: "previewSheetSlot"
        active: host.kind === "preview" && host.paths.length > 0
        focus: active
        anchors.centerIn: parent
        width: Math.min(880, host.width - 40)
        height: Math.min(620, host.height - 40)
        Component.onCompleted: setSource("../Player/PreviewSheet.qml", { path: Qt.binding(() => host.paths.length > 0 ? host.paths[0] : "") })
        Connections {
            target: previewSheet.item
            function onClosed() { host.dismissed(host.sheetId) }
        }
        onLoaded: item.forceActiveFocus()
    }
    // The extract sheet, made the first time it is asked for and kept (its model follows `shown`).
    Loader {
        id: extractSheet
        readonly property bool shown: host.kind === "extract"
        active: shown || item !== null
        visible: shown
        focus: shown
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        width: item ? item.implicitWidth : 0
        height: item ? item.implicitHeight : 0
        Component.onCompleted: setSource("../ExtractSheet/ExtractSheet.qml",
                                         { objectName: "extractSheet", shown: Qt.binding(() => extractSheet.shown) })
        onLoaded: if (shown) item.forceActiveFocus()
    }
    Item {
        objectName: "sheetCard"
        visible: !host.ownScreen
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        width: Math.min(560, parent.width - 80)
        height: Math.min(parent.height - 120, content.implicitHeight + 40)
        CardSurface { anchors.fill: parent; radius: 14 }
        Column {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10
            Text {
                objectName: "sheetTitle"
                text: host.sheetName
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
            }
            Repeater {
                model: host.paths.slice(0, 6)
                Text {
                    required property string modelData
                    width: content.width
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontBody
                }
            }
            Item { width: 1; height: 6 }
            SecondaryButton {
                objectName: "sheetClose"
                anchors.right: parent.right
                text: qsTr("Close")
                onClicked: host.dismissed(host.sheetId)
            }
        }
    }
}
