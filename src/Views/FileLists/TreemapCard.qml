import QtQuick
import QtQuick.Controls
import Quillmoor

// "Where the space goes": one level of the prepared folder tree as a treemap (a block per folder, its
// area its size, brighter the larger), the largest folders of the level beside it, the level's path
// and size with "Back". A block with subfolders goes one level down, one without opens in the
// browser, a merged block lists its folders. Names are plain text. From the keyboard the plot is one
// Tab stop: the arrows move to the nearest block that way, Return or Space opens the block, Backspace
// (or Alt+Up) goes back a level, and the keys stay on the plot while the level is drawn anew.
DashboardTile {
    id: card
    readonly property string variant: card.Tile.variant || "large"
    readonly property bool beside: card.width >= 560
    // Small tiles show the level as a thin bar instead of the plot.
    readonly property bool compact: card.variant === "small"
    readonly property alias model: mapModel
    title: qsTr("Where the space goes")

    TreemapCardModel {
        id: mapModel
        plotSize: Qt.size(plot.width, plot.height)
        sideHeight: sideColumn.height
    }

    Row {
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 12
        spacing: 8
        SecondaryButton {
            objectName: "treemapBack"
            visible: mapModel.canGoUp
            implicitHeight: 22
            text: qsTr("Back")
            onClicked: mapModel.back()
        }
        Rectangle {
            width: Math.min(pathText.implicitWidth + 16, card.width * (card.compact ? 0.4 : 0.5))   // clear of the title
            height: 22; radius: 11
            color: Theme.withAlpha(Theme.wash, 0.07)
            Text {
                id: pathText
                objectName: "treemapPath"
                anchors.centerIn: parent
                width: parent.width - 16
                text: mapModel.path
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote
            }
        }
    }
    Text {
        x: 20; y: 32
        text: qsTr("Click a block to go deeper")
        color: Theme.textTertiary
        font.pixelSize: Theme.fontFootnote
    }

    FocusScope {
        id: plot
        objectName: "treemapPlot"
        // The block that held the keys last; after a new level is drawn the keys go back to it, or
        // to the block that holds it (a level up), else to the first block.
        property string keyPath: ""
        readonly property string tabPath: {
            const blocks = mapModel.blocks
            for (let i = 0; i < blocks.length; ++i)
                if (blocks[i].path === keyPath)
                    return keyPath
            return blocks.length > 0 ? blocks[0].path : ""
        }
        function regainKeys() {
            if (!plot.activeFocus)
                return
            let fallback = null
            for (let i = 0; i < blockRepeater.count; ++i) {
                const item = blockRepeater.itemAt(i)
                if (!item)
                    continue
                if (item.activeFocus)
                    return
                if (item.path === keyPath) {
                    item.forceActiveFocus(Qt.OtherFocusReason)
                    return
                }
                if (!fallback && keyPath.startsWith(item.path + "/"))
                    fallback = item
            }
            const target = fallback || blockRepeater.itemAt(0)
            if (target)
                target.forceActiveFocus(Qt.OtherFocusReason)
        }
        // The nearest block from `from` in the direction (dx, dy), its offset across that direction
        // weighing twice its distance along it.
        function step(from, dx, dy) {
            const fx = from.x + from.width / 2, fy = from.y + from.height / 2
            let best = null, bestScore = Infinity
            for (let i = 0; i < blockRepeater.count; ++i) {
                const item = blockRepeater.itemAt(i)
                if (!item || item === from)
                    continue
                const ex = item.x + item.width / 2 - fx, ey = item.y + item.height / 2 - fy
                const along = ex * dx + ey * dy
                if (along <= 1)
                    continue
                const score = along + 2 * Math.abs(ex * dy - ey * dx)
                if (score < bestScore) {
                    bestScore = score
                    best = item
                }
            }
            if (best)
                best.forceActiveFocus(Qt.TabFocusReason)
        }
        function backByKeys(event) {
            event.accepted = mapModel.canGoUp
            if (mapModel.canGoUp)
                mapModel.back()
        }
        x: 20; y: 56
        width: card.beside ? (card.width - 40) * 0.68 : card.width - 40
        height: Math.max(0, card.height - y - 20)
        Accessible.name: qsTr("Where the space goes")
        visible: mapModel.hasChildren && !card.compact
        Repeater {
            id: blockRepeater
            model: mapModel.blocks
            onItemAdded: Qt.callLater(plot.regainKeys)
            delegate: Rectangle {
                id: block
                required property var modelData
                objectName: "treemapBlock"
                readonly property string path: modelData.path
                readonly property bool hot: blockHover.hovered
                x: modelData.rect.x + 1; y: modelData.rect.y + 1
                width: Math.max(modelData.rect.width - 2, 0); height: Math.max(modelData.rect.height - 2, 0)
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(block.tint, 1.06) }
                    GradientStop { position: 0.5; color: block.tint }
                    GradientStop { position: 1; color: Qt.darker(block.tint, 1.1) }
                }
                readonly property color tint: Qt.rgba(Theme.accentInk.r * (0.35 + 0.5 * modelData.share) + (hot ? 0.08 : 0),
                                                      Theme.accentInk.g * (0.35 + 0.5 * modelData.share) + (hot ? 0.08 : 0),
                                                      Theme.accentInk.b * (0.35 + 0.5 * modelData.share) + (hot ? 0.08 : 0), 1)
                border.width: 1
                border.color: hot ? Theme.withAlpha(Theme.wash, 0.45) : Theme.withAlpha(Theme.shade, 0.22)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                activeFocusOnTab: path === plot.tabPath
                onActiveFocusChanged: if (activeFocus) plot.keyPath = path
                Keys.onReturnPressed: mapModel.open(block.path)
                Keys.onEnterPressed: mapModel.open(block.path)
                Keys.onSpacePressed: mapModel.open(block.path)
                Keys.onLeftPressed: plot.step(block, -1, 0)
                Keys.onRightPressed: plot.step(block, 1, 0)
                Keys.onUpPressed: (event) => {
                    if (event.modifiers & Qt.AltModifier)
                        plot.backByKeys(event)
                    else
                        plot.step(block, 0, -1)
                }
                Keys.onDownPressed: plot.step(block, 0, 1)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Backspace && event.modifiers === Qt.NoModifier)
                        plot.backByKeys(event)
                    else
                        event.accepted = false
                }
                // Backspace or Alt+Up go back a level, here before the window's own shortcuts for them
                // (Space, as on any button, the window leaves to the focused block).
                Keys.onShortcutOverride: (event) => {
                    event.accepted = mapModel.canGoUp
                        && ((event.modifiers === Qt.NoModifier && event.key === Qt.Key_Backspace)
                            || (event.modifiers === Qt.AltModifier && event.key === Qt.Key_Up))
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.focusRing
                    visible: block.activeFocus
                }
                PlainToolTip {
                    visible: block.hot || block.activeFocus
                    text: block.modelData.name + "\n" + block.modelData.size + "\n"
                          + Counts.text(block.modelData.files, qsTr("%1% of this level \u00B7 %n file"), qsTr("%1% of this level \u00B7 %n files"))
                                .arg(Math.round(block.modelData.levelShare * 100))
                          + (block.modelData.subfolders > 0 ? "\n" + qsTr("Subfolders: %1").arg(block.modelData.subfolders) : "")
                }
                Column {
                    visible: block.modelData.labelled
                    x: block.modelData.large ? 14 : 9; y: x
                    width: block.width - 2 * x
                    spacing: 1
                    Text { width: parent.width; text: block.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.wash; font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold }
                    Text {
                        visible: block.modelData.showsSize
                        text: block.modelData.size
                        color: Theme.withAlpha(Theme.wash, 0.85)
                        font.pixelSize: block.modelData.large ? 30 : 11
                        font.weight: block.modelData.large ? Font.Light : Font.Normal
                    }
                    Text { visible: block.modelData.large && block.modelData.showsSize; text: qsTr("Largest folder here"); color: Theme.withAlpha(Theme.wash, 0.75); font.pixelSize: Theme.fontBody }
                }
                HoverHandler { id: blockHover }
                TapHandler { onTapped: mapModel.open(block.modelData.path) }
            }
        }
    }
    // The mini folder bar: one segment per folder of the level (the first six), its width its share.
    Item {
        objectName: "treemapMiniBar"
        visible: card.compact && mapModel.hasChildren
        x: 20
        y: card.height - 36
        width: card.width - 40
        height: 12
        clip: true
        Accessible.ignored: true
        Rectangle { anchors.fill: parent; radius: 6; color: Theme.withAlpha(Theme.wash, 0.05) }
        Row {
            spacing: 2
            Repeater {
                model: card.compact ? mapModel.miniBar(card.width - 40) : []
                delegate: Rectangle {
                    required property var modelData
                    width: modelData.width
                    height: 12
                    radius: 3
                    color: Theme.withAlpha(Theme.accent, modelData.opacity)
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(Theme.wash, 0.12) }
                GradientStop { position: 0.6; color: "transparent" }
            }
        }
    }
    Column {
        visible: !mapModel.hasChildren
        x: 20; y: 70
        width: card.width - 40
        spacing: 6
        Text { text: mapModel.placeholderTitle; color: Theme.textPrimary; font.pixelSize: Theme.fontHeadline; font.weight: Font.DemiBold }
        Text { width: parent.width; text: mapModel.placeholderText; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
    }
    Column {
        id: sideColumn
        visible: card.beside && mapModel.side.length > 0
        x: plot.x + plot.width + 16
        y: plot.y
        width: card.width - x - 20
        height: plot.height
        spacing: 6
        Text { height: 20; text: qsTr("Largest here"); color: Theme.textPrimary; font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold }
        Repeater {
            model: mapModel.side
            delegate: Rectangle {
                required property var modelData
                width: sideColumn.width
                height: 34
                radius: 10
                color: sideHover.hovered ? Theme.withAlpha(Theme.wash, 0.07) : Theme.withAlpha(Theme.wash, 0.035)
                // The folder's lit disc: its rim arc shows its size against the largest.
                Item {
                    x: 4; anchors.verticalCenter: parent.verticalCenter
                    width: 24; height: 24
                    Disc {
                        objectName: "treemapFolderDisc"
                        anchors.centerIn: parent
                        diameter: 20
                        tilt: 0.6
                        litShare: modelData.share
                    }
                }
                Text { x: 32; width: parent.width - 110; anchors.verticalCenter: parent.verticalCenter; text: modelData.name; textFormat: Text.PlainText; elide: Text.ElideMiddle; color: Theme.textPrimary; font.pixelSize: Theme.fontBody }
                Text { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: modelData.size; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
                HoverHandler { id: sideHover }
                TapHandler { onTapped: mapModel.open(modelData.path) }
            }
        }
    }
    // The merged block's folders: its name, what it gathers, and one row per folder to pick.
    Popup {
        id: otherList
        objectName: "treemapOtherList"
        // Takes the keys while open, so that Escape closes it (not what lies under it).
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 320
        padding: 14
        visible: mapModel.otherFolders.length > 0
        onClosed: mapModel.closeList()
        background: Rectangle { radius: 14; color: Theme.panel; border.width: 1; border.color: Theme.edgeDefault }
        contentItem: Column {
            spacing: 10
            readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            Column {
                width: parent.width
                spacing: 2
                Text {
                    objectName: "treemapOtherTitle"
                    width: parent.width
                    text: mapModel.otherTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    text: mapModel.otherNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: parent.parent.tertiary
                    font.pixelSize: Theme.fontFootnote
                }
            }
            ListView {
                id: otherRows
                objectName: "treemapOtherRows"
                width: parent.width
                height: Math.min(380, contentHeight)
                clip: true
                spacing: 2
                model: mapModel.otherFolders
                ScrollBar.vertical: ScrollBar { policy: otherRows.contentHeight > otherRows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: Rectangle {
                    id: otherRow
                    required property var modelData
                    objectName: "treemapOtherRow"
                    width: otherRows.width; height: 28; radius: 8
                    color: otherHover.hovered ? Theme.withAlpha(Theme.wash, 0.07) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name
                    Symbol {
                        id: otherSymbol
                        x: 8; anchors.verticalCenter: parent.verticalCenter
                        name: "folder.fill"; size: 11
                        color: Theme.tint(otherRow.modelData.name)
                    }
                    Text {
                        x: otherSymbol.x + otherSymbol.width + 8
                        width: otherFiles.x - x - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: otherRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody; font.weight: Font.Medium
                    }
                    Text {
                        id: otherFiles
                        anchors.right: otherSize.left; anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: otherRow.modelData.files
                        color: otherList.contentItem.tertiary
                        font.pixelSize: Theme.fontFootnote
                    }
                    Text {
                        id: otherSize
                        anchors.right: parent.right; anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(56, implicitWidth)
                        horizontalAlignment: Text.AlignRight
                        text: otherRow.modelData.size
                        color: Theme.accentInk
                        font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold
                    }
                    HoverHandler { id: otherHover }
                    TapHandler { onTapped: mapModel.pick(otherRow.modelData.path) }
                }
            }
        }
    }
}
