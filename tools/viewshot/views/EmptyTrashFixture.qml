import QtQuick
import Quillmoor

// The empty-the-Trash sheet over the fixture's Trash. `step` walks it as a person would: "ask"
// presses "Empty Trash…", "emptied" answers the question too, "empty" empties without asking.
Item {
    id: root
    property string step: ""
    DashboardGround { anchors.fill: parent }
    EmptyTrashSheet {
        id: sheet
        x: 30; y: 20
        width: 400
        height: implicitHeight
        Component.onCompleted: {
            if (root.step === "ask" || root.step === "emptied")
                sheet.model.ask()
            else if (root.step === "empty")
                sheet.model.confirm()
        }
        Connections {
            target: sheet.model
            function onChanged() {
                if (root.step === "emptied" && sheet.model.state === "confirming")
                    sheet.model.confirm()
            }
        }
    }
}
