import QtQuick
import QtQuick.Controls
import Quillmoor

// The square picture of a collection: its own cover picture when it has one, else the folder cover of
// its members with the collection's symbol. Hovering shows the prompt "Choose Cover"; a file dragged
// over shows "Drop the image" with an accent border. A click or "Choose Cover…" opens the file chooser;
// a dropped image becomes the cover (the first file only); "Remove Cover" deletes it. After a change
// `coverChanged` asks the owner to list the collection again.
Item {
    id: cover
    property alias collectionId: coverModel.collectionId
    property string symbol: "square.grid.2x2"
    property alias paths: fallback.paths
    readonly property alias folderModel: fallback.model   // the fallback's listing, fed from C++
    readonly property alias hasPicture: coverModel.hasCover
    property color tint: Theme.accent
    property real side: 132
    property bool previewHover: false
    property bool previewTargeted: false
    readonly property bool hovering: hover.hovered || previewHover
    readonly property bool targeted: drop.containsDrag || previewTargeted
    signal coverChanged()

    width: side
    height: side
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Choose Cover")

    CollectionCoverModel {
        id: coverModel
        onCoverChanged: cover.coverChanged()
    }

    FolderCover {
        id: fallback
        visible: !coverModel.hasCover
        side: cover.side
        tint: cover.tint
        symbol: cover.symbol
        kind: -1
        reports: false
    }
    PictureItem {
        anchors.fill: parent
        visible: coverModel.hasCover
        image: coverModel.picture
        radius: 12
        fill: true
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.withAlpha(Theme.wash, 0.08)
        }
    }

    // The prompt layer.
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surfaceMedia
        opacity: cover.hovering || cover.targeted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Column {
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: cover.targeted ? "arrow.down.circle.fill" : "photo.badge.plus"
                size: 22
                weight: Font.Medium
                color: Theme.textOnMedia
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cover.targeted ? qsTr("Drop the image") : qsTr("Choose Cover")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.textOnMedia
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1.5
        border.color: cover.targeted ? Theme.withAlpha(Theme.accentInk, 0.65) : "transparent"
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: coverModel.choose()
    }
    // The cover's menu opens on the right-button press, as context menus do here (a slow press, longer
    // than a tap, still opens it).
    TapHandler {
        acceptedButtons: Qt.RightButton
        onPressedChanged: if (pressed) cover.openMenu()
    }
    Keys.onSpacePressed: coverModel.choose()
    activeFocusOnTab: true
    FocusRing { spread: 2; radius: 14 }
    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            event.accept(Qt.CopyAction)
            coverModel.drop(event.urls)
        }
    }
    // The menu is made on the first right press.
    property FileMenuPanel menu: null
    function openMenu() {
        if (!menu)
            menu = menuComponent.createObject(cover)
        menu.popup()
    }
    Component {
        id: menuComponent
        FileMenuPanel {
            FileMenuEntry {
                text: qsTr("Choose Cover\u2026")
                onTriggered: coverModel.choose()
            }
            FileMenuEntry {
                text: qsTr("Remove Cover")
                visible: coverModel.hasCover
                height: visible ? implicitHeight : 0
                onTriggered: coverModel.remove()
            }
        }
    }
    ToolTipSlot {
        shown: hover.hovered
        text: qsTr("Click, or drag an image here, to set the cover")
        delay: 900
    }
}
