import QtQuick
import Quillmoor

// The first run's introduction as the main window shows it, on the page the flow stands on.
Rectangle {
    color: Theme.base
    implicitWidth: 1440
    implicitHeight: 900
    OnboardingView {
        anchors.fill: parent
    }
}
