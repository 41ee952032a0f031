import QtQuick
import QtMultimedia
import Quillmoor

// A player's picture, letterboxed in black: Qt's VideoOutput where the window draws through a
// graphics API; in a window drawn by Qt Quick's software renderer (chosen where OpenGL is itself a
// processor-drawn rasteriser), which cannot run VideoOutput's shaders, a painted picture of each
// frame (VideoFrameItem). `output` is what the player draws into; it changes should the window's
// renderer become known only after the picture was made. `pictureName` names that item.
Item {
    id: root
    property string pictureName
    readonly property QtObject output: pictureLoader.item
    Loader {
        id: pictureLoader
        anchors.fill: parent
        sourceComponent: root.GraphicsInfo.api === GraphicsInfo.Software ? paintedPicture : shadedPicture
    }
    Component {
        id: shadedPicture
        VideoOutput { objectName: root.pictureName; fillMode: VideoOutput.PreserveAspectFit }
    }
    Component {
        id: paintedPicture
        VideoFrameItem { objectName: root.pictureName }
    }
}
