import QtQuick
import QtQuick.Controls
import Quillmoor

// The whole content of the settings window: the sidebar (a search field over the fifteen panes, or
// over the settings the search finds) and the detail, which shows the selected pane at most 620
// points wide, centred, over the panel colour. The pane is built afresh each time one is selected,
// from its page in Views/SettingsPanes; a pane with no page yet shows its title. The window's state
// (pane, search, figures, its presenter) is the SettingsWindowModel.
Item {
    id: view
    objectName: "settingsView"
    readonly property alias model: settingsModel

    // The field takes the keys with its text selected, so what is typed next replaces the last query.
    function focusSearch() {
        search.focusField()
        search.selectAll()
    }

    // A result chosen with the keys opens its pane and hands them to its setting's control, which the
    // detail scrolls into view, so a person who found it by typing goes on from there. A
    // setting without a control of its own (or not shown in the pane's state) leaves the keys on the
    // pane list, at the chosen pane.
    function open(entryId) {
        settingsModel.choose(entryId)
        Qt.callLater(view.focusEntry, entryId)
    }
    function focusEntry(entryId) {
        const row = paneLoader.item ? view.shownEntry(paneLoader.item, entryId) : null
        const control = row ? row.nextItemInFocusChain(true) : null
        let within = false
        for (let p = control; p && !within; p = p.parent)
            within = p === row
        if (within)
            control.forceActiveFocus(Qt.TabFocusReason)
        else
            paneList.forceActiveFocus(Qt.TabFocusReason)
    }
    function shownEntry(under, entryId) {
        for (let i = 0; i < under.children.length; ++i) {
            const child = under.children[i]
            if (!child.visible)
                continue
            if (child.entry === entryId)
                return child
            const found = view.shownEntry(child, entryId)
            if (found)
                return found
        }
        return null
    }

    SettingsWindowModel {
        id: settingsModel
    }
    // Escape and Return go to the window's question on top, while one shows.
    PresenterKeys { presenter: settingsModel.presenter }

    readonly property color quietBadge: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                                : Theme.textTertiary
    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                               : Theme.textSecond

    Rectangle {
        anchors.fill: parent
        color: Theme.base
    }

    // ---- sidebar
    Item {
        id: sidebar
        objectName: "settingsSidebar"
        width: 216
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        DarkSearchField {
            id: search
            objectName: "settingsSearch"
            x: 10
            y: Theme.spaceM
            width: parent.width - 20
            placeholder: qsTr("Search settings")
            // Down leads from the field into the results; Up from the first result leads back.
            downTarget: settingsModel.searching && resultList.count > 0 ? resultList : null
            onTextChanged: settingsModel.query = text
            // Return opens the first result.
            onSubmitted: if (settingsModel.searching && resultList.count > 0) view.open(settingsModel.results[0].id)
            onEscaped: {
                if (text.length > 0)
                    text = ""
                else
                    view.Window.window.close()
            }
            Connections {
                target: settingsModel
                function onQueryChanged() {
                    if (search.text !== settingsModel.query)
                        search.text = settingsModel.query
                }
            }
        }

        ListView {
            id: paneList
            objectName: "settingsPaneList"
            visible: !settingsModel.searching
            anchors.top: search.bottom
            anchors.topMargin: Theme.spaceM
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: settingsModel.panes
            currentIndex: settingsModel.paneIndex
            activeFocusOnTab: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Settings")
            Keys.onUpPressed: settingsModel.step(-1)
            Keys.onDownPressed: settingsModel.step(1)
            delegate: Item {
                id: paneRow
                required property var modelData
                required property int index
                readonly property bool selected: index === settingsModel.paneIndex
                readonly property string badge: settingsModel.badges[modelData.raw] || ""
                objectName: "settingsPane_" + modelData.raw
                width: paneList.width
                height: Math.max(30, labels.implicitHeight + Theme.spaceM)
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.label
                Accessible.description: badge
                Accessible.selected: selected

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spaceM
                    anchors.rightMargin: Theme.spaceM
                    radius: 6
                    // Selection keeps its active colour while the window is not focused.
                    color: paneRow.selected ? Theme.withAlpha(Theme.accentInk, 0.24)
                                            : rowHover.hovered ? Theme.hover : "transparent"
                    border.width: paneRow.selected && paneList.activeFocus ? 1 : 0
                    border.color: Theme.focusRing
                }
                Symbol {
                    id: glyph
                    x: Theme.spaceM + Theme.spaceM
                    anchors.verticalCenter: parent.verticalCenter
                    name: paneRow.modelData.symbol
                    size: 15
                    color: Theme.accentInk
                }
                Column {
                    id: labels
                    anchors.left: glyph.right
                    anchors.leftMargin: Theme.spaceM
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spaceL
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: paneRow.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontCallout
                        color: Theme.textPrimary
                    }
                    Text {
                        objectName: "settingsPaneBadge"
                        width: parent.width
                        visible: paneRow.badge.length > 0
                        text: paneRow.badge
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontCaption
                        color: view.quietBadge
                    }
                }
                HoverHandler { id: rowHover }
                TapHandler {
                    onTapped: {
                        settingsModel.pane = paneRow.modelData.raw
                        paneList.forceActiveFocus()
                    }
                }
            }
        }

        ListView {
            id: resultList
            objectName: "settingsResults"
            visible: settingsModel.searching
            anchors.top: search.bottom
            anchors.topMargin: Theme.spaceM
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: settingsModel.searching ? settingsModel.results : []
            spacing: Theme.spaceXXS
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Search results")
            delegate: Item {
                id: resultRow
                required property var modelData
                required property int index
                objectName: "settingsResult_" + modelData.id
                width: resultList.width
                height: resultTexts.implicitHeight + Theme.spaceM * 2
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.description: modelData.detail
                activeFocusOnTab: true
                Keys.onReturnPressed: view.open(modelData.id)
                Keys.onSpacePressed: view.open(modelData.id)
                // The arrows step through the results as through a list; Up from the first goes back
                // to the field.
                function stepTo(row) {
                    resultList.currentIndex = row
                    resultList.currentItem.forceActiveFocus(Qt.TabFocusReason)
                }
                Keys.onDownPressed: if (index + 1 < resultList.count) stepTo(index + 1)
                Keys.onUpPressed: index > 0 ? stepTo(index - 1) : search.focusField()

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spaceM
                    anchors.rightMargin: Theme.spaceM
                    radius: 6
                    color: resultHover.hovered ? Theme.hover : "transparent"
                    border.width: resultRow.activeFocus ? 2 : 0
                    border.color: Theme.focusRing
                }
                Column {
                    id: resultTexts
                    x: Theme.spaceXL
                    y: Theme.spaceM
                    width: parent.width - 2 * x
                    spacing: Theme.spaceXXS
                    Text {
                        width: parent.width
                        text: resultRow.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontBody
                        font.weight: Theme.weightMedium
                        color: Theme.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: resultRow.modelData.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontFootnote
                        color: view.secondInk
                    }
                    Text {
                        width: parent.width
                        text: resultRow.modelData.paneLabel.toLocaleUpperCase()
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontCaption
                        font.letterSpacing: 0.7
                        color: Theme.accentInk
                    }
                }
                HoverHandler { id: resultHover }
                // A click opens the pane and ends the search, nothing more: the keys stay in the field.
                TapHandler { onTapped: settingsModel.choose(resultRow.modelData.id) }
            }
            Text {
                objectName: "settingsNothingMatches"
                visible: settingsModel.searching && resultList.count === 0
                x: Theme.spaceXL
                width: parent.width - 2 * x
                text: settingsModel.nothingText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                color: view.secondInk
            }
        }
    }

    Rectangle {
        anchors.left: sidebar.right
        width: 1
        height: parent.height
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }

    // ---- detail
    Flickable {
        id: detail
        objectName: "settingsDetail"
        anchors.left: sidebar.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: block.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Tab and the arrows keep the focused control in sight.
        FocusFollower { flickable: detail; margin: 16 }

        // Another pane starts at its top, not where the last one was left.
        Connections {
            target: settingsModel
            function onPaneChanged() { detail.contentY = 0 }
        }

        Rectangle {
            parent: detail
            anchors.fill: parent
            z: -1
            color: Theme.panel
        }

        Item {
            id: block
            // At most 620 points of pane, padded 22 left and right, centred in the column.
            readonly property real paneWidth: Math.min(620, detail.width - 44)
            width: paneWidth + 44
            x: Math.max(0, (detail.width - width) / 2)
            y: 20
            height: paneLoader.item ? paneLoader.height : placeholder.implicitHeight

            Loader {
                id: paneLoader
                objectName: "settingsPaneLoader"
                x: 22
                width: block.paneWidth
                active: settingsModel.panePage.length > 0
                source: active ? Qt.resolvedUrl("../SettingsPanes/" + settingsModel.panePage + ".qml") : ""
                // A pane that asks questions reaches the window's presenter through its model.
                onLoaded: if (item.windowModel !== undefined) item.windowModel = settingsModel
            }
            Text {
                id: placeholder
                objectName: "settingsPaneTitle"
                visible: !paneLoader.active
                x: 22
                width: block.paneWidth
                text: settingsModel.paneLabel
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontTitle2
                font.weight: Theme.weightSemibold
                color: Theme.textPrimary
            }
        }
    }
}
