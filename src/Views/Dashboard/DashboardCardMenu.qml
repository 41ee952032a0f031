import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The right-click menu of one dashboard card, on the row menu's floating surface: the entries the
// screen model offers for the card at that moment (what it can do to files, then the layout entries),
// each carried out through the model when chosen.
FileMenuPanel {
    id: cardMenu
    objectName: "dashboardCardMenu"
    property DashboardScreenModel screenModel
    property string key

    function openFor(pieceKey, at) {
        if (opened)
            close()
        key = pieceKey
        while (count > 0)
            removeItem(itemAt(0))
        const entries = screenModel ? screenModel.cardMenu(pieceKey) : []
        for (let i = 0; i < entries.length; ++i) {
            const e = entries[i]
            if (e.separatorBefore)
                addItem(separatorComponent.createObject(contentItem))
            addItem(entryComponent.createObject(contentItem, { text: e.title, key: e.id }))
        }
        if (entries.length > 0)
            popup(at.x, at.y)
    }

    Component {
        id: entryComponent
        FileMenuEntry {
            onTriggered: {
                const chosen = key
                cardMenu.close()
                cardMenu.screenModel.runCardAction(cardMenu.key, chosen)
            }
        }
    }
    Component {
        id: separatorComponent
        MenuSeparator {
            contentItem: Rectangle { implicitWidth: 200; implicitHeight: 1; color: Theme.edgeSubtle }
        }
    }
}
