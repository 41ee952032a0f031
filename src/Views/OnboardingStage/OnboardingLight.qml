import QtQuick
import Quillmoor

// The first run's soft light over the silk: beams from above the first page, a glow on the third, a
// beam rising from the last, a halo with a short tail that follows the pointer, haze and dust where
// light falls; drawn by a shader at no more than about 520,000 pixels and stretched over the item,
// paced by its driver (60 frames a second while something moves, else 24, none while the window is
// hidden or minimised). Under Qt Quick's software renderer, which runs no shaders, it is not made at
// all. Takes no clicks.
Item {
    id: light
    property real pos: 0
    property real boost: 1
    property var ramp: []
    property bool pointerPresent: false
    property point pointer: Qt.point(0, 0)
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Hidden
                                  && Window.visibility !== Window.Minimized
    readonly property QtObject driver: lightLoader.item ? lightLoader.item.driver : null

    Accessible.ignored: true
    Loader {
        id: lightLoader
        anchors.fill: parent
        active: light.GraphicsInfo.api !== GraphicsInfo.Software
        sourceComponent: Item {
            readonly property alias driver: lightDriver
            OnboardingLightDriver {
                id: lightDriver
                pos: light.pos
                boost: light.boost
                ramp: light.ramp
                viewSize: Qt.size(light.width, light.height)
                pixelRatio: light.Window.window ? light.Screen.devicePixelRatio : 0
                pointerPresent: light.pointerPresent
                pointer: light.pointer
                running: light.shown && light.width > 0 && light.height > 0
            }
            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.textureSize: Qt.size(Math.round(lightDriver.drawableSize.width), Math.round(lightDriver.drawableSize.height))
                ShaderEffect {
                    objectName: "onboardingLightShade"
                    anchors.fill: parent
                    readonly property var u: lightDriver.uniforms
                    property vector4d frame: u[0]
                    property vector4d look: u[1]
                    property vector4d l0: u[2]
                    property vector4d l1: u[3]
                    property vector4d l2: u[4]
                    property vector4d l3: u[5]
                    property vector4d l4: u[6]
                    property vector4d l5: u[7]
                    property vector4d d0: u[8]
                    property vector4d d1: u[9]
                    property vector4d d2: u[10]
                    property vector4d d3: u[11]
                    property vector4d d4: u[12]
                    property vector4d d5: u[13]
                    property vector4d c0: u[14]
                    property vector4d c1: u[15]
                    property vector4d c2: u[16]
                    property vector4d t0: u[17]
                    property vector4d t1: u[18]
                    property vector4d t2: u[19]
                    property vector4d t3: u[20]
                    property vector4d t4: u[21]
                    property vector4d t5: u[22]
                    property vector4d t6: u[23]
                    property vector4d t7: u[24]
                    fragmentShader: "qrc:/Quillmoor/shaders/light.frag.qsb"
                }
            }
        }
    }
}
