import QtQuick
import Quillmoor

// The web form of the first run: the surface a page view fills, in the page's own dark under-colour,
// while the host's bridge loads the page. When the page is given up the root view replaces this
// surface by the native onboarding.
Rectangle {
    id: surface
    objectName: "onboardingWeb"
    readonly property bool keyboardLayer: true
    color: Theme.base
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Onboarding")
    Component.onCompleted: OnboardingWebHost.open(surface)
    Component.onDestruction: OnboardingWebHost.close()
}
