import QtQuick
import Quillmoor

Rectangle {
    color: Theme.panel
    DashboardScreenModel { id: screenModel }
    JumpMenu {
        x: 20; y: 20
        sections: screenModel.jumpSections()
        hovered: "growth"
    }
}
