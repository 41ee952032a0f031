import QtQuick
import Quillmoor

// The settings window's content on the pane stored as the last one, its detail scrolled down by
// `scroll` points once the pane is built.
SettingsView {
    id: fixture
    property real scroll: 0

    function detailOf(item) {
        if (item.objectName === "settingsDetail")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = detailOf(item.children[i])
            if (found)
                return found
        }
        return null
    }
    Timer {
        interval: 50
        running: fixture.scroll > 0
        onTriggered: {
            const detail = fixture.detailOf(fixture)
            if (detail)
                detail.contentY = Math.min(fixture.scroll, Math.max(0, detail.contentHeight - detail.height))
        }
    }
}
