import QtQuick
import Quillmoor

// The accent page's staged dashboard alone, at its size on a 1440 x 900 stage: `arrival` how far the
// page has come in, `running` whether its timeline plays (paused: the first frame only).
Rectangle {
    id: fixture
    property real arrival: 1
    property bool running: true
    color: Theme.base
    implicitWidth: 700
    implicitHeight: 680

    OnboardingDashboardScene {
        objectName: "fixtureScene"
        anchors.centerIn: parent
        width: 560
        height: 532
        arrival: fixture.arrival
        running: fixture.running
    }
}
